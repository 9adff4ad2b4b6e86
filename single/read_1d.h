// Bilinear reads of a single row under the border colour, with no y axis: the 1D-image
// entries (row 0 of the image) and the 1D-array entries (row 0 of the selected layer)
// of the two linear border-colour samplers. Along x they follow the linear rules of
// the border colour: both taps inside blend raw (or give the one scaled texel), one tap
// outside blends the scaled inside texel with zero, and both outside give (0, 0, 0, 0)
// without a blend, so a NaN or infinite weight never shows. At most two texels of the
// row are read, none when both taps are outside.
//
// The y lane and rowPitch take no part: the host presents a 1D image as one row,
// either with rowPitch 0 or with y at the centre of row 0, and under both forms every
// row term is zero. Reading row 0 whatever y and rowPitch hold gives those results and
// never touches another row.
#pragma once

#include "sampling/layer.h"
#include "single/read_2d_linear.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

// coord: lane 0 x; the other lanes are ignored. `row`: address of texel 0 of the row.
// The result in (R, G, B, A) order.
template <bool Normalized>
UNORM8_INLINE f32x4 read_row_linear_border(const ImageDescriptor* d, const ReadSlots& k,
                                           f32x4 coord, std::uintptr_t row) {
  const sampling::LinearTaps taps = sampling::linear_taps<kClamp, Normalized>(
      coord, simd::load_f32x4(d->size), simd::load_i32x4(d->maxIndex));
  const f32x4 scale = k.unorm_scale();
  const PlaneTaps t = plane_taps(taps);
  const bool first_outside = t.x0 < 0, second_outside = t.x1 < 0;
  if (!first_outside && !second_outside)
    return simd::rotate_lanes_down(
        in_range_row(k, sampling::plane_address(row, 0, t.x0, 0), t.x_pair, t.wx_pair));
  if (first_outside && second_outside) return simd::zero_f32();
  // One tap inside, one outside: the taps differ.
  return simd::rotate_lanes_down(border_row(row, 0, 0, t.x0, t.x1, true, t.wx, scale));
}

// 1D image: row 0 of the image.
template <bool Normalized>
UNORM8_INLINE f32x4 read_1d_linear_border(const ImageDescriptor* d, const ReadSlots& k,
                                          f32x4 coord) {
  return read_row_linear_border<Normalized>(d, k, coord, sampling::image_origin(d));
}

// 1D array: row 0 of the layer that the layer rule selects from lane 2.
template <bool Normalized>
UNORM8_INLINE f32x4 read_1d_arr_linear_border(const ImageDescriptor* d, const ReadSlots& k,
                                              f32x4 coord) {
  const std::int32_t layer = sampling::array_layer(k, coord, simd::load_f32x4(d->size));
  return read_row_linear_border<Normalized>(d, k, coord, sampling::layer_origin(d, layer));
}

}  // namespace single
UNORM8_NAMESPACE_END
