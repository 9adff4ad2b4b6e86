// The four-wide nearest 2D read: the nearest index rule on both axes of all four lanes,
// then one fetch of four texel words, chosen from the indices alone:
// - border colour with some lane outside: a masked gather (outside lanes read nothing
//   and are (0, 0, 0, 0));
// - four lanes on one row at consecutive columns: one 16-byte contiguous-row load;
// - otherwise a gather.
// Every path fetches lane k's own texel, so the path never shows in R, G and B.
#pragma once

#include "quad2d/frame.h"
#include "sampling/nearest.h"

UNORM8_NAMESPACE_BEGIN
namespace quad2d {

template <class Layout, AddressMode M, bool Normalized>
UNORM8_INLINE f32x16 read4_nearest(const ImageDescriptor* d, const ReadSlots& k, f32x4 x,
                                   f32x4 y) {
  const f32x4 size = simd::load_f32x4(d->size);
  const i32x4 ix = sampling::nearest_index_inside<M, Normalized>(x, simd::broadcast<0>(size));
  const i32x4 iy = sampling::nearest_index_inside<M, Normalized>(y, simd::broadcast<1>(size));
  const f32x16 scale = scale_group(k);

  if constexpr (M == kClamp) {
    // The index of an outside axis is -1 (NaN gives INT32_MIN): one sign test.
    if (simd::sign_bits(simd::bit_or(ix, iy)) != 0)
      return Layout::gathered_values(k, gather<true>(GatherBase(d), ix, iy)) * scale;
  }
  const i32x4 lane_offsets = simd::from_words(0, ~0u, ~1u, ~2u);  // 0, -1, -2, -3
  if (simd::all_lanes(simd::cmpeq_i32(iy, simd::broadcast_i32<0>(iy))) &&
      simd::all_lanes(
          simd::cmpeq_i32(simd::add_i32(ix, lane_offsets), simd::broadcast_i32<0>(ix)))) {
    const i32x4 words = load_block(row_address(d, simd::lane<0>(ix), simd::lane<0>(iy)));
    return Layout::finish_row_wise(k, Layout::row_values(k, words, false) * scale);
  }
  return Layout::gathered_values(k, gather<false>(GatherBase(d), ix, iy)) * scale;
}

}  // namespace quad2d
UNORM8_NAMESPACE_END
