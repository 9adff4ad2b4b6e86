// Compiled once per variant with -DUNORM8_TEST_ISA=<ISA> and the variant's flags.
#include "support/callers.h"

#include <cstring>

namespace u8t {
namespace UNORM8_TEST_ISA {
namespace {

using namespace unorm8_1rgb;

template <class V>
Lanes4 lanes(V v) {
  static_assert(sizeof(V) == sizeof(Lanes4));
  Lanes4 out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

Coord2 coord2(const std::int32_t c[4]) { return Coord2{c[0], c[1]}; }
int4 coord4(const std::int32_t c[4]) { return int4{c[0], c[1], c[2], c[3]}; }

template <class Fn>
Fn as(EntryPtr e) {
  return reinterpret_cast<Fn>(e);
}

Lanes4 read_fi_2d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadFi2DFn>(e)(d, coord2(c)));
}
Lanes4 read_ii_2d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadIi2DFn>(e)(d, coord2(c)));
}
Lanes4 read_ui_2d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadUi2DFn>(e)(d, coord2(c)));
}
Lanes4 read_fi_3d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadFi3DFn>(e)(d, coord4(c)));
}
Lanes4 read_ii_3d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadIi3DFn>(e)(d, coord4(c)));
}
Lanes4 read_ui_3d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadUi3DFn>(e)(d, coord4(c)));
}

float4 f4(const float* p) { return float4{p[0], p[1], p[2], p[3]}; }
int4 i4(const std::int32_t* p) { return int4{p[0], p[1], p[2], p[3]}; }
float8 f8(const float* p) {
  float8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Lanes4 read_ff(EntryPtr e, const ImageDescriptor* d, const float c[4]) {
  return lanes(as<ReadFfFn>(e)(d, f4(c)));
}
Lanes4 read_if(EntryPtr e, const ImageDescriptor* d, const float c[4]) {
  return lanes(as<ReadIfFn>(e)(d, f4(c)));
}

void write_2d_f(EntryPtr e, const ImageDescriptor* d, const float col[4], const std::int32_t c[4]) {
  as<Write2DFn>(e)(d, f4(col), coord2(c));
}
void write_3d_f(EntryPtr e, const ImageDescriptor* d, const float col[4], const std::int32_t c[4]) {
  as<Write3DFn>(e)(d, f4(col), coord4(c));
}
void write_2d_i(EntryPtr e, const ImageDescriptor* d, const std::int32_t col[4],
                const std::int32_t c[4]) {
  as<WriteInt2DFn>(e)(d, i4(col), coord2(c));
}
void write_3d_i(EntryPtr e, const ImageDescriptor* d, const std::int32_t col[4],
                const std::int32_t c[4]) {
  as<WriteInt3DFn>(e)(d, i4(col), coord4(c));
}
void convert_pixel(EntryPtr e, const float* colour, void* pixel, const void* wc) {
  as<ConvertPixelFn>(e)(colour, pixel, wc);
}
void write4(EntryPtr e, const ImageDescriptor* d, const float v[16], const std::int32_t c[4]) {
  as<Write4_2DFn>(e)(d, f4(v), f4(v + 4), f4(v + 8), f4(v + 12), coord2(c));
}
void write8(EntryPtr e, const ImageDescriptor* d, const float v[32], const std::int32_t c[4]) {
  as<Write8_2DFn>(e)(d, f8(v), f8(v + 8), f8(v + 16), f8(v + 24), coord2(c));
}
std::int32_t write_array(EntryPtr e, const ImageDescriptor* d, std::int64_t x, std::int64_t y,
                         std::uint64_t count, const float* colours) {
  return as<WriteArray2DFn>(e)(d, x, y, count, reinterpret_cast<const float4*>(colours));
}
std::int32_t write_array_t(EntryPtr e, const ImageDescriptor* d, std::int64_t x, std::int64_t y,
                           std::uint64_t count, const float* r, const float* g, const float* b) {
  return as<WriteArray2DTransposedFn>(e)(d, x, y, count, r, g, b);
}
std::int32_t write8_array_t(EntryPtr e) { return as<Write8Array2DTransposedFn>(e)(); }

}  // namespace
}  // namespace UNORM8_TEST_ISA

#define U8T_CAT2(a, b) a##b
#define U8T_CAT(a, b) U8T_CAT2(a, b)
extern const Callers U8T_CAT(callers_, UNORM8_TEST_ISA) = {
    UNORM8_TEST_ISA::read_fi_2d, UNORM8_TEST_ISA::read_ii_2d, UNORM8_TEST_ISA::read_ui_2d,
    UNORM8_TEST_ISA::read_fi_3d, UNORM8_TEST_ISA::read_ii_3d, UNORM8_TEST_ISA::read_ui_3d,
    UNORM8_TEST_ISA::read_ff,    UNORM8_TEST_ISA::read_if,    UNORM8_TEST_ISA::write_2d_f,
    UNORM8_TEST_ISA::write_3d_f, UNORM8_TEST_ISA::write_2d_i, UNORM8_TEST_ISA::write_3d_i,
    UNORM8_TEST_ISA::convert_pixel, UNORM8_TEST_ISA::write4,  UNORM8_TEST_ISA::write8,
    UNORM8_TEST_ISA::write_array, UNORM8_TEST_ISA::write_array_t, UNORM8_TEST_ISA::write8_array_t,
};

}  // namespace u8t
