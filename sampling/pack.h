// Colours to pixels: the four packs every write uses. A pixel is written as the bytes
// [0xff, R, G, B] (the word 0xff | R << 8 | G << 16 | B << 24); alpha is never stored.
#pragma once

#include <cstdint>

#include "sampling/constants.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

using simd::f32x4;
using simd::i32x4;

// The WriteConstants slots of the float packs, as values (a row write packs many groups
// with them).
struct WriteScaling {
  f32x4 clamp_max;  // writeClampMax
  f32x4 scale;      // writeScale

  UNORM8_INLINE explicit WriteScaling(const WriteSlots& w)
      : clamp_max(w.clamp_max()), scale(w.scale()) {}
};

// The mask that sets the pad byte of an interleaved group: SSE3 takes it from padMask,
// the other variants build it in.
UNORM8_INLINE i32x4 group_pad_mask([[maybe_unused]] const WriteSlots& w) {
#if UNORM8_HAS_SSE41
  return simd::splat_i32(0xff);
#else
  return w.pad_mask();
#endif
}

// Upper clamp, scale, convert in the current rounding mode: the float steps of the
// single-pixel and interleaved group packs. The clamp is writeClampMax where
// writeClampMax < lane, so a NaN lane stays NaN and converts to INT32_MIN (writes 0).
UNORM8_INLINE i32x4 scaled_channels(f32x4 colour, const WriteScaling& s) {
  const f32x4 clamped = simd::min_f32(s.clamp_max, colour);
  return simd::to_i32_current_rounding(simd::mul(clamped, s.scale));
}

// Saturated (R, G, B, A) bytes to the pixel word: the shift drops A and frees the pad.
UNORM8_INLINE std::uint32_t pixel_word(std::uint32_t rgba) { return rgba << 8 | 0xffu; }

// Single-pixel pack of a float colour (R, G, B, A).
UNORM8_INLINE std::uint32_t pack_pixel(f32x4 colour, const WriteScaling& s) {
  return pixel_word(simd::saturate_to_bytes(scaled_channels(colour, s)));
}

// Integer pack: each lane taken as int32 and saturated, so a uint lane of 2^31 or more
// writes 0.
UNORM8_INLINE std::uint32_t pack_int_pixel(i32x4 colour) {
  return pixel_word(simd::saturate_to_bytes(colour));
}

// Interleaved group pack: colour k to pixel k of a 16-byte group.
UNORM8_INLINE i32x4 pack_group(f32x4 c0, f32x4 c1, f32x4 c2, f32x4 c3, const WriteScaling& s,
                               i32x4 pad_mask) {
  const i32x4 rgba = simd::saturate_to_bytes(scaled_channels(c0, s), scaled_channels(c1, s),
                                             scaled_channels(c2, s), scaled_channels(c3, s));
  return simd::bit_or(simd::shift_left_i32<8>(rgba), pad_mask);
}

// One plane of the planar group pack: lower clamp (the lane where lane > 0.0, else 0.0:
// NaN and -0.0 become +0.0), upper clamp (the lane where lane < writeClampMax), scale,
// convert. The result lies in 0..255 as long as writeClampMax * writeScale rounds to at
// most 255, so the planes are combined without saturation.
UNORM8_INLINE i32x4 planar_channel(f32x4 plane, const WriteScaling& s) {
  const f32x4 low = simd::max_f32(plane, simd::zero_f32());
  const f32x4 high = simd::min_f32(low, s.clamp_max);
  return simd::to_i32_current_rounding(simd::mul(high, s.scale));
}

// Planar group pack: lane k of the R, G and B planes to pixel k of a 16-byte group.
UNORM8_INLINE i32x4 pack_planes(f32x4 r, f32x4 g, f32x4 b, const WriteScaling& s) {
  const i32x4 rg = simd::bit_or(simd::shift_left_i32<8>(planar_channel(r, s)),
                                simd::shift_left_i32<16>(planar_channel(g, s)));
  const i32x4 b_pad =
      simd::bit_or(simd::shift_left_i32<24>(planar_channel(b, s)), simd::splat_i32(0xff));
  return simd::bit_or(rg, b_pad);
}

}  // namespace sampling
UNORM8_NAMESPACE_END
