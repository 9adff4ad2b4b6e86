// Compiled once per variant with -DUNORM8_BENCH_ISA=<ISA> and the variant's flags.
#include "span_loops.h"
#include "variant_table.h"

#include <immintrin.h>

#include <cstring>

namespace u8b {
namespace UNORM8_BENCH_ISA {
namespace {

using namespace unorm8_1rgb;

// Adapts untyped entries to plain float pointers and runs them for one variant. The span call
// hands the whole run to the entry, while the four-wide loop rebuilds the same sample points group
// by group and stores each result itself; the fill writes the same bytes without reading an image.
// All three choose their layout from SpanTarget::transposed, and the table at the end exposes
// them.
float4 f4(const float* p) { return float4{p[0], p[1], p[2], p[3]}; }

std::int32_t span(EntryPtr e, const ImageDescriptor* d, std::int32_t start, std::size_t count,
                  const float origin[4], const float step[4], const SpanTarget& t) {
  // The cast is unchecked and the two signatures differ in their output arguments, so `e` must be
  // the entry that matches t.transposed.
  if (t.transposed)
    return reinterpret_cast<ReadArray2DTransposedFn>(e)(d, start, count, f4(origin), f4(step),
                                                        t.planes[0], t.planes[1], t.planes[2],
                                                        t.planes[3]);
  return reinterpret_cast<ReadArray2DFn>(e)(d, start, count, f4(origin), f4(step),
                                            reinterpret_cast<float4*>(t.colours));
}

// Quarter c of the result (pixel c, or plane c) to its place, an aligned 16-byte store.
void store_group(const SpanTarget& t, std::size_t g, PixelQuad q) {
  const float4 quarter[4] = {__builtin_shufflevector(q, q, 0, 1, 2, 3),
                             __builtin_shufflevector(q, q, 4, 5, 6, 7),
                             __builtin_shufflevector(q, q, 8, 9, 10, 11),
                             __builtin_shufflevector(q, q, 12, 13, 14, 15)};
  for (int c = 0; c < 4; ++c) {
    // For g = 2 a plane is written from float 8 and the colours from float 32 + 4 * c. Either
    // address must be 16-byte aligned, or the store below faults.
    float* dst = t.transposed ? t.planes[c] + 4 * g : t.colours + 16 * g + 4 * c;
    _mm_store_ps(dst, quarter[c]);
  }
}

void four_wide_loop(EntryPtr read4, const ImageDescriptor* d, std::int32_t start,
                    std::size_t count, const float origin[4], const float step[4],
                    const SpanTarget& t) {
  const auto fn = reinterpret_cast<Read4_2DFn>(read4);
  // Rounds up to whole groups: count = 5 gives 2 groups, so 8 pixels are written and the target
  // needs room for them.
  const std::size_t groups = (count + 3) / 4;
  const float4 x0 = f4(origin)[0] + float4{}, y0 = f4(origin)[1] + float4{};
  const float4 dx = f4(step)[0] + float4{}, dy = f4(step)[1] + float4{};
  // With start = 10 the lanes are 10 to 13, then 14 to 17 after one step; x is computed afresh
  // from the index, so rounding errors of dx do not add up.
  float4 index = __builtin_convertvector(
      int4{start, start + 1, start + 2, start + 3}, float4);
  for (std::size_t g = 0; g < groups; ++g, index += 4.0f)
    store_group(t, g, fn(d, x0 + dx * index, y0 + dy * index));
}

void fill(std::size_t groups, const SpanTarget& t) {
  if (t.transposed) {
    for (float* p : t.planes) std::memset(p, 0, 16 * groups);
  } else {
    std::memset(t.colours, 0, 64 * groups);
  }
}

}  // namespace
}  // namespace UNORM8_BENCH_ISA

extern const SpanLoops U8B_VARIANT_TABLE(span_loops_) = {
    .span = UNORM8_BENCH_ISA::span,
    .four_wide_loop = UNORM8_BENCH_ISA::four_wide_loop,
    .fill = UNORM8_BENCH_ISA::fill,
};

}  // namespace u8b
