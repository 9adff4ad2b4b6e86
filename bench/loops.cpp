// Compiled once per variant with -DUNORM8_BENCH_ISA=<ISA> and the variant's flags.
#include "loops.h"

#include <cstring>

namespace u8b {
namespace UNORM8_BENCH_ISA {
namespace {

using namespace unorm8_1rgb;

template <class V>
std::uint32_t fold(std::uint32_t sum, V v) {
  std::uint32_t lanes[sizeof(V) / 4];
  std::memcpy(lanes, &v, sizeof v);
  for (std::uint32_t l : lanes) sum = sum * 31u + l;
  return sum;
}

std::uint32_t read_fi_2d(EntryPtr e, const ImageDescriptor* d, const std::int32_t* c,
                         std::size_t calls) {
  const auto fn = reinterpret_cast<ReadFi2DFn>(e);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < calls; ++i, c += 4) sum = fold(sum, fn(d, Coord2{c[0], c[1]}));
  return sum;
}

std::uint32_t read_ff(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls) {
  const auto fn = reinterpret_cast<ReadFfFn>(e);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < calls; ++i, c += 4)
    sum = fold(sum, fn(d, float4{c[0], c[1], c[2], c[3]}));
  return sum;
}

void write_2d_f(EntryPtr e, const ImageDescriptor* d, const float* colours,
                const std::int32_t* c, std::size_t calls) {
  const auto fn = reinterpret_cast<Write2DFn>(e);
  for (std::size_t i = 0; i < calls; ++i, c += 4, colours += 4)
    fn(d, float4{colours[0], colours[1], colours[2], colours[3]}, Coord2{c[0], c[1]});
}

}  // namespace
}  // namespace UNORM8_BENCH_ISA

#define U8B_CAT2(a, b) a##b
#define U8B_CAT(a, b) U8B_CAT2(a, b)
extern const Loops U8B_CAT(loops_, UNORM8_BENCH_ISA) = {
    UNORM8_BENCH_ISA::read_fi_2d,
    UNORM8_BENCH_ISA::read_ff,
    UNORM8_BENCH_ISA::write_2d_f,
};

}  // namespace u8b
