// The frame of the four-wide 2D reads: texel addressing, the three fetch forms
// (contiguous-row load, gather, masked gather), the pad force and the conversion of a
// fetch block into the 16 floats of each result layout.
//
// A fetch block is four texel words side by side (word k for lane k; a word holds the
// pad in bits 0-7, then R, G and B). A group is the 16 floats of four lanes in the
// layout's order: pixel-interleaved (pixel k in floats 4k..4k+3 as R, G, B, A) or
// transposed (channel c of lane k in float 4c + k). Blends work lane-wise on groups
// with a weight group that carries each lane's weight to its four floats.
#pragma once

#include <cstdint>

#include "sampling/texel.h"
#include "simd/simd.h"

UNORM8_NAMESPACE_BEGIN
namespace quad2d {

using simd::f32x16;
using simd::f32x4;
using simd::i32x16;
using simd::i32x4;

// --- records -------------------------------------------------------------------------
UNORM8_INLINE const char* read_constants(const ImageDescriptor* d) {
  return static_cast<const char*>(d->readConstants);
}
UNORM8_INLINE i32x4 slot_i32(const char* rc, std::ptrdiff_t offset) {
  return simd::load_i32x4(rc + offset);
}
UNORM8_INLINE f32x4 slot_f32(const char* rc, std::ptrdiff_t offset) {
  return simd::load_f32x4(rc + offset);
}

// --- texel addresses -----------------------------------------------------------------
// Signed row offset (row-wise loads): row and column sign-extended, the whole pitch;
// 64-bit wrapping arithmetic (32-bit build: 32 bits, the pitch's low half).
UNORM8_INLINE std::uintptr_t row_address(const ImageDescriptor* d, std::int32_t column,
                                         std::int32_t row) {
  return sampling::plane_address(sampling::image_origin(d), d->rowPitch, column, row);
}

// Unsigned row offset (gathers): the row's 32 bits as an unsigned number times the
// pitch's low 32 bits, a full 64-bit product (32-bit build: wrapping), plus 4 times the
// sign-extended column.
struct GatherBase {
  std::uintptr_t data;
  std::uintptr_t pitch;  // the low 32 bits of rowPitch

  UNORM8_INLINE explicit GatherBase(const ImageDescriptor* d)
      : data(sampling::image_origin(d)),
        pitch(static_cast<std::uint32_t>(static_cast<std::uint64_t>(d->rowPitch))) {}
  UNORM8_INLINE std::uintptr_t address(std::int32_t column, std::int32_t row) const {
    return data + static_cast<std::uintptr_t>(static_cast<std::uint32_t>(row)) * pitch +
           static_cast<std::uintptr_t>(static_cast<std::intptr_t>(column)) * 4u;
  }
};

// --- fetch forms ---------------------------------------------------------------------
// Contiguous-row load: the 16 bytes at `address`, texel words of four columns.
UNORM8_INLINE i32x4 load_block(std::uintptr_t address) {
  return simd::load_i32x4_unaligned(address);
}

// The 32 bytes at `address` (eight columns) split into the words of the lanes' first
// columns (0, 2, 4, 6) and of their second columns (1, 3, 5, 7).
UNORM8_INLINE void load_stride_two(std::uintptr_t address, i32x4& first, i32x4& second) {
  const i32x4 lo = simd::load_i32x4_unaligned(address);
  const i32x4 hi = simd::load_i32x4_unaligned(address + 16);
  first = simd::even_words(lo, hi);
  second = simd::odd_words(lo, hi);
}

// Gather: one 32-bit load per lane at (column[k], row[k]), pad forced with 0xff.
// Masked gather: only the lanes whose column and row are both non-negative load (and
// get the pad force); the others keep the word 0 and touch no memory.
template <bool Masked, int k>
UNORM8_INLINE std::uint32_t gathered_word(const GatherBase& g, i32x4 column, i32x4 row,
                                          int outside) {
  const std::uintptr_t address = g.address(simd::lane<k>(column), simd::lane<k>(row));
  if constexpr (Masked) {
    if (outside & (1 << k)) return 0;
    return simd::load_u32(address) | 0xffu;
  } else {
    return simd::load_u32(address);
  }
}
template <bool Masked>
UNORM8_INLINE i32x4 gather(const GatherBase& g, i32x4 column, i32x4 row) {
  const int outside = Masked ? simd::sign_bits(simd::bit_or(column, row)) : 0;
  const i32x4 words = simd::from_words(gathered_word<Masked, 0>(g, column, row, outside),
                                       gathered_word<Masked, 1>(g, column, row, outside),
                                       gathered_word<Masked, 2>(g, column, row, outside),
                                       gathered_word<Masked, 3>(g, column, row, outside));
  if constexpr (Masked) {
    return words;
  } else {
    return simd::bit_or(words, simd::splat_i32(0xff));
  }
}

// --- layouts -------------------------------------------------------------------------
// Each layout turns a fetch block into a group of unscaled values (the byte values as
// floats) and builds weight groups. The pad of a gathered block is already forced;
// a row-wise block is forced here (pixel-interleaved) or not at all (transposed, whose
// row-wise paths take A from alphaOnes and leave it out until `finish_row_wise`).

// Pixel-interleaved: pixel k = (R, G, B, pad) of word k.
struct Interleaved {
  static constexpr bool kTransposed = false;

