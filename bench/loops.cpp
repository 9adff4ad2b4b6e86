// Compiled once per variant with -DUNORM8_BENCH_ISA=<ISA> and the variant's flags.
#include "loops.h"
#include "variant_table.h"

#include <cstring>

namespace u8b {
namespace UNORM8_BENCH_ISA {
namespace {

using namespace unorm8_1rgb;

// Multiplying before each add makes the checksum depend on lane order and chains each call to the
// one before: from sum 0, lanes 1, 2 give 1 and then 33, while 2, 1 give 2 and then 63. V's size
// must be a multiple of 4 bytes, or the copy would overrun lanes.
template <class V>
std::uint32_t fold(std::uint32_t sum, V v) {
  std::uint32_t lanes[sizeof(V) / 4];
  std::memcpy(lanes, &v, sizeof v);
  for (std::uint32_t l : lanes) sum = sum * 31u + l;
  return sum;
}

std::uint32_t read_fi_2d(EntryPtr e, const ImageDescriptor* d, const std::int32_t* c,
                         std::size_t calls) {
  // The cast brings back the signature that EntryPtr hides, so the caller must pass an entry of
  // exactly this type; nothing here can check it.
  const auto fn = reinterpret_cast<ReadFi2DFn>(e);
  std::uint32_t sum = 0;
  // Only the first two of the four lanes are passed on, but c still moves by four to match the
  // batch layout.
  for (std::size_t i = 0; i < calls; ++i, c += 4) sum = fold(sum, fn(d, Coord2{c[0], c[1]}));
  return sum;
}

// All four lanes reach the entry, so the same loop suits any entry of this signature, whatever
// number of coordinates it uses.
std::uint32_t read_ff(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls) {
  const auto fn = reinterpret_cast<ReadFfFn>(e);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < calls; ++i, c += 4)
    sum = fold(sum, fn(d, float4{c[0], c[1], c[2], c[3]}));
  return sum;
}

// There is no result to fold: the stores are the work, and the caller has to make them count as
// observed.
void write_2d_f(EntryPtr e, const ImageDescriptor* d, const float* colours,
                const std::int32_t* c, std::size_t calls) {
  const auto fn = reinterpret_cast<Write2DFn>(e);
  for (std::size_t i = 0; i < calls; ++i, c += 4, colours += 4)
    fn(d, float4{colours[0], colours[1], colours[2], colours[3]}, Coord2{c[0], c[1]});
}

// Runs once after a loop, so its cost does not grow with the number of calls. The sum wraps modulo
// 2^32, which is fine for a checksum.
template <class V>
std::uint32_t sum_lanes(V v) {
  std::uint32_t lanes[sizeof(V) / 4];
  std::memcpy(lanes, &v, sizeof v);
  std::uint32_t sum = 0;
  for (std::uint32_t l : lanes) sum += l;
  return sum;
}

std::uint32_t read4_3d(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls) {
  typedef std::uint32_t u32x16 __attribute__((vector_size(64)));
  const auto fn = reinterpret_cast<Read4_3DFn>(e);
  // Sixteen 32-bit lanes match the 64 bytes of one result, as the reinterpret_cast below needs
  // equal sizes. XOR on the raw bits also avoids float rounding and NaN effects.
  u32x16 sum{};
  for (std::size_t i = 0; i < calls; ++i, c += 12) {
    float4 x, y, z;
    std::memcpy(&x, c, sizeof x);
    std::memcpy(&y, c + 4, sizeof y);
    std::memcpy(&z, c + 8, sizeof z);
    sum ^= reinterpret_cast<u32x16>(fn(d, x, y, z));
  }
  return sum_lanes(sum);
}

// Pixel k gathers its coordinates across the group: k = 1 takes c[1], c[5] and c[9]. The sum here
// has four lanes instead of sixteen, so its checksum is not meant to equal that of read4_3d.
std::uint32_t read_3d_by_four(EntryPtr e, const ImageDescriptor* d, const float* c,
                              std::size_t calls) {
  const auto fn = reinterpret_cast<ReadFfFn>(e);
  uint4 sum{};
  for (std::size_t i = 0; i < calls; ++i, c += 12)
    for (int k = 0; k < 4; ++k)
      sum ^= reinterpret_cast<uint4>(fn(d, float4{c[k], c[4 + k], c[8 + k], 0.0f}));
  return sum_lanes(sum);
}

// The calls go through an unknown pointer, so none can be left out; folding one lane of
// each result into a scalar keeps the loop's own work to two instructions per call,
// whatever the result's size (a whole vector sum would be spilled around every call).
template <class V>
std::uint32_t lane0(V v) {
  std::uint32_t l;
  std::memcpy(&l, &v, sizeof l);
  return l;
}

std::uint32_t read4_2d(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls) {
  const auto fn = reinterpret_cast<Read4_2DFn>(e);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < calls; ++i, c += 8) {
    float4 x, y;
    std::memcpy(&x, c, sizeof x);
    std::memcpy(&y, c + 4, sizeof y);
    sum ^= lane0(fn(d, x, y));
  }
  return sum;
}

// Each group makes four calls and folds four lanes, where read4_2d makes one call and folds one.
// Pixel k = 3 takes c[3] and c[7], and the two lanes a 2D read has no use for are zero.
std::uint32_t read_2d_by_four(EntryPtr e, const ImageDescriptor* d, const float* c,
                              std::size_t calls) {
  const auto fn = reinterpret_cast<ReadFfFn>(e);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < calls; ++i, c += 8)
    for (int k = 0; k < 4; ++k) sum ^= lane0(fn(d, float4{c[k], c[4 + k], 0.0f, 0.0f}));
  return sum;
}

}  // namespace
}  // namespace UNORM8_BENCH_ISA

namespace isa = UNORM8_BENCH_ISA;
// The initializers must stay in the order in which Loops declares its members, as C++ requires.
// Each per-variant compile fills a table from its own namespace, so the builds can be linked
// together.
extern const Loops U8B_VARIANT_TABLE(loops_) = {
    .read_fi_2d = isa::read_fi_2d,
    .read_ff = isa::read_ff,
    .write_2d_f = isa::write_2d_f,
    .read4_3d = isa::read4_3d,
    .read_3d_by_four = isa::read_3d_by_four,
    .read4_2d = isa::read4_2d,
    .read_2d_by_four = isa::read_2d_by_four,
};

}  // namespace u8b
