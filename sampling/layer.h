// The layer rule of every array read with float coordinates: the layer coordinate
// (lane 2) is rounded to the nearest whole number, ties to even, then clamped to
// [0, L - 1] with L the layer count (size lane 2), the upper bound first. It is never
// multiplied by the size, wrapped, tested against the border or blended, whatever the
// sampler: a read takes all its texels from the one layer selected.
#pragma once

#include "sampling/texel.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

// The selected layer, in [0, L - 1] for every float (NaN and +inf give L - 1, -inf 0).
UNORM8_INLINE std::int32_t array_layer(const ReadSlots& k, f32x4 coord, f32x4 size) {
#if UNORM8_HAS_SSE41
  (void)k;
  const f32x4 r = simd::rint_f32(coord);
#else
  // No rounding instruction: round through an integer conversion below rintLimit
  // (2^23), where values can still have a fraction; the others are whole already.
  const f32x4 r = simd::rint_below_limit_f32(coord, k.rint_limit());
#endif
  const f32x4 last = simd::add(size, simd::splat_f32(-1.0f));
  const f32x4 c = simd::max_f32(simd::min_f32(r, last), simd::zero_f32());  // NaN: L - 1
  return simd::lane<2>(simd::to_i32_current_rounding(c));  // whole: exact
}

}  // namespace sampling
UNORM8_NAMESPACE_END