  UNORM8_INLINE static f32x16 pixels(i32x4 words) {
    i32x4 p0, p1, p2, p3;
    simd::pixel_channels(words, p0, p1, p2, p3);
    return simd::to_f32(simd::join(p0, p1, p2, p3));
  }
  // A row-wise block (contiguous-row or stride-two): pad forced with byteMask.
  UNORM8_INLINE static f32x16 row_values(const char* rc, i32x4 words, bool /*stride_two*/) {
    return pixels(simd::bit_or(words, slot_i32(rc, ReadConstants::kByteMask)));
  }
  UNORM8_INLINE static f32x16 gathered_values(const char*, i32x4 words) { return pixels(words); }
  // The scaled second columns of a contiguous row (the 16 bytes 4 bytes past
  // `address`) from its scaled first columns: pixels 1-3 of those, then the texel 16
  // bytes past `address`, the one texel not converted yet.
  UNORM8_INLINE static f32x16 next_columns(const char* rc, f32x16 first, std::uintptr_t address,
                                           f32x16 scale) {
    const std::uint32_t pad_force =
        simd::load_u32(reinterpret_cast<std::uintptr_t>(rc + ReadConstants::kByteMask + 12));
    const i32x4 last =
        simd::rotate_lanes_down(simd::widen_bytes(simd::load_u32(address + 16) | pad_force));
    const f32x4 scaled =
        simd::mul(simd::to_f32(last), __builtin_shufflevector(scale, scale, 12, 13, 14, 15));
    return __builtin_shufflevector(first, simd::repeat4(scaled), 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                   14, 15, 16, 17, 18, 19);
  }
  // Each lane's weight for its pixel's four channels.
  UNORM8_INLINE static f32x16 weights(f32x4 w) { return simd::spread4(w); }
  UNORM8_INLINE static f32x16 finish_row_wise(const char*, f32x16 q) { return q; }
};

// Transposed: planes R, G, B and A of the four words.
struct Transposed {
  static constexpr bool kTransposed = true;

  // Byte c of every word (0 pad, 1 R, 2 G, 3 B) in the low byte of its lane.
  template <int c>
  UNORM8_INLINE static i32x4 channel(const char* rc, i32x4 words) {
#if UNORM8_HAS_SSE41
    constexpr std::ptrdiff_t kMask[4] = {ReadConstants::kAlphaGather, ReadConstants::kRedGather,
                                         ReadConstants::kGreenGather, ReadConstants::kBlueGather};
    return simd::byte_shuffle(words, slot_i32(rc, kMask[c]));
#else
    if constexpr (c == 3) {
      return simd::shift_right_u32<24>(words);
    } else {
      const i32x4 mask = slot_i32(rc, ReadConstants::kByteMask);
      if constexpr (c == 0) {
        return simd::bit_and(words, mask);
      } else {
        return simd::bit_and(simd::shift_right_u32<8 * c>(words), mask);
      }
    }
#endif
  }
  // Row-wise block: R, G, B planes; no pad force, A left out (zero). The stride-two
  // path takes B by a 24-bit shift instead of the blueGather shuffle.
  UNORM8_INLINE static f32x16 row_values(const char* rc, i32x4 words, bool stride_two) {
    const i32x4 blue = stride_two ? simd::shift_right_u32<24>(words) : channel<3>(rc, words);
    return simd::to_f32(
        simd::join(channel<1>(rc, words), channel<2>(rc, words), blue, simd::zero_i32()));
  }
  // The scaled second columns of a contiguous row: the 16 bytes 4 bytes past `address`.
  UNORM8_INLINE static f32x16 next_columns(const char* rc, f32x16, std::uintptr_t address,
                                           f32x16 scale) {
    return row_values(rc, load_block(address + 4), false) * scale;
  }
  // Gathered block: all four planes, A from the (forced) pad.
  UNORM8_INLINE static f32x16 gathered_values(const char* rc, i32x4 words) {
    return simd::to_f32(simd::join(channel<1>(rc, words), channel<2>(rc, words),
                                   channel<3>(rc, words), channel<0>(rc, words)));
  }
  // Each lane's weight for its lane of every plane.
  UNORM8_INLINE static f32x16 weights(f32x4 w) { return simd::repeat4(w); }
  // The A plane of the row-wise paths is alphaOnes, neither loaded nor converted.
  UNORM8_INLINE static f32x16 finish_row_wise(const char* rc, f32x16 q) {
    return simd::with_last4(q, slot_f32(rc, ReadConstants::kAlphaOnes));
  }
};

// --- arithmetic on groups ------------------------------------------------------------
// a + w * (b - a): difference, product, sum, each rounded (never fused).
UNORM8_INLINE f32x16 blend(f32x16 a, f32x16 b, f32x16 w) { return a + w * (b - a); }

UNORM8_INLINE f32x16 scale_group(const char* rc) {
  return simd::repeat4(slot_f32(rc, ReadConstants::kUnormScale));
}

}  // namespace quad2d
UNORM8_NAMESPACE_END
