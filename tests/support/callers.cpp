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

}  // namespace
}  // namespace UNORM8_TEST_ISA

#define U8T_CAT2(a, b) a##b
#define U8T_CAT(a, b) U8T_CAT2(a, b)
extern const Callers U8T_CAT(callers_, UNORM8_TEST_ISA) = {
    UNORM8_TEST_ISA::read_fi_2d, UNORM8_TEST_ISA::read_ii_2d, UNORM8_TEST_ISA::read_ui_2d,
    UNORM8_TEST_ISA::read_fi_3d, UNORM8_TEST_ISA::read_ii_3d, UNORM8_TEST_ISA::read_ui_3d,
};

}  // namespace u8t
