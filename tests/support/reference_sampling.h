// The scalar reference model of the float-coordinate sampling rules: the operations
// with their NaN and range behaviour, the nearest index rule and the linear taps of one
// axis, the blend, and the 2D nearest and bilinear reads built from them. Plain C++,
// one float operation at a time, no intrinsics. Floor and rint differ between the
// variants at NaN and the infinities, so the model takes the variant.
#pragma once

#include <unorm8_1rgb.h>

#include <cstdint>

#include "support/image.h"
#include "support/reference.h"
#include "support/variants.h"

namespace u8t::ref {

// --- operations --------------------------------------------------------------------
float min_rule(float a, float b);  // a < b ? a : b: a NaN `a` gives b
float max_rule(float a, float b);  // a > b ? a : b
// Toward zero; NaN, the infinities and values outside [-2^31, 2^31) give INT32_MIN.
std::int32_t trunc_i32(float v);
// To nearest even; out of range as trunc_i32.
std::int32_t round_i32(float v);
// The variant's floor and rint: exact for every finite value; SSE4.1's rounding
// instruction keeps NaN and the infinities, SSE3's integer form does not.
float floor_of(float v, Isa isa);
float rint_of(float v, Isa isa);
// The largest float not above v (float(v) rounds up for some v of 2^24 and more): the
// last column as the bilinear spans' row paths compare positions with it.
float float_not_above(std::int32_t v);

// --- one axis ----------------------------------------------------------------------
// The texel-space coordinate before any index step, per mode: n = s or S * s; the
// clamp_edge pre-clamp; S times the repeat fraction or the mirror fold.
float texel_space(unorm8_1rgb::AddressMode mode, bool normalized, float s, float size, Isa isa);

struct NearestAxis {
  bool outside;  // clamp only
  std::int32_t index;
};
NearestAxis nearest_axis(unorm8_1rgb::AddressMode mode, bool normalized, float s, float size,
                         Isa isa);

struct LinearAxis {
  std::int32_t i0, i1;  // after the mode's tap handling; clamp: negative = outside
  float w;
};
LinearAxis linear_axis(unorm8_1rgb::AddressMode mode, bool normalized, float s, float size,
                       std::int32_t max_index, Isa isa);

// --- texels and blends -------------------------------------------------------------
// Four lanes in memory order (pad, R, G, B) until turned into a colour.
struct Vec4 {
  float v[4];
};
Vec4 raw_texel(Texel t);  // (255, R, G, B) as floats
Vec4 scaled(const Vec4& raw, const float unorm_scale[4]);
Vec4 blend(const Vec4& a, const Vec4& b, float w);  // a + w * (b - a), lane by lane
Colour to_colour(const Vec4& v);                    // rotated to (R, G, B, A)

// --- reads -------------------------------------------------------------------------
// 2D reads with float coordinates; `coord` lanes 0 and 1 are x and y. The nearest
// read under clamp_none needs S * s (or s) above -1 on both axes. `layer`: the slice
// or layer of `image` that forms the 2D image (0 for a 2D image).
Colour read_2d_nearest(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                       unorm8_1rgb::SamplerBits sampler, bool float_result, const float coord[4],
                       Isa isa, int layer = 0);
Colour read_2d_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                      unorm8_1rgb::SamplerBits sampler, const float coord[4], Isa isa,
                      int layer = 0);

}  // namespace u8t::ref
