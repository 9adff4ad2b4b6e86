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
// registers (and save callee-saved ones on every path of the entry): each texel's
// address by the unsigned rule, data + 4 * column sign-extended + row times the low 32
// bits of rowPitch, computed four lanes at a time and parked in memory (see
// simd::keep_in_memory), so that each load reads its address and nothing else. The same
// addresses as GatherBase gives.
struct ParkedLanes {
  alignas(16) std::uint64_t lane[4];

  UNORM8_INLINE void park(simd::LaneOffsets o) { simd::store_offsets(o, lane); }
};
struct ParkedGather {
  // The addresses of column a (first or second) in row b (first or second): block 2a + b.
  mutable ParkedLanes block[4];

  UNORM8_INLINE ParkedGather(const ImageDescriptor* d, i32x4 x0, i32x4 x1, i32x4 y0, i32x4 y1) {
    const i32x4 pitch =
        simd::splat_i32(static_cast<std::int32_t>(sampling::low_pitch(d->rowPitch)));
    const simd::LaneOffsets origin = simd::splat_offset(sampling::image_origin(d));
    const simd::LaneOffsets row0 = simd::mul_offsets_u32(y0, pitch) + origin;
    const simd::LaneOffsets row1 = simd::mul_offsets_u32(y1, pitch) + origin;
    const simd::LaneOffsets column0 = simd::column_offsets_i32(x0);
    const simd::LaneOffsets column1 = simd::column_offsets_i32(x1);
    block[0].park(column0 + row0);
    block[1].park(column0 + row1);
    block[2].park(column1 + row0);
    block[3].park(column1 + row1);
    simd::keep_in_memory(block);
  }

  // Column a of row b for the four lanes (Masked: as gather<true>, with `outside` the
  // sign bits of column | row).
  template <bool Masked>
  UNORM8_INLINE i32x4 words(int a, int b, int outside) const {
    // Read afresh for each block, so that no more than one block's addresses are held.
    simd::keep_in_memory(block);
    return sampling::fetch_words<Masked>(
        [&](auto k) {
          constexpr int lane = decltype(k)::value;
          return static_cast<std::uintptr_t>(block[2 * a + b].lane[lane]);
        },
        outside);
  }
};

}  // namespace quad2d
UNORM8_NAMESPACE_END
