// The frame of the four-wide 2D reads: the three fetch forms (contiguous-row load,
// gather, masked gather) over the group layer of sampling/group.h.
#pragma once

#include <cstdint>

#include "sampling/address.h"
#include "sampling/group.h"

UNORM8_NAMESPACE_BEGIN
namespace quad2d {

using sampling::blend;
using sampling::GatherBase;
using sampling::Interleaved;
using sampling::ReadSlots;
using sampling::scale_group;
using sampling::Transposed;
using simd::f32x16;
using simd::f32x4;
using simd::i32x16;
using simd::i32x4;

// Row-wise loads use the signed rule: row and column sign-extended, the whole pitch.
UNORM8_INLINE std::uintptr_t row_address(const ImageDescriptor* d, std::int32_t column,
                                         std::int32_t row) {
  return sampling::pixel_address(d, column, row);
}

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

// Gather: one 32-bit load per lane at (column[k], row[k]) by the unsigned rule, pad
// forced with 0xff. Masked gather: only the lanes whose column and row are both
// non-negative load (and get the pad force); the others keep the word 0 and touch no
// memory.
template <bool Masked>
UNORM8_INLINE i32x4 gather(const GatherBase& g, i32x4 column, i32x4 row) {
  const int outside = Masked ? simd::sign_bits(simd::bit_or(column, row)) : 0;
  return sampling::fetch_words<Masked>(
      [&](auto k) {
        constexpr int lane = decltype(k)::value;
        return g.address(simd::lane<lane>(column), simd::lane<lane>(row));
      }, outside);
}

// The gather of the bilinear read, whose 16 loads would otherwise keep 12 lane values in
// registers (and save callee-saved ones on every path of the entry): the terms of the
// unsigned rule, 4 * column sign-extended and row times the low 32 bits of rowPitch,
// computed four lanes at a time and parked in memory (see simd::keep_in_memory); each
// load adds its lane's two terms to `data`. The same addresses as GatherBase gives.
struct ParkedLanes {
  alignas(16) std::uint64_t lane[4];

  UNORM8_INLINE void park(simd::LaneOffsets o) { simd::store_offsets(o, lane); }
};
struct ParkedGather {
  std::uintptr_t data;
  // The first and second columns, the first and second rows.
  mutable ParkedLanes column[2], row[2];

  UNORM8_INLINE ParkedGather(const ImageDescriptor* d, i32x4 x0, i32x4 x1, i32x4 y0, i32x4 y1)
      : data(sampling::image_origin(d)) {
    const i32x4 pitch =
        simd::splat_i32(static_cast<std::int32_t>(sampling::low_pitch(d->rowPitch)));
    column[0].park(simd::column_offsets_i32(x0));
    column[1].park(simd::column_offsets_i32(x1));
    row[0].park(simd::mul_offsets_u32(y0, pitch));
    row[1].park(simd::mul_offsets_u32(y1, pitch));
    simd::keep_in_memory(column);
    simd::keep_in_memory(row);
  }

  // Column a of row b for the four lanes (Masked: as gather<true>, with `outside` the
  // sign bits of column | row).
  template <bool Masked>
  UNORM8_INLINE i32x4 words(int a, int b, int outside) const {
    // Read afresh for each block, so that no more than one block's terms are held.
    simd::keep_in_memory(column);
    simd::keep_in_memory(row);
    return sampling::fetch_words<Masked>(
        [&](auto k) {
          constexpr int lane = decltype(k)::value;
          return data + static_cast<std::uintptr_t>(column[a].lane[lane]) +
                 static_cast<std::uintptr_t>(row[b].lane[lane]);
        },
        outside);
  }
};

}  // namespace quad2d
UNORM8_NAMESPACE_END
