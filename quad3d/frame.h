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

#include "quad2d/frame.h"
#include "sampling/nearest.h"

UNORM8_NAMESPACE_BEGIN
namespace quad3d {

using quad2d::Interleaved;
using quad2d::Transposed;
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
        row_pitch(simd::splat_i32(static_cast<std::int32_t>(
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(d->rowPitch))))),
        slice_pitch(simd::splat_i32(static_cast<std::int32_t>(
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(d->slicePitch))))) {}

  UNORM8_INLINE static LaneOffsets columns(i32x4 x) { return simd::column_offsets_i32(x); }
  UNORM8_INLINE LaneOffsets rows(i32x4 y) const { return simd::mul_offsets_u32(y, row_pitch); }
  UNORM8_INLINE LaneOffsets slices(i32x4 z) const {
    return simd::mul_offsets_u32(z, slice_pitch);
  }
};

// The offsets of four lanes, stored for the lanes' loads to read one at a time (see
// simd::keep_in_memory). The trilinear reads load their 32 texels faster from offsets
// kept so than from offsets moved lane by lane out of vector registers.
struct ParkedOffsets {
  alignas(16) std::uint64_t lane[4];

  UNORM8_INLINE void park(LaneOffsets o) { simd::store_offsets(o, lane); }
};

template <int k>
UNORM8_INLINE std::uintptr_t offset_of(LaneOffsets o) {
  return simd::offset_lane<k>(o);
}
template <int k>
UNORM8_INLINE std::uintptr_t offset_of(const ParkedOffsets& o) {
  return static_cast<std::uintptr_t>(o.lane[k]);  // the 32-bit build: the low 32 bits
}

// The texel word of lane k at data + its offset. Masked: nothing is loaded, and the
// word is 0, when bit k of `outside` is set; a loaded word has its pad forced to 255.
template <bool Masked, int k, class Offsets>
UNORM8_INLINE std::uint32_t fetch_word(std::uintptr_t data, const Offsets& o, int outside) {
  if constexpr (Masked) {
    if (outside & (1 << k)) return 0;
    return simd::load_u32(data + offset_of<k>(o)) | 0xffu;
  } else {
    (void)outside;
    return simd::load_u32(data + offset_of<k>(o));
  }
}

// The texel words of the four lanes at data + their offsets, pad forced to 255. Masked:
// a lane whose bit (bit k for lane k) is set in `outside` loads nothing and gives the
// word 0, pad included; the others are forced as they are loaded. Otherwise the four
// pads are forced together once the words are packed.
template <bool Masked, class Offsets>
UNORM8_INLINE i32x4 fetch_words(std::uintptr_t data, const Offsets& o, int outside) {
  const i32x4 words = simd::from_words(
      fetch_word<Masked, 0>(data, o, outside), fetch_word<Masked, 1>(data, o, outside),
      fetch_word<Masked, 2>(data, o, outside), fetch_word<Masked, 3>(data, o, outside));
  if constexpr (Masked) {
    return words;
  } else {
    return simd::bit_or(words, simd::splat_i32(0xff));
  }
}

// Nearest: the index rule of the address mode on each axis of the four lanes, one
// fetch of four words. Under clamp a lane outside on any axis has a negative index
// there (the rule marks it); when no lane is outside the plain fetch serves, otherwise
// the masked one, so that an outside lane reads nothing and is (0, 0, 0, 0).
template <class Layout, AddressMode M, bool Normalized>
UNORM8_INLINE f32x16 read4_nearest(const ImageDescriptor* d, f32x4 x, f32x4 y, f32x4 z) {
  const f32x4 size = simd::load_f32x4(d->size);
  i32x4 ix = sampling::nearest_index<M, Normalized>(x, simd::broadcast<0>(size));
  i32x4 iy = sampling::nearest_index<M, Normalized>(y, simd::broadcast<1>(size));
  i32x4 iz = sampling::nearest_index<M, Normalized>(z, simd::broadcast<2>(size));
  if constexpr (M == kClampNone) {
    // The rule bounds the index above only; a coordinate at or below -1 would give a
    // negative index. Raising it to 0 changes no index at or above 0.
    ix = simd::max_i32(ix, simd::zero_i32());
    iy = simd::max_i32(iy, simd::zero_i32());
    iz = simd::max_i32(iz, simd::zero_i32());
  }
  const Volume v(d);
  const LaneOffsets offsets = Volume::columns(ix) + v.rows(iy) + v.slices(iz);
  const char* rc = quad2d::read_constants(d);
  i32x4 words;
  if constexpr (M == kClamp) {
    const int outside = simd::sign_bits(simd::bit_or(simd::bit_or(ix, iy), iz));
    words = outside == 0 ? fetch_words<false>(v.data, offsets, 0)
                         : fetch_words<true>(v.data, offsets, outside);
  } else {
    words = fetch_words<false>(v.data, offsets, 0);
  }
  return Layout::gathered_values(rc, words) * quad2d::scale_group(rc);
}

}  // namespace quad3d
UNORM8_NAMESPACE_END
