/*
 * Evaluates float-coordinate reads in scalar steps. A coordinate first goes through texel_space,
 * which applies the address mode, then nearest_axis or linear_axis turns the result into texel
 * indices and, for linear reads, a blend weight. The two read functions do this for x and y,
 * settle what lies outside, fetch texels from the guarded image and convert or blend them into a
 * colour. No state is kept between calls. Regrouping the float operations would change their
 * rounding and so the result bits.
 */
#include "support/reference_sampling.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "support/reference_channels.h"

namespace u8t::ref {
namespace {

using unorm8_1rgb::AddressMode;
using unorm8_1rgb::kClamp;
using unorm8_1rgb::kClampEdge;
using unorm8_1rgb::kClampMirroredRepeat;
using unorm8_1rgb::kClampNone;
using unorm8_1rgb::kClampRepeat;

// 2^31 is exact as a float while INT32_MAX is not, so the range tests are half-open against this
// value; the largest float that passes is 2147483520.
constexpr float kTwo31 = 2147483648.0f;

bool in_i32_range(float v) { return v >= -kTwo31 && v < kTwo31; }  // false for NaN

// Two's-complement wrapping, as the vector lanes do it.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  // The sum is formed unsigned because signed overflow is undefined; INT32_MAX + 1 comes back as
  // INT32_MIN.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Floats this large are already whole, so floor_of and rint_of return them unchanged. NaN and the
// infinities fail the test and keep what the int32 conversion made of them.
bool finite_beyond_i32(float v) { return std::isfinite(v) && std::fabs(v) >= kTwo31; }

// Repeat and mirror fold coordinates clamped to [-2^24, 2^24]: no finite s changes its
// fraction or fold, and NaN and the infinities fold like 0.
float fold_input(float s) { return max_rule(min_rule(s, 16777216.0f), -16777216.0f); }

const float* unorm_scale(const unorm8_1rgb::ImageDescriptor& d) {
  // kUnormScale is added as a byte offset, hence the step through char.
  return reinterpret_cast<const float*>(static_cast<const char*>(d.readConstants) +
                                        unorm8_1rgb::ReadConstants::kUnormScale);
}

}  // namespace

// A comparison with NaN is false and yields b, so argument order matters: min_rule(NaN, 1) is 1,
// but min_rule(1, NaN) stays NaN. The callers here pass the coordinate first and the limit second.
float min_rule(float a, float b) { return a < b ? a : b; }
float max_rule(float a, float b) { return a > b ? a : b; }

std::int32_t trunc_i32(float v) {
  return in_i32_range(v) ? static_cast<std::int32_t>(v) : INT32_MIN;
}

std::int32_t round_i32(float v) {
  if (!in_i32_range(v)) return INT32_MIN;
  return static_cast<std::int32_t>(std::nearbyint(v));  // whole, and still in range
}

// The SSE3 form truncates, then steps down if that landed above v: -1.25 truncates to -1 and
// becomes -2. NaN ends as -2^31, and -infinity wraps from INT32_MIN to INT32_MAX and ends as 2^31.
float floor_of(float v, Isa isa) {
  if (isa != Isa::kSSE3) return std::floor(v);
  std::int32_t k = trunc_i32(v);
  if (v < static_cast<float>(k)) k = wrap_add(k, -1);
  return finite_beyond_i32(v) ? v : static_cast<float>(k);
}

float rint_of(float v, Isa isa) {
  if (isa != Isa::kSSE3) return std::nearbyint(v);
  return finite_beyond_i32(v) ? v : static_cast<float>(round_i32(v));
}

float float_not_above(std::int32_t v) {
  const float f = static_cast<float>(v);
  // Compared as int64 because f may be 2^31, which int32 cannot hold. For v = 16777219 the
  // conversion gives 16777220, so the result steps back to 16777218.
  return static_cast<std::int64_t>(f) > v ? std::nextafter(f, -INFINITY) : f;
}

float texel_space(AddressMode mode, bool normalized, float s, float size, Isa isa) {
  switch (mode) {
    case kClampEdge:
      return normalized ? size * max_rule(min_rule(s, 1.0f), 0.0f)
                        : max_rule(min_rule(s, size), 0.0f);
    case kClampRepeat: {
      const float c = fold_input(s);
      // For s = -0.25 the fraction is -0.25 + 1 = 0.75. A tiny negative s rounds to a fraction of
      // exactly 1, so the result can equal size; nearest_axis handles that case.
      return size * (c - floor_of(c, isa));
    }
    case kClampMirroredRepeat: {
      const float c = fold_input(s);
      // The nearest even whole number is subtracted: c = 1.25 gives r = 1 and |1.25 - 2| = 0.75.
      const float r = rint_of(c * 0.5f, isa);
      return size * std::fabs(c - (r + r));
    }
    default:
      return normalized ? size * s : s;
  }
}

NearestAxis nearest_axis(AddressMode mode, bool normalized, float s, float size, Isa isa) {
  const float n = texel_space(mode, normalized, s, size, isa);
  switch (mode) {
    case kClampNone:
      return {false, trunc_i32(min_rule(n, size + -1.0f))};
    case kClamp:
      // The truncation test is there for NaN, which passes both comparisons but truncates to
      // INT32_MIN.
      return {n < 0.0f || size <= n || trunc_i32(n) < 0, trunc_i32(n)};
    case kClampEdge:
      return {false, size <= n ? trunc_i32(n) - 1 : trunc_i32(n)};
    case kClampRepeat:
      // A fraction rounded up to 1 belongs to the next period, so it reads texel 0, while the
      // mirror below stays on the last texel.
      return {false, n == size ? 0 : trunc_i32(n)};
    default:  // mirrored repeat
      return {false, n == size ? trunc_i32(n) - 1 : trunc_i32(n)};
  }
}

LinearAxis linear_axis(AddressMode mode, bool normalized, float s, float size,
                       std::int32_t max_index, Isa isa) {
  const float u = texel_space(mode, normalized, s, size, isa) + -0.5f;
  const float f = floor_of(u, isa);
  LinearAxis a;
  a.i0 = trunc_i32(f);
  // A coordinate on a texel centre has one tap and weight 0. For s = 3.75 unnormalized, u is 3.25,
  // the taps are 3 and 4 and the weight 0.25; for s = 3.5 both taps are 3.
  a.i1 = f != u ? wrap_add(a.i0, 1) : a.i0;
  a.w = u - f;
  const std::int32_t period = max_index + 1;
  for (std::int32_t* i : {&a.i0, &a.i1}) {
    switch (mode) {
      case kClamp:
        if (*i > max_index) *i = -1;
        break;
      case kClampRepeat:
        // Both tests on the unwrapped tap.
        *i = *i < 0 ? *i + period : *i > max_index ? *i - period : *i;
        break;
      default:
        // clamp_none, clamp_edge, mirrored repeat: [0, M]. Within each mode's limits
        // the first tap never exceeds M nor the second falls below 0.
        *i = *i > max_index ? max_index : *i < 0 ? 0 : *i;
        break;
    }
  }
  return a;
}

Vec4 raw_texel(Texel t) {
  return Vec4{{255.0f, static_cast<float>(t.r), static_cast<float>(t.g), static_cast<float>(t.b)}};
}

Vec4 scaled(const Vec4& raw, const float unorm_scale[4]) {
  Vec4 out;
  for (int k = 0; k < 4; ++k) out.v[k] = raw.v[k] * unorm_scale[k];
  return out;
}

Vec4 blend(const Vec4& a, const Vec4& b, float w) {
  Vec4 out;
  blend_lanes(a.v, b.v, w, out.v);
  return out;
}

Colour to_colour(const Vec4& v) {
  Colour c;
  // Lane 0 holds the pad, so R, G and B come from lanes 1 to 3 and alpha from lane 0.
  for (int k = 0; k < 4; ++k) std::memcpy(&c.bits[k], &v.v[(k + 1) % 4], sizeof(float));
  return c;
}

Colour read_2d_nearest(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                       unorm8_1rgb::SamplerBits sampler, bool float_result, const float coord[4],
                       Isa isa, int layer) {
  const auto mode = static_cast<AddressMode>(sampler & unorm8_1rgb::kAddressModeMask);
  const bool normalized = (sampler & unorm8_1rgb::kNormalizedCoords) != 0;
  const NearestAxis x = nearest_axis(mode, normalized, coord[0], d.size[0], isa);
  const NearestAxis y = nearest_axis(mode, normalized, coord[1], d.size[1], isa);
  // This has to come before the fetch, since GuardedImage aborts on a texel outside the image.
  if (x.outside || y.outside) return border_colour();
  const Texel t = image.texel(x.index, y.index, layer);
  return float_result ? texel_to_float(t, unorm_scale(d)) : texel_to_int(t);
}

Colour read_2d_linear(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                      unorm8_1rgb::SamplerBits sampler, const float coord[4], Isa isa,
                      int layer) {
  const auto mode = static_cast<AddressMode>(sampler & unorm8_1rgb::kAddressModeMask);
  const bool normalized = (sampler & unorm8_1rgb::kNormalizedCoords) != 0;
  const LinearAxis x = linear_axis(mode, normalized, coord[0], d.size[0], d.maxIndex[0], isa);
  const LinearAxis y = linear_axis(mode, normalized, coord[1], d.size[1], d.maxIndex[1], isa);
  const float* scale = unorm_scale(d);
  const bool x_pair = x.i0 != x.i1, y_pair = y.i0 != y.i1;
  const auto raw = [&](std::int32_t tx, std::int32_t ty) {
    return raw_texel(image.texel(tx, ty, layer));
  };
  const auto sample = [&](auto row) {
    const Vec4 top = row(y.i0);
    return to_colour(y_pair ? blend(top, row(y.i1), y.w) : top);
  };

  if (mode == kClamp && (x.i0 < 0 || x.i1 < 0 || y.i0 < 0 || y.i1 < 0)) {
    // Border path: scaled blends, zero for every texel or row outside.
    const Vec4 zero{};
    return sample([&](std::int32_t ty) {
      if (ty < 0) return zero;
      const Vec4 t0 = x.i0 < 0 ? zero : scaled(raw(x.i0, ty), scale);
      if (!x_pair) return t0;
      return blend(t0, x.i1 < 0 ? zero : scaled(raw(x.i1, ty), scale), x.w);
    });
  }
  // The second tap lies below the first after a wrap, such as 7 then 0. In an image one texel wide
  // both taps fold to 0, x_pair is false and the in-range path serves.
  if (mode == kClampRepeat && x_pair && x.i1 < x.i0) {
    // Wrap path: all four texels, scaled blends, the rows blended even when equal.
    const auto row = [&](std::int32_t ty) {
      return blend(scaled(raw(x.i0, ty), scale), scaled(raw(x.i1, ty), scale), x.w);
    };
    return to_colour(blend(row(y.i0), row(y.i1), y.w));
  }
  // In-range path: raw blend along x, scaled rows along y.
  return sample([&](std::int32_t ty) {
    // One multiply after the blend rounds differently from blending scaled texels, so this path
    // can't be merged with the two above.
    return x_pair ? scaled(blend(raw(x.i0, ty), raw(x.i1, ty), x.w), scale)
                  : scaled(raw(x.i0, ty), scale);
  });
}

}  // namespace u8t::ref
