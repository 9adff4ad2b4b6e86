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
// The same for the linear taps of a row-wise path, which lie in [0, M] (clamped,
// wrapped, or tested for the border): sign and zero extension agree there, and zero
// extension takes no operation between the lane's move out of the vector and the row's
// product.
UNORM8_INLINE std::uintptr_t row_address_of_taps(const ImageDescriptor* d, std::int32_t column,
                                                 std::int32_t row) {
  return sampling::pixel_address(d, static_cast<std::uint32_t>(column),
                                 static_cast<std::uint32_t>(row));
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
// bits of rowPitch, computed four lanes at a time. The first block fetched (column 0 of
// row 0) is taken from its vectors right away; the other three are parked in memory
// (see simd::keep_in_memory), so that each of their loads reads its address and nothing
// else. Three blocks, not four, also fit the x86-64 red zone with room for alignment:
// where nothing else spills (AVX), no path of the entry moves the stack pointer. The
// same addresses as GatherBase gives.
struct ParkedLanes {
  alignas(16) std::uint64_t lane[4];

  UNORM8_INLINE void park(simd::LaneOffsets o) { simd::store_offsets(o, lane); }
};
struct ParkedGather {
  // Column a (first or second) of row b (first or second) is block 2a + b: block 0 is
  // returned by park() and held by the caller (in this object it would stay in memory
  // with the others), blocks 1-3 are parked[2a + b - 1].
  mutable ParkedLanes parked[3];

  UNORM8_INLINE simd::LaneOffsets park(const ImageDescriptor* d, i32x4 x0, i32x4 x1, i32x4 y0,
                                       i32x4 y1) {
    const i32x4 pitch =
        simd::splat_i32(static_cast<std::int32_t>(sampling::low_pitch(d->rowPitch)));
    const simd::LaneOffsets origin = simd::splat_offset(sampling::image_origin(d));
    const simd::LaneOffsets row0 = simd::mul_offsets_u32(y0, pitch) + origin;
    const simd::LaneOffsets row1 = simd::mul_offsets_u32(y1, pitch) + origin;
    const simd::LaneOffsets column0 = simd::column_offsets_i32(x0);
    const simd::LaneOffsets column1 = simd::column_offsets_i32(x1);
    parked[0].park(column0 + row1);
    parked[1].park(column1 + row0);
    parked[2].park(column1 + row1);
    simd::keep_in_memory(parked);
    return column0 + row0;
  }

  // Column a of row b for the four lanes, `block0` as park() returned it (Masked: as
  // gather<true>, with `outside` the sign bits of column | row).
  template <bool Masked>
  UNORM8_INLINE i32x4 words(const simd::LaneOffsets& block0, int a, int b, int outside) const {
    if (a == 0 && b == 0) {
      return sampling::fetch_words<Masked>(
          [&](auto k) { return simd::offset_lane<decltype(k)::value>(block0); }, outside);
    }
    // Read afresh for each block, so that no more than one block's addresses are held.
    simd::keep_in_memory(parked);
    return sampling::fetch_words<Masked>(
        [&](auto k) {
          constexpr int lane = decltype(k)::value;
          return static_cast<std::uintptr_t>(parked[2 * a + b - 1].lane[lane]);
        },
        outside);
  }
};

}  // namespace quad2d
UNORM8_NAMESPACE_END
