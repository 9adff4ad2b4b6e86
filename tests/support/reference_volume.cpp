/*
 * Reads one colour from a volume, from a layer of an array or from a single row. Each axis is
 * first resolved to texel indices and, for linear reads, a weight; fetches and blends follow, x
 * before y before z. Array reads turn lane 2 into a layer and leave the rest to the 2D or row
 * reader. Scaling comes before or after the x blend depending on the path, and float rounding can
 * make the two orders differ.
 */
#include "support/reference_volume.h"

#include <cmath>

#include "support/reference_sampling.h"

namespace u8t::ref {
namespace {

using unorm8_1rgb::AddressMode;
using unorm8_1rgb::kClamp;
using unorm8_1rgb::kClampRepeat;

// The masked bits are cast without a shift, so the enum values must equal the mode bits as they
// sit in the sampler.
AddressMode mode_of(unorm8_1rgb::SamplerBits s) {
  return static_cast<AddressMode>(s & unorm8_1rgb::kAddressModeMask);
}
bool normalized_of(unorm8_1rgb::SamplerBits s) {
  return (s & unorm8_1rgb::kNormalizedCoords) != 0;
}
// The offset is added to a char pointer, so it counts bytes, not floats.
const float* unorm_scale(const unorm8_1rgb::ImageDescriptor& d) {
  return reinterpret_cast<const float*>(static_cast<const char*>(d.readConstants) +
                                        unorm8_1rgb::ReadConstants::kUnormScale);
}

}  // namespace

// With 4 layers, 2.5 rounds to 2, 3.5 rounds to 4 and is capped at 3, and -1 is raised to 0. The
// lower bound comes last, so a layer count of 0 still gives 0.
std::int32_t array_layer(float z, float layers) {
  float r = std::nearbyint(z);  // ties to even in the default rounding mode
  r = min_rule(r, layers + -1.0f);
  r = max_rule(r, 0.0f);
  return trunc_i32(r);  // whole and in [0, L - 1]
}

Colour read_3d_nearest(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                       unorm8_1rgb::SamplerBits sampler, bool float_result, const float coord[4],
                       Isa isa) {
  NearestAxis a[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = nearest_axis(mode_of(sampler), normalized_of(sampler), coord[k], d.size[k], isa);
    // Returning here keeps the index of an outside coordinate from reaching the fetch.
    if (a[k].outside) return border_colour();
  }
  const Texel t = image.texel(a[0].index, a[1].index, a[2].index);
  return float_result ? texel_to_float(t, unorm_scale(d)) : texel_to_int(t);
}

Colour read_3d_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                      unorm8_1rgb::SamplerBits sampler, const float coord[4], Isa isa) {
  const AddressMode mode = mode_of(sampler);
  LinearAxis a[3];
  bool pair[3];
  bool some_outside = false;
  for (int k = 0; k < 3; ++k) {
    a[k] = linear_axis(mode, normalized_of(sampler), coord[k], d.size[k], d.maxIndex[k], isa);
    // Equal taps need no blend: the weight of that axis is ignored and its second tap is not
    // fetched.
    pair[k] = a[k].i0 != a[k].i1;
    some_outside = some_outside || a[k].i0 < 0 || a[k].i1 < 0;
  }
  const float* scale = unorm_scale(d);
  const auto tap = [&](int axis, int which) { return which ? a[axis].i1 : a[axis].i0; };
  // Under clamp, one outside tap on any axis switches the whole sample, inside rows included, to
  // scaling before the x blend.
  const bool border = mode == kClamp && some_outside;
  // A second x tap below the first means the pair wraps round the edge, as taps 7 and 0 do in a
  // row of 8. Wrapped y or z taps do not change the order within a row.
  const bool wrap = !border && mode == kClampRepeat && pair[0] && a[0].i1 < a[0].i0;
  const Vec4 zero{};
  const auto raw = [&](int x, int y, int z) { return raw_texel(image.texel(x, y, z)); };

  // Row (y tap b, z tap c): the x step of the sample's path.
  const auto row = [&](int b, int c) {
    const int y = tap(1, b), z = tap(2, c), x0 = tap(0, 0), x1 = tap(0, 1);
    if (border) {
      // An outside row is zero without a fetch, yet it still takes its weight in the y blend.
      if (y < 0) return zero;
      const Vec4 t0 = x0 < 0 ? zero : scaled(raw(x0, y, z), scale);
      if (!pair[0]) return t0;
      return blend(t0, x1 < 0 ? zero : scaled(raw(x1, y, z), scale), a[0].w);
    }
    if (!pair[0]) return scaled(raw(x0, y, z), scale);
    if (wrap) return blend(scaled(raw(x0, y, z), scale), scaled(raw(x1, y, z), scale), a[0].w);
    return scaled(blend(raw(x0, y, z), raw(x1, y, z), a[0].w), scale);
  };
  // Plane (z tap c): rows blended along y, scaled.
  const auto plane = [&](int c) {
    if (border && tap(2, c) < 0) return zero;
    const Vec4 top = row(0, c);
    return pair[1] ? blend(top, row(1, c), a[1].w) : top;
  };
  const Vec4 p0 = plane(0);
  return to_colour(pair[2] ? blend(p0, plane(1), a[2].w) : p0);
}

Colour read_2d_arr_nearest(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                           unorm8_1rgb::SamplerBits sampler, bool float_result,
                           const float coord[4], Isa isa) {
  return read_2d_nearest(d, image, sampler, float_result, coord, isa,
                         array_layer(coord[2], d.size[2]));
}

Colour read_2d_arr_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                          unorm8_1rgb::SamplerBits sampler, const float coord[4], Isa isa) {
  return read_2d_linear(d, image, sampler, coord, isa, array_layer(coord[2], d.size[2]));
}

Colour read_row_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                       bool normalized, const float coord[4], Isa isa, int layer) {
  const LinearAxis x = linear_axis(kClamp, normalized, coord[0], d.size[0], d.maxIndex[0], isa);
  const float* scale = unorm_scale(d);
  const bool first_inside = x.i0 >= 0, second_inside = x.i1 >= 0;
  const auto texel = [&](int i) { return raw_texel(image.texel(i, 0, layer)); };
  const Vec4 zero{};
  // Scaling follows the blend only when both taps are inside; with one outside, the inside texel
  // is scaled first and blended with zero.
  if (first_inside && second_inside)
    return to_colour(x.i0 == x.i1 ? scaled(texel(x.i0), scale)
                                  : scaled(blend(texel(x.i0), texel(x.i1), x.w), scale));
  if (!first_inside && !second_inside) return border_colour();
  if (first_inside) return to_colour(blend(scaled(texel(x.i0), scale), zero, x.w));
  return to_colour(blend(zero, scaled(texel(x.i1), scale), x.w));
}

Colour read_1d_arr_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                          bool normalized, const float coord[4], Isa isa) {
  return read_row_linear(d, image, normalized, coord, isa, array_layer(coord[2], d.size[2]));
}

}  // namespace u8t::ref
