// The nearest index rule of every address mode: one float coordinate per lane to one
// texel index per lane, every bound taken from `size` (S) in float.
#pragma once

#include "sampling/coords.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

// The index of each lane. Under clamp (border colour) a lane that is outside comes back
// negative: test the sign bits of the lanes a read uses (nearest_outside).
template <AddressMode M, bool Normalized>
UNORM8_INLINE i32x4 nearest_index(f32x4 s, f32x4 size) {
  static_assert(Normalized || M == kClampNone || M == kClamp || M == kClampEdge);
  if constexpr (M == kClampNone) {
    // Bounded above only: n >= S - 1, +inf and NaN give the last texel.
    const f32x4 last = simd::add(size, simd::splat_f32(-1.0f));
    return simd::trunc_i32(simd::min_f32(to_texel_space<Normalized>(s, size), last));
  } else if constexpr (M == kClampEdge) {
    const f32x4 n = edge_preclamp<Normalized>(s, size);
    return simd::add_i32(simd::trunc_i32(n), simd::cmple_f32(size, n));  // n = S: S - 1
  } else if constexpr (M == kClamp) {
    // Outside when n < 0, S <= n, or trunc(n) < 0 (which adds exactly NaN): the flags
    // are merged into the index as all-ones lanes.
    const f32x4 n = to_texel_space<Normalized>(s, size);
    const i32x4 outside =
        simd::bit_or(simd::cmplt_f32(n, simd::zero_f32()), simd::cmple_f32(size, n));
    return simd::bit_or(simd::trunc_i32(n), outside);
  } else if constexpr (M == kClampRepeat) {
    const f32x4 t = simd::mul(size, repeat_fraction(s));
    return simd::bit_andnot(simd::cmpeq_f32(t, size), simd::trunc_i32(t));  // t = S: 0
  } else {
    static_assert(M == kClampMirroredRepeat);
    const f32x4 t = simd::mul(size, mirror_fold(s));
    return simd::add_i32(simd::trunc_i32(t), simd::cmpeq_f32(t, size));  // t = S: S - 1
  }
}

// The index rule of the multi-pixel reads, which never leave the image: as
// nearest_index, but a clamp_none index (bounded above only; a coordinate at or below
// -1 gives a negative one) is raised to 0, which changes no index at or above 0.
template <AddressMode M, bool Normalized>
UNORM8_INLINE i32x4 nearest_index_inside(f32x4 s, f32x4 size) {
  const i32x4 index = nearest_index<M, Normalized>(s, size);
  if constexpr (M == kClampNone) {
    return simd::max_i32(index, simd::zero_i32());
  } else {
    return index;
  }
}

// Whether any lane selected by `lanes` (bit k for lane k) of a clamp index is outside.
UNORM8_INLINE bool nearest_outside(i32x4 index, int lanes) {
  return (simd::sign_bits(index) & lanes) != 0;
}

}  // namespace sampling
UNORM8_NAMESPACE_END
