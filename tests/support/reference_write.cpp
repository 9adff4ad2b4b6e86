/*
 * Turns colour channels into the bytes of a pixel word through two float packs and an integer one.
 * The single-pixel packs saturate each channel before assembling the word; the planar pack clamps
 * the float on both sides and relies on that instead.
 */
#include "support/reference_write.h"

#include <cmath>
#include <cstdint>

namespace u8t::ref {

WriteScaling write_scaling(const unorm8_1rgb::WriteConstants& constants) {
  return {constants.writeClampMax[0], constants.writeScale[0]};
}

std::int32_t convert_to_int32(float v) {
  // -2^31 itself converts to INT32_MIN as well, so the range test may include it.
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int32_t>(std::nearbyint(v));  // integral and in range
}

std::uint8_t saturate_to_byte(std::int32_t v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Bytes 1, 2 and 3 give 0x030201ff.
std::uint32_t pixel_word(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xffu | std::uint32_t{r} << 8 | std::uint32_t{g} << 16 | std::uint32_t{b} << 24;
}

namespace {

// A NaN passes the clamp and the scale, converts to INT32_MIN and so ends as byte 0.
std::uint8_t single_channel(float c, WriteScaling s) {
  if (s.clamp_max < c) c = s.clamp_max;  // false for NaN
  const float scaled = c * s.scale;
  return saturate_to_byte(convert_to_int32(scaled));
}

std::uint32_t planar_channel(float c, WriteScaling s) {
  if (!(c > 0.0f)) c = 0.0f;
  if (!(c < s.clamp_max)) c = s.clamp_max;
  const float scaled = c * s.scale;
  return static_cast<std::uint32_t>(convert_to_int32(scaled));
}

}  // namespace

std::uint32_t pack_pixel(const float colour[4], WriteScaling s) {
  return pixel_word(single_channel(colour[0], s), single_channel(colour[1], s),
                    single_channel(colour[2], s));
}

// Each channel must be at most 255 after scaling, since a larger value would spill into the next
// channel's bits.
std::uint32_t pack_planar(float r, float g, float b, WriteScaling s) {
  return 0xffu | planar_channel(r, s) << 8 | planar_channel(g, s) << 16 |
         planar_channel(b, s) << 24;
}

std::uint32_t pack_int_pixel(const std::int32_t colour[4]) {
  return pixel_word(saturate_to_byte(colour[0]), saturate_to_byte(colour[1]),
                    saturate_to_byte(colour[2]));
}

}  // namespace u8t::ref
