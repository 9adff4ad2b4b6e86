/*
 * Computes what an integer-coordinate read should return and compares or prints such results. A
 * read first applies the address mode to the coordinate, which may end it early with the border
 * colour, then fetches one texel and converts it to float or integer lanes. Colours are held as
 * raw bits, so one type carries both result forms.
 */
#include "support/bits.h"
#include "support/reference.h"

#include <cstdio>
#include <cstring>

namespace u8t::ref {
namespace {

const float* unorm_scale(const unorm8_1rgb::ImageDescriptor& d) {
  return reinterpret_cast<const float*>(static_cast<const char*>(d.readConstants) +
                                        unorm8_1rgb::ReadConstants::kUnormScale);
}

std::int32_t clamp_index(std::int32_t i, std::int32_t max_index) {
  // The lower bound is applied last, so a negative max_index still yields 0.
  if (i > max_index) i = max_index;
  if (i < 0) i = 0;
  return i;
}

}  // namespace

bool same_bits(const Colour& a, const Colour& b) {
  // Comparing bits makes identical NaNs equal and tells 0.0 from -0.0, unlike a float comparison.
  return std::memcmp(a.bits, b.bits, sizeof a.bits) == 0;
}

std::string to_string(const Colour& c, bool float_lanes) {
  std::string s = "(";
  for (int k = 0; k < 4; ++k) {
    char buf[48];
    if (float_lanes) {
      float f;
      std::memcpy(&f, &c.bits[k], sizeof f);
      // Nine significant digits identify a float uniquely; the hex shows NaN payloads.
      std::snprintf(buf, sizeof buf, "%.9g [%08x]", static_cast<double>(f), c.bits[k]);
    } else {
      std::snprintf(buf, sizeof buf, "%d", static_cast<std::int32_t>(c.bits[k]));
    }
    s += buf;
    s += k < 3 ? ", " : ")";
  }
  return s;
}

Colour texel_to_float(Texel t, const float unorm_scale[4]) {
  // Memory order (pad, R, G, B) against scale lanes 0..3, then rotated to (R, G, B, A).
  const std::uint8_t bytes[4] = {0xff, t.r, t.g, t.b};
  float scaled[4];
  for (int k = 0; k < 4; ++k) scaled[k] = static_cast<float>(bytes[k]) * unorm_scale[k];
  // Alpha comes from scale lane 0 and red from lane 1, so the scale lanes are not in R, G, B, A
  // order.
  return Colour{{bits_of(scaled[1]), bits_of(scaled[2]), bits_of(scaled[3]), bits_of(scaled[0])}};
}

Colour texel_to_int(Texel t) { return Colour{{t.r, t.g, t.b, 0xffu}}; }

Colour border_colour() { return Colour{{0, 0, 0, 0}}; }

Colour read_int_coord(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                      ImageKind kind, unorm8_1rgb::AddressMode mode, bool float_result,
                      const std::int32_t coord[4]) {
  using unorm8_1rgb::kClamp;
  using unorm8_1rgb::kClampEdge;
  const int axes = kind == ImageKind::k3D ? 3 : 2;  // axes the address mode applies to
  std::int32_t index[3] = {coord[0], coord[1], kind == ImageKind::k2D ? 0 : coord[2]};

  if (mode == kClamp) {
    for (int a = 0; a < axes; ++a)
      if (index[a] < 0 || index[a] > d.maxIndex[a]) return border_colour();
  } else if (mode == kClampEdge) {
    for (int a = 0; a < axes; ++a) index[a] = clamp_index(index[a], d.maxIndex[a]);
  }
  // The layer is clamped in every mode: with maxIndex 3, layer 7 reads layer 3 and does not give
  // the border colour, even under clamp.
  if (kind == ImageKind::k2DArray) index[2] = clamp_index(index[2], d.maxIndex[2]);

  const Texel t = image.texel(index[0], index[1], index[2]);
  return float_result ? texel_to_float(t, unorm_scale(d)) : texel_to_int(t);
}

}  // namespace u8t::ref
