// Coordinates for the float-coordinate read tests: the wild values (NaN, the
// infinities, values beyond the int32 range, around 2^23, 2^24, 2^31 and 2^32, tiny
// and huge ones, the edges and centres of small images), and seeded random
// coordinates drawn in texel space around an axis of a given extent, lane by lane or
// as the four-lane arrangements the four-wide fetch paths look for.
#pragma once

#include <unorm8_1rgb.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <vector>

namespace u8t {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

inline constexpr float kWild[] = {
    // Not a number, the infinities, the zeros.
    kNaN, kInf, -kInf, 0.0f, -0.0f,
    // Tiny: the smallest subnormal, and negatives whose repeat fraction rounds to 1
    // (-2^-30 among them).
    1.0e-45f, -1.0e-30f, -9.31322575e-10f, -1.0e-10f,
    // Texel edges and centres of small images, and the float just below 0.5.
    0.49999997f, 0.5f, -0.5f, 1.0f, -1.0f, 2.5f, 4.5f, 5.0f, 5.5f,
    // Around 2^23 and 2^24, where floats lose their fraction.
    8388609.0f, -8388609.5f, 16777216.0f, 16777218.0f,
    // The ends of the ranges in which SSE3 forms floor and rint by integer conversion.
    2147483520.0f,   // 2^31 - 128
    2147483648.0f,   // 2^31
    -2147483648.0f,  // -2^31
    -2147483904.0f,  // -2^31 - 256
    3.0e9f, -3.0e9f,
    4294967040.0f,   // 2^32 - 256
    4294967296.0f,   // 2^32
    -4294967296.0f,  // -2^32
    -4294967808.0f,  // -2^32 - 512
    -8589934592.0f,  // -2^33
    // Huge: a normalized one times the extent may overflow to infinity.
    1.0e30f, -1.0e30f, 1.0e38f, 3.0e38f, -3.0e38f};
inline constexpr int kWildCount = sizeof kWild / sizeof kWild[0];

// The wild values but those of `left_out`.
inline std::vector<float> wild_values_except(std::span<const float> left_out) {
  std::vector<float> out;
  for (float w : kWild)
    if (std::none_of(left_out.begin(), left_out.end(),
                     [&](float l) { return l == w || (std::isnan(l) && std::isnan(w)); }))
      out.push_back(w);
  return out;
}

// Values for the lanes an entry does not read.
inline constexpr float kGarbage[] = {kNaN, kInf, -kInf, 0.0f};

// A multiple of half a texel in [lo, hi].
inline float random_half_texel(std::mt19937& rng, float lo, float hi) {
  const int steps = static_cast<int>(2 * (hi - lo));
  const float t = std::ceil(2 * lo) / 2 + static_cast<float>(rng() % (steps + 1)) / 2;
  return t > hi ? hi : t;
}

inline float random_between(std::mt19937& rng, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// A texel-space coordinate in [lo, hi], a third of the time a multiple of half a texel
// (so that texel centres and faces, weights of 0 and single-texel axes occur).
inline float random_in(std::mt19937& rng, float lo, float hi) {
  return rng() % 3 == 0 ? random_half_texel(rng, lo, hi) : random_between(rng, lo, hi);
}

struct RandomCoord {
  float value;
  bool wild;  // taken from the wild values as it is
};

// One coordinate for an axis of `extent` texels, in texel space: a value of `wild`
// (an eighth of the time), a whole or half texel from -2 to extent + 2, anywhere wide
// of the image, just beside a texel boundary or centre, or (half the time) anywhere
// near the image.
inline RandomCoord random_coord(std::mt19937& rng, float extent,
                                std::span<const float> wild = kWild) {
  switch (rng() % 8) {
    case 0:
      return {wild[rng() % wild.size()], true};
    case 1:
      return {random_half_texel(rng, -2.0f, extent + 2.0f), false};
    case 2:
      return {random_between(rng, -3 * extent, 4 * extent), false};
    case 3: {
      const unsigned halves = 2 * static_cast<unsigned>(extent) + 2;
      return {std::nextafter(static_cast<float>(rng() % halves) / 2, rng() % 2 ? kInf : -kInf),
              false};
    }
    default:
      return {random_between(rng, -2.0f, extent + 2.0f), false};
  }
}

// random_coord in texel space, wild values included.
inline float random_texel_coord(std::mt19937& rng, float extent,
                                std::span<const float> wild = kWild) {
  return random_coord(rng, extent, wild).value;
}

// random_coord as a coordinate lane: divided by the extent for normalized samplers,
// but that wild values are taken as they are.
inline float random_lane(std::mt19937& rng, float extent, bool normalized,
                         std::span<const float> wild = kWild) {
  const RandomCoord c = random_coord(rng, extent, wild);
  return normalized && !c.wild ? c.value / extent : c.value;
}

// A layer coordinate for an array of `layers` layers: a wild value, or drawn around
// [-1, layers + 1] with many whole and half values (the rounding ties).
inline float random_layer(std::mt19937& rng, float layers) {
  switch (rng() % 4) {
    case 0:
      return kWild[rng() % kWildCount];
    case 1:
      return random_half_texel(rng, -1.0f, layers + 1.0f);
    default:
      return random_between(rng, -1.5f, layers + 1.5f);
  }
}

// A lane position for the start of an arrangement spanning `span` texels: mostly a
// whole texel inside the image plus a fraction that puts it on a texel centre, an
// edge or between, now and then anywhere (wild values included).
inline float random_start(std::mt19937& rng, float extent, float span) {
  if (rng() % 4 == 0) return random_texel_coord(rng, extent);
  const float fractions[] = {0.5f, 0.0f, 0.25f, 0.8f, 0.49999997f, 0.50000006f};
  const float room = extent > span ? extent - span + 1 : 1;
  const float whole = static_cast<float>(rng() % static_cast<unsigned>(room));
  const float fraction = rng() % 3 ? fractions[rng() % 6] : random_between(rng, 0.0f, 1.0f);
  return whole + fraction;
}

// Four lanes in one of the arrangements the four-wide fetch paths look for: a run of
// consecutive or every-second columns (ascending or descending), one coordinate four
// times, consecutive columns with a fraction of their own, or scattered lanes; the
// rows shared, the same row pair with fractions of their own, or scattered; now and
// then one lane replaced by a wild value. Normalized samplers get the same
// arrangement divided by the extents.
inline void random_quad(std::mt19937& rng, const unorm8_1rgb::ImageDescriptor& d,
                        bool normalized, float x[4], float y[4]) {
  const float w = d.size[0], h = d.size[1];
  const int columns = static_cast<int>(rng() % 6), rows = static_cast<int>(rng() % 4);
  const float x0 = random_start(rng, w, columns == 1 ? 8 : 4);
  const float y0 = random_start(rng, h, 1);
  for (int k = 0; k < 4; ++k) {
    const float fk = static_cast<float>(k);
    switch (columns) {
      case 0:
        x[k] = x0 + fk;
        break;
      case 1:
        x[k] = x0 + 2 * fk;
        break;
      case 2:
        x[k] = x0 - fk;
        break;
      case 3:
        x[k] = x0;
        break;
      case 4:
        x[k] = std::floor(x0) + fk + random_between(rng, 0.0f, 1.0f);
        break;
      default:
        x[k] = random_texel_coord(rng, w);
        break;
    }
    switch (rows) {
      case 0:
      case 1:
        y[k] = y0;
        break;
      case 2:
        y[k] = std::floor(y0) + random_between(rng, 0.0f, 1.0f);
        break;
      default:
        y[k] = random_texel_coord(rng, h);
        break;
    }
  }
  if (rng() % 8 == 0) (rng() % 2 ? x : y)[rng() % 4] = kWild[rng() % kWildCount];
  if (normalized)
    for (int k = 0; k < 4; ++k) {
      x[k] /= w;
      y[k] /= h;
    }
}

}  // namespace u8t
