// The scalar model of the write conversions: the packs that turn colours into pixel
// words, one operation at a time, no intrinsics. A pixel word is the four stored bytes
// read as a little-endian uint32: 0xff | R << 8 | G << 16 | B << 24.
#pragma once

#include <unorm8_1rgb.h>

#include <cstdint>

namespace u8t::ref {

// The two constants of the float packs, from lane 0 of writeClampMax and writeScale.
struct WriteScaling {
  float clamp_max;
  float scale;
};
WriteScaling write_scaling(const unorm8_1rgb::WriteConstants& constants);

// Float to int32 as the conversion instruction does it under the default rounding mode:
// nearest, ties to even; NaN and values outside int32 give INT32_MIN.
std::int32_t convert_to_int32(float v);
std::uint8_t saturate_to_byte(std::int32_t v);
std::uint32_t pixel_word(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Single-pixel pack of a float colour (R, G, B, A), which every float write but the
// planar groups stores: per channel upper clamp (NaN stays NaN), scale, convert,
// saturate; alpha dropped.
std::uint32_t pack_pixel(const float colour[4], WriteScaling s);
// Planar group pack of one pixel: per channel lower clamp (NaN and -0.0 become +0.0),
// upper clamp, scale, convert, then combined by shifts and ORs without saturation.
std::uint32_t pack_planar(float r, float g, float b, WriteScaling s);
// Integer pack: R, G, B taken as int32 and saturated; alpha dropped.
std::uint32_t pack_int_pixel(const std::int32_t colour[4]);

}  // namespace u8t::ref
