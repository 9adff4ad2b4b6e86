// The bilinear read of a 2D plane with float coordinates (float results): the linear
// rules on x and y at once, then one of three paths.
// - In-range path (every mode; clamp when no tap is outside; clamp_repeat when the x
//   pair does not wrap): each row used is the raw blend of its two texels (or its one
//   scaled texel), and the rows are blended scaled.
// - Border path (clamp, some tap outside): scaled blends, outside texels and rows zero.
// - Wrap path (clamp_repeat, x taps M and 0): all four texels, scaled blends.
// Only the texels a sample needs are read: one, two or four (four always on the wrap
// path). 2D-array, 1D and 3D reads reuse the pieces with their own planes and taps.
#pragma once

#include "sampling/linear.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

using sampling::blend;
using simd::f32x4;
using simd::i32x4;

// One row of the in-range path: the raw blend of the texels at `address` and 4 bytes
// further, or, with a single x tap, the scaled texel at `address`.
UNORM8_INLINE f32x4 in_range_row(const ImageDescriptor* d, std::uintptr_t address, bool x_pair,
                                 f32x4 wx, f32x4 scale) {
  return x_pair ? sampling::raw_blend_pair(d, address, wx, scale)
                : sampling::scaled_texel(address, scale);
}

// One row of the border path: zero when row y is outside; else the scaled texels of
// taps x0 and x1, each zero when outside, blended when the taps differ.
UNORM8_INLINE f32x4 border_row(std::uintptr_t plane, std::int64_t pitch, std::int32_t y,
                               std::int32_t x0, std::int32_t x1, bool x_pair, f32x4 wx,
                               f32x4 scale) {
  const f32x4 zero = simd::zero_f32();
  if (y < 0) return zero;
  const f32x4 t0 =
      x0 < 0 ? zero : sampling::scaled_texel(sampling::plane_address(plane, pitch, x0, y), scale);
  if (!x_pair) return t0;
  const f32x4 t1 =
      x1 < 0 ? zero : sampling::scaled_texel(sampling::plane_address(plane, pitch, x1, y), scale);
  return blend(t0, t1, wx);
}

// One row of the wrap path: the scaled blend of texels x0 = M and x1 = 0 of row y.
UNORM8_INLINE f32x4 wrap_row(std::uintptr_t plane, std::int64_t pitch, std::int32_t y,
                             std::int32_t x0, std::int32_t x1, f32x4 wx, f32x4 scale) {
  return blend(sampling::scaled_texel(sampling::plane_address(plane, pitch, x0, y), scale),
               sampling::scaled_texel(sampling::plane_address(plane, pitch, x1, y), scale), wx);
}

// coord: lanes (x, y); lanes 2 and 3 are ignored. `plane`: address of pixel (0, 0).
// The result in (R, G, B, A) order.
template <AddressMode M, bool Normalized>
UNORM8_INLINE f32x4 read_2d_linear(const ImageDescriptor* d, f32x4 coord, std::uintptr_t plane) {
  const sampling::LinearTaps t = sampling::linear_taps<M, Normalized>(
      coord, simd::load_f32x4(d->size), simd::load_i32x4(d->maxIndex));
  const f32x4 scale = sampling::unorm_scale(d);
  const int single_tap = simd::sign_bits(simd::cmpeq_i32(t.i0, t.i1));
  const bool x_pair = (single_tap & 1) == 0, y_pair = (single_tap & 2) == 0;
  const std::int32_t x0 = simd::lane<0>(t.i0), y0 = simd::lane<1>(t.i0);
  const std::int32_t x1 = simd::lane<0>(t.i1), y1 = simd::lane<1>(t.i1);
  const f32x4 wx = simd::broadcast<0>(t.w), wy = simd::broadcast<1>(t.w);
  const std::int64_t pitch = d->rowPitch;

  if constexpr (M == kClamp) {
    if (simd::sign_bits(simd::bit_or(t.i0, t.i1)) & 0b11) {
      const f32x4 top = border_row(plane, pitch, y0, x0, x1, x_pair, wx, scale);
      if (!y_pair) return simd::rotate_lanes_down(top);
      const f32x4 bottom = border_row(plane, pitch, y1, x0, x1, x_pair, wx, scale);
      return simd::rotate_lanes_down(blend(top, bottom, wy));
    }
  }
  if constexpr (M == kClampRepeat) {
    if (x_pair && x1 < x0) {
      const f32x4 top = wrap_row(plane, pitch, y0, x0, x1, wx, scale);
      const f32x4 bottom = wrap_row(plane, pitch, y1, x0, x1, wx, scale);
      return simd::rotate_lanes_down(blend(top, bottom, wy));
    }
  }
  const std::uintptr_t top_address = sampling::plane_address(plane, pitch, x0, y0);
  const f32x4 top = in_range_row(d, top_address, x_pair, wx, scale);
  if (!y_pair) return simd::rotate_lanes_down(top);
  // Repeat addresses each row from its own wrapped index (a y pair may wrap to row 0);
  // elsewhere the second row is the next one.
  const std::uintptr_t bottom_address = M == kClampRepeat
                                            ? sampling::plane_address(plane, pitch, x0, y1)
                                            : top_address + static_cast<std::uintptr_t>(pitch);
  const f32x4 bottom = in_range_row(d, bottom_address, x_pair, wx, scale);
  return simd::rotate_lanes_down(blend(top, bottom, wy));
}

}  // namespace single
UNORM8_NAMESPACE_END
