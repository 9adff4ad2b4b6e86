// Per-axis coordinate transforms shared by the nearest and the linear rules: the
// sampler's words, normalization, the edge pre-clamp, the repeat fraction and the
// mirror fold. Every function works on all four lanes at once, one axis per lane
// (lane 0 x, lane 1 y, lane 2 z); lanes a read does not use are computed and ignored.
#pragma once

#include "sampling/sampler.h"
#include "simd/simd.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

using simd::f32x4;
using simd::i32x4;

// n = S * s for normalized coordinates, s otherwise.
template <bool Normalized>
UNORM8_INLINE f32x4 to_texel_space(f32x4 s, f32x4 size) {
  if constexpr (Normalized) {
    return simd::mul(size, s);
  } else {
    return s;
  }
}

// The clamp_edge pre-clamp, n in [0, S] for every input: normalized S * min(max(0, s), 1)
// (the clamp before the multiplication), unnormalized min(max(0, s), S). NaN and +inf
// give S, -inf gives 0: the maximum passes NaN on (each takes its second operand where
// one is NaN), the minimum then gives its bound. The lower bound first, which waits for
// no load, so that only the minimum waits for S or 1.0; -0 stays -0 (the other order
// gives +0), which no index, weight or product tells apart.
template <bool Normalized>
UNORM8_INLINE f32x4 edge_preclamp(f32x4 s, f32x4 size) {
  const f32x4 zero = simd::zero_f32();
  if constexpr (Normalized) {
    return simd::mul(size, simd::min_f32(simd::max_f32(zero, s), simd::splat_f32(1.0f)));
  } else {
    return simd::min_f32(simd::max_f32(zero, s), size);
  }
}

// Repeat and mirror work on finite coordinates. Every finite s of magnitude 2^24 or
// more is an even whole number, whose fraction and fold are both 0, so clamping s to
// [-2^24, 2^24] changes neither for any finite s; it makes NaN (which the min turns
// into 2^24) and the infinities fold like 0 instead of giving no index, the same way
// in every variant.
UNORM8_INLINE f32x4 finite_fold_input(f32x4 s) {
  constexpr float kWhole = 16777216.0f;  // 2^24
  return simd::max_f32(simd::min_f32(s, simd::splat_f32(kWhole)), simd::splat_f32(-kWhole));
}

// clamp_repeat: f = s - floor(s), in [0, 1]; exactly 1 where the subtraction rounds up
// (a negative s very close to 0).
UNORM8_INLINE f32x4 repeat_fraction(f32x4 s) {
  const f32x4 c = finite_fold_input(s);
  return simd::sub(c, simd::floor_bounded_f32(c));  // |c| <= 2^24
}

// clamp_mirrored_repeat: m = |s - (r + r)| with r = rint(0.5 * s), in [0, 1]; 1 at every
// odd whole s.
UNORM8_INLINE f32x4 mirror_fold(f32x4 s) {
  const f32x4 c = finite_fold_input(s);
  const f32x4 r = simd::rint_bounded_f32(simd::mul(c, simd::splat_f32(0.5f)));  // |r| <= 2^23
  return simd::abs_f32(simd::sub(c, simd::add(r, r)));
}

}  // namespace sampling
UNORM8_NAMESPACE_END
