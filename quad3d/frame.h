// The frame of the four-wide 3D reads: the texel offsets of four lanes, the fetch of
// one texel word per lane (every lane, or only the lanes inside the image) and the
// nearest read. The conversion of four words into a group of either result layout,
// the weight groups and the blend are those of the four-wide 2D reads.
//
// Texel address: data + 4 * x + y * P + z * Q, with x sign-extended, y and z taken as
// unsigned 32-bit numbers and P, Q the low 32 bits of rowPitch and slicePitch; each
// product is a full 64-bit product and the sum wraps (modulo 2^32 in the 32-bit
// build). Inside the image, with pitches below 2^32, that is the pixel's address.
#pragma once

#include <cstdint>

#include "sampling/address.h"
#include "sampling/group.h"
#include "sampling/nearest.h"

UNORM8_NAMESPACE_BEGIN
namespace quad3d {

using sampling::Interleaved;
using sampling::ReadSlots;
using sampling::Transposed;
using simd::f32x16;
using simd::f32x4;
using simd::i32x4;
using simd::LaneOffsets;

struct Volume {
  std::uintptr_t data;
  i32x4 row_pitch;    // the low 32 bits of rowPitch, in every lane
  i32x4 slice_pitch;  // the low 32 bits of slicePitch

  UNORM8_INLINE explicit Volume(const ImageDescriptor* d)
      : data(sampling::image_origin(d)),
        row_pitch(simd::splat_i32(static_cast<std::int32_t>(sampling::low_pitch(d->rowPitch)))),
        slice_pitch(
            simd::splat_i32(static_cast<std::int32_t>(sampling::low_pitch(d->slicePitch)))) {}

  UNORM8_INLINE static LaneOffsets columns(i32x4 x) { return simd::column_offsets_i32(x); }
  UNORM8_INLINE LaneOffsets rows(i32x4 y) const { return simd::mul_offsets_u32(y, row_pitch); }
  UNORM8_INLINE LaneOffsets slices(i32x4 z) const {
    return simd::mul_offsets_u32(z, slice_pitch);
  }
};

// The offsets of four lanes, stored for the lanes' loads to read one at a time (see
// simd::keep_in_memory; the 32-bit build reads the low 32 bits). The trilinear reads
// load their 32 texels faster from plane offsets kept so than from offsets moved lane
// by lane out of vector registers.
struct ParkedOffsets {
  alignas(16) std::uint64_t lane[4];

  UNORM8_INLINE void park(LaneOffsets o) { simd::store_offsets(o, lane); }
};

// The texel words of the four lanes at data + their offsets (sampling::fetch_words).
template <bool Masked>
UNORM8_INLINE i32x4 fetch_words(std::uintptr_t data, const LaneOffsets& o, int outside) {
  return sampling::fetch_words<Masked>(
      [&](auto k) { return data + simd::offset_lane<decltype(k)::value>(o); }, outside);
}

// Nearest: the index rule of the address mode on each axis of the four lanes, one
// fetch of four words. Under clamp a lane outside on any axis has a negative index
// there (the rule marks it); when no lane is outside the plain fetch serves, otherwise
// the masked one, so that an outside lane reads nothing and is (0, 0, 0, 0).
template <class Layout, AddressMode M, bool Normalized>
UNORM8_INLINE f32x16 read4_nearest(const ImageDescriptor* d, const ReadSlots& k, f32x4 x,
                                   f32x4 y, f32x4 z) {
  const f32x4 size = simd::load_f32x4(d->size);
  const i32x4 ix = sampling::nearest_index_inside<M, Normalized>(x, simd::broadcast<0>(size));
  const i32x4 iy = sampling::nearest_index_inside<M, Normalized>(y, simd::broadcast<1>(size));
  const i32x4 iz = sampling::nearest_index_inside<M, Normalized>(z, simd::broadcast<2>(size));
  const Volume v(d);
  const LaneOffsets offsets = Volume::columns(ix) + v.rows(iy) + v.slices(iz);
  i32x4 words;
  if constexpr (M == kClamp) {
    const int outside = simd::sign_bits(simd::bit_or(simd::bit_or(ix, iy), iz));
    words = outside == 0 ? fetch_words<false>(v.data, offsets, 0)
                         : fetch_words<true>(v.data, offsets, outside);
  } else {
    words = fetch_words<false>(v.data, offsets, 0);
  }
  return Layout::gathered_values(k, words) * sampling::scale_group(k);
}

}  // namespace quad3d
UNORM8_NAMESPACE_END
