// The scalar reference model of the 3D, array and 1D reads with float coordinates:
// the layer rule, the 3D nearest and trilinear reads, the 2D-array reads (the 2D reads
// of the selected layer), and the border-colour bilinear reads of a single row that
// 1D images and 1D arrays have. Plain C++, one float operation at a time.
#pragma once

#include <unorm8_1rgb.h>

#include <cstdint>

#include "support/image.h"
#include "support/reference.h"
#include "support/variants.h"

namespace u8t::ref {

// The layer rule: z rounded to the nearest whole number (ties to even; NaN and the
// infinities stay), then min(r, L - 1), then max(r, 0). The same in every variant.
std::int32_t array_layer(float z, float layers);

// 3D reads; `coord` lanes 0-2 are x, y and z. The nearest read under clamp_none needs
// S * s (or s) above -1 on every axis.
Colour read_3d_nearest(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                       unorm8_1rgb::SamplerBits sampler, bool float_result, const float coord[4],
                       Isa isa);
Colour read_3d_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                      unorm8_1rgb::SamplerBits sampler, const float coord[4], Isa isa);

// 2D-array reads (also the 1D-array block's entries but its two border-colour linear
// ones); `coord` lanes 0, 1 and 2 are x, y and the layer coordinate.
Colour read_2d_arr_nearest(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                           unorm8_1rgb::SamplerBits sampler, bool float_result,
                           const float coord[4], Isa isa);
Colour read_2d_arr_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                          unorm8_1rgb::SamplerBits sampler, const float coord[4], Isa isa);

// The border-colour bilinear reads along x of row 0 of `layer`: no y axis, and (0, 0,
// 0, 0) without a blend when both taps are outside. The 1D-image entries read layer
// 0; the 1D-array entries the layer of lane 2 (read_1d_arr_linear).
Colour read_row_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                       bool normalized, const float coord[4], Isa isa, int layer);
Colour read_1d_arr_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                          bool normalized, const float coord[4], Isa isa);

}  // namespace u8t::ref
