// Single-pixel reads of a 3D image with float coordinates: the 2D reads with a third
// axis in lane 2.
// - Nearest: the nearest index rule on x, y and z at once, one texel (none for the
//   border colour, which any of the three axes outside gives).
// - Trilinear: the linear rules on x, y and z at once; each plane needed (the first,
//   and the second when the z taps differ) is sampled like a 2D plane on the path the
//   whole sample takes, and the planes are blended along z. The path is chosen once
//   for the sample: the border path when any of the six taps is outside (then every
//   row of every plane takes the scaled blend), the wrap path when the x taps are M
//   and 0. Only the texels of the rows and planes blended are read: 1, 2, 4 or 8.
#pragma once

#include "sampling/layer.h"
#include "sampling/nearest.h"
#include "single/read_2d_linear.h"
#include "single/read_int_coord.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

// coord: lanes (x, y, z); lane 3 is ignored.
template <AddressMode M, bool Normalized, ResultKind R>
UNORM8_INLINE auto read_3d_nearest(const ImageDescriptor* d, const ReadSlots& k, f32x4 coord) {
  const i32x4 index = sampling::nearest_index<M, Normalized>(coord, simd::load_f32x4(d->size));
  if constexpr (M == kClamp) {
    if (sampling::nearest_outside(index, 0b111)) return border_colour<R>();
  }
  const i32x4 texel = sampling::fetch_texel(sampling::pixel_address(
      d, simd::lane<0>(index), simd::lane<1>(index), simd::lane<2>(index)));
  return sampling::convert_texel<R>(texel, k);
}

// coord: lanes (x, y, z); lane 3 is ignored. The result in (R, G, B, A) order.
template <AddressMode M, bool Normalized>
UNORM8_INLINE f32x4 read_3d_linear(const ImageDescriptor* d, const ReadSlots& k, f32x4 coord) {
  const sampling::LinearTaps taps = sampling::linear_taps<M, Normalized>(
      coord, simd::load_f32x4(d->size), simd::InMemory{d->maxIndex});
  const f32x4 scale = k.unorm_scale();
  const PlaneTaps t = plane_taps(taps);
  const std::int32_t z0 = simd::lane<2>(taps.i0), z1 = simd::lane<2>(taps.i1);
  const bool z_pair = z0 != z1;
  const f32x4 wz = simd::broadcast<2>(taps.w);
  // An outside first slice (border path) enters the address with its index (-1 or
  // negative); nothing of such a slice is read.
  const std::uintptr_t plane0 = sampling::layer_origin(d, z0);
  // Repeat addresses each slice from its own wrapped index (a z pair may wrap to slice
  // 0); elsewhere differing z taps are adjacent.
  const std::uintptr_t plane1 = M == kClampRepeat
                                    ? sampling::layer_origin(d, z1)
                                    : plane0 + static_cast<std::uintptr_t>(d->slicePitch);

  if (border_path<M>(taps, 0b111)) {
    const f32x4 zero = simd::zero_f32();
    const f32x4 p0 = z0 < 0 ? zero : border_plane(d, plane0, t, scale);
    if (!z_pair) return simd::rotate_lanes_down(p0);
    const f32x4 p1 = z1 < 0 ? zero : border_plane(d, plane1, t, scale);
    return simd::rotate_lanes_down(blend(p0, p1, wz));
  }
  if (wrap_path<M>(t)) {
    const f32x4 p0 = wrap_plane<false>(d, plane0, t, scale);
    if (!z_pair) return simd::rotate_lanes_down(p0);
    return simd::rotate_lanes_down(blend(p0, wrap_plane<false>(d, plane1, t, scale), wz));
  }
  const f32x4 p0 = in_range_plane<M>(d, k, plane0, t);
  if (!z_pair) return simd::rotate_lanes_down(p0);
  return simd::rotate_lanes_down(blend(p0, in_range_plane<M>(d, k, plane1, t), wz));
}

}  // namespace single
UNORM8_NAMESPACE_END
