// Groups of four pixels, the unit of every multi-pixel read: the 16 floats of four
// lanes in either result layout, the fetch of four texel words, their conversion into
// a group, weight groups and the blend.
//
// A fetch block is four texel words side by side (word k for lane k; a word holds the
// pad in bits 0-7, then R, G and B). A group is the 16 floats of four lanes in the
// layout's order: pixel-interleaved (pixel k in floats 4k..4k+3 as R, G, B, A) or
// transposed (channel c of lane k in float 4c + k). Blends work lane-wise on groups
// with a weight group that carries each lane's weight to its four floats.
//
// A layout is a policy class with:
//   kTransposed                      which of the two it is;
//   row_values(k, words, stride_two) a row-wise block (16 contiguous bytes, or the
//                                    first or second columns of a stride-two row) as
//                                    unscaled values, pad handled as the layout's
//                                    row-wise paths need (see each class);
//   gathered_values(k, words)        a gathered block (pads already forced), unscaled;
//   contiguous_block(k, a)           a contiguous row's 16 bytes at `a`, loaded;
//   first_columns(k, block, scale)   its scaled texels;
//   second_columns(k, block, first, a, scale)
//                                    the scaled texels of the 16 bytes 4 bytes past
//                                    `a`, given the block and its scaled texels;
//   weights(w)                       lane k's weight spread over lane k's four floats;
//   finish_row_wise(k, q)            the A of a group read row-wise;
//   uniform(colour)                  four pixels of one colour.
#pragma once

#include <cstdint>
#include <type_traits>

#include "sampling/constants.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

using simd::f32x16;
using simd::i32x16;

// --- fetching four texel words ------------------------------------------------------
// One 32-bit load per lane at address(std::integral_constant<int, k>) for k = 0..3, pads
// forced to 255. Masked: a lane whose bit k is set in `outside` loads nothing and gives
// the word 0, pad included; the others are forced as they load. Otherwise the four pads
// are forced together once the words are packed.
template <bool Masked, int k, class Address>
UNORM8_INLINE std::uint32_t fetch_word(const Address& address, int outside) {
  if constexpr (Masked) {
    if (outside & (1 << k)) return 0;
    return simd::load_u32(address(std::integral_constant<int, k>{})) | 0xffu;
  } else {
    (void)outside;
    return simd::load_u32(address(std::integral_constant<int, k>{}));
  }
}
template <bool Masked, class Address>
UNORM8_INLINE i32x4 fetch_words(const Address& address, int outside) {
  const i32x4 words = simd::from_words(
      fetch_word<Masked, 0>(address, outside), fetch_word<Masked, 1>(address, outside),
      fetch_word<Masked, 2>(address, outside), fetch_word<Masked, 3>(address, outside));
  if constexpr (Masked) {
    return words;
  } else {
    return simd::bit_or(words, simd::splat_i32(0xff));
  }
}

// --- layouts -------------------------------------------------------------------------
// Pixel-interleaved: pixel k = (R, G, B, pad) of word k.
struct Interleaved {
  static constexpr bool kTransposed = false;

  UNORM8_INLINE static f32x16 pixels(i32x4 words) {
    i32x4 p0, p1, p2, p3;
    simd::pixel_channels(words, p0, p1, p2, p3);
    return simd::to_f32(simd::join(p0, p1, p2, p3));
  }
  // A row-wise block (contiguous-row or stride-two): pad forced with byteMask.
  UNORM8_INLINE static f32x16 row_values(const ReadSlots& k, i32x4 words, bool /*stride_two*/) {
    return pixels(simd::bit_or(words, k.byte_mask()));
  }
  UNORM8_INLINE static f32x16 gathered_values(const ReadSlots&, i32x4 words) {
    return pixels(words);
  }
  // A contiguous row, the 16 bytes at `address` (pads forced with byteMask): its
  // pixels as integer lanes (R, G, B, pad), the scaled first columns from them, and the
  // scaled second columns: the first columns' pixels 1-3 and the texel 16 bytes past
  // `address`, the one texel not converted yet (its pad forced with lane 3 of
  // byteMask; with a byte shuffle, taken as word 3 of the 16 bytes 4 bytes past
  // `address`, forced like the block and put in place by the pixel shuffle).
  // Under AVX the second columns are converted anew from the pixels' integer lanes
  // (the same floats): moving the first columns' scaled floats across the register
  // halves takes two fewer operations but puts two lane-crossing shuffles on the path
  // from the load to the blend (measured 0.5-1 % slower).
  struct Block {
    i32x4 p[4];
  };
  UNORM8_INLINE static Block contiguous_block(const ReadSlots& k, std::uintptr_t address) {
    Block b;
    simd::pixel_channels(simd::bit_or(simd::load_i32x4_unaligned(address), k.byte_mask()), b.p[0],
                         b.p[1], b.p[2], b.p[3]);
    return b;
  }
  UNORM8_INLINE static f32x16 first_columns(const ReadSlots&, const Block& b, f32x16 scale) {
    return simd::to_f32(simd::join(b.p[0], b.p[1], b.p[2], b.p[3])) * scale;
  }
  UNORM8_INLINE static f32x16 second_columns(const ReadSlots& k, const Block& b, f32x16 first,
                                             std::uintptr_t address, f32x16 scale) {
#if UNORM8_HAS_SSE41
    // Word 3 of the 16 bytes 4 bytes past `address`, forced with byteMask as the block
    // is (so with its lane 3), and put in place by the pixel shuffle.
    const i32x4 last = simd::byte_shuffle(
        simd::bit_or(simd::load_i32x4_unaligned(address + 4), k.byte_mask()),
        simd::pixel_selector(3));
#else
    const std::uint32_t pad_force = static_cast<std::uint32_t>(simd::lane<3>(k.byte_mask()));
    const i32x4 last =
        simd::rotate_lanes_down(simd::widen_bytes(simd::load_u32(address + 16) | pad_force));
#endif
#if UNORM8_HAS_AVX
    (void)first;
    return simd::to_f32(simd::join(b.p[1], b.p[2], b.p[3], last)) * scale;
#else
    (void)b;
    const f32x4 scaled =
        simd::mul(simd::to_f32(last), __builtin_shufflevector(scale, scale, 12, 13, 14, 15));
    return __builtin_shufflevector(first, simd::repeat4(scaled), 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                   14, 15, 16, 17, 18, 19);
#endif
  }
  // Each lane's weight for its pixel's four channels.
  UNORM8_INLINE static f32x16 weights(f32x4 w) { return simd::spread4(w); }
  UNORM8_INLINE static f32x16 finish_row_wise(const ReadSlots&, f32x16 q) { return q; }
  // Four pixels of the colour (R, G, B, A).
  UNORM8_INLINE static f32x16 uniform(f32x4 colour) { return simd::repeat4(colour); }
};

