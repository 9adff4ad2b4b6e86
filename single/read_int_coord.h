// Single-pixel reads with integer coordinates: 2D, 3D and 2D-array images under
// clamp_none, clamp (border colour) and clamp_edge.
#pragma once

#include "sampling/sampler.h"
#include "sampling/texel.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

using sampling::ImageKind;
using sampling::ReadSlots;
using sampling::ResultKind;
using simd::f32x4;
using simd::i32x4;

template <ResultKind R>
UNORM8_INLINE auto border_colour() {
  if constexpr (R == ResultKind::kFloat) {
    return simd::zero_f32();
  } else {
    return simd::zero_i32();
  }
}

// coord: lanes (x, y) for 2D, (x, y, z) for 3D, (x, y, layer) for 2D arrays; other
// lanes are ignored.
template <ImageKind K, AddressMode M, ResultKind R>
UNORM8_INLINE auto read_int_coord(const ImageDescriptor* d, const ReadSlots& k, i32x4 coord) {
  static_assert(M == kClampNone || M == kClamp || M == kClampEdge);
  constexpr bool kHasZ = K != ImageKind::k2D;
  // An array layer is clamped under every mode; it never yields the border colour.
  constexpr bool kNeedsLimits = M != kClampNone || K == ImageKind::k2DArray;

  i32x4 xy = coord;
  i32x4 z = coord;
  if constexpr (kNeedsLimits) {
    const i32x4 max_index = simd::load_i32x4(d->maxIndex);
    const i32x4 clamped = simd::max_i32(simd::min_i32(coord, max_index), simd::zero_i32());
    if constexpr (M == kClampEdge) xy = clamped;
    if constexpr (M == kClampEdge || K == ImageKind::k2DArray) z = clamped;
    if constexpr (M == kClamp) {
      constexpr int kTestedLanes = K == ImageKind::k3D ? 0b0111 : 0b0011;
      const i32x4 outside = simd::bit_or(simd::cmplt_i32(coord, simd::zero_i32()),
                                         simd::cmpgt_i32(coord, max_index));
      if (simd::sign_bits(outside) & kTestedLanes) return border_colour<R>();
    }
  }

  std::uintptr_t address;
  if constexpr (kHasZ) {
    address = sampling::pixel_address(d, simd::lane<0>(xy), simd::lane<1>(xy), simd::lane<2>(z));
  } else {
    address = sampling::pixel_address(d, simd::lane<0>(xy), simd::lane<1>(xy));
  }
  const i32x4 texel = sampling::fetch_texel(address);
  return sampling::convert_texel<R>(texel, k);
}

}  // namespace single
UNORM8_NAMESPACE_END