// Transposed: planes R, G, B and A of the four words.
struct Transposed {
  static constexpr bool kTransposed = true;

  // Byte c of every word (0 pad, 1 R, 2 G, 3 B) in the low byte of its lane: the gather
  // masks, or (SSE3) shifts and byteMask.
  template <int c>
  UNORM8_INLINE static i32x4 channel(const ReadSlots& k, i32x4 words) {
#if UNORM8_HAS_SSE41
    return simd::byte_shuffle(words, k.template gather<c>());
#else
    if constexpr (c == 3) {
      return simd::shift_right_u32<24>(words);
    } else if constexpr (c == 0) {
      return simd::bit_and(words, k.byte_mask());
    } else {
      return simd::bit_and(simd::shift_right_u32<8 * c>(words), k.byte_mask());
    }
#endif
  }
  // Row-wise block: R, G, B planes; no pad force, A left out (zero). The stride-two
  // path takes B by a 24-bit shift instead of the blueGather shuffle.
  UNORM8_INLINE static f32x16 row_values(const ReadSlots& k, i32x4 words, bool stride_two) {
    const i32x4 blue = stride_two ? simd::shift_right_u32<24>(words) : channel<3>(k, words);
    return simd::to_f32(
        simd::join(channel<1>(k, words), channel<2>(k, words), blue, simd::zero_i32()));
  }
  // A contiguous row: its 16 bytes at `address`, the scaled first columns from them,
  // and the scaled second columns from the 16 bytes 4 bytes further.
  struct Block {
    i32x4 words;
  };
  UNORM8_INLINE static Block contiguous_block(const ReadSlots&, std::uintptr_t address) {
    return {simd::load_i32x4_unaligned(address)};
  }
  UNORM8_INLINE static f32x16 first_columns(const ReadSlots& k, const Block& b, f32x16 scale) {
    return row_values(k, b.words, false) * scale;
  }
  UNORM8_INLINE static f32x16 second_columns(const ReadSlots& k, const Block&, f32x16,
                                             std::uintptr_t address, f32x16 scale) {
    return row_values(k, simd::load_i32x4_unaligned(address + 4), false) * scale;
  }
  // Gathered block: all four planes, A from the (forced) pad.
  UNORM8_INLINE static f32x16 gathered_values(const ReadSlots& k, i32x4 words) {
    return simd::to_f32(simd::join(channel<1>(k, words), channel<2>(k, words),
                                   channel<3>(k, words), channel<0>(k, words)));
  }
  // Each lane's weight for its lane of every plane.
  UNORM8_INLINE static f32x16 weights(f32x4 w) { return simd::repeat4(w); }
  // The A plane of the row-wise paths is alphaOnes, neither loaded nor converted.
  UNORM8_INLINE static f32x16 finish_row_wise(const ReadSlots& k, f32x16 q) {
    return simd::with_last4(q, k.alpha_ones());
  }
  // Four pixels of the colour (R, G, B, A): each channel in all four lanes of its plane.
  UNORM8_INLINE static f32x16 uniform(f32x4 colour) { return simd::spread4(colour); }
};

// --- arithmetic on groups ------------------------------------------------------------
// a + w * (b - a): difference, product, sum, each rounded (never fused).
UNORM8_INLINE f32x16 blend(f32x16 a, f32x16 b, f32x16 w) { return a + w * (b - a); }

// unormScale for every float of a group.
UNORM8_INLINE f32x16 scale_group(const ReadSlots& k) { return simd::repeat4(k.unorm_scale()); }

}  // namespace sampling
UNORM8_NAMESPACE_END
