// The nearest read of a 2D plane with float coordinates: the nearest index rule on x
// and y, then one texel. 2D-array reads use it with their layer's plane.
#pragma once

#include "sampling/nearest.h"
#include "sampling/texel.h"
#include "single/read_int_coord.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

// coord: lanes (x, y); lanes 2 and 3 are ignored. `plane`: address of pixel (0, 0).
template <AddressMode M, bool Normalized, ResultKind R>
UNORM8_INLINE auto read_2d_nearest(const ImageDescriptor* d, const ReadSlots& k, f32x4 coord,
                                   std::uintptr_t plane) {
  const i32x4 index = sampling::nearest_index<M, Normalized>(coord, simd::load_f32x4(d->size));
  if constexpr (M == kClamp) {
    if (sampling::nearest_outside(index, 0b11)) return border_colour<R>();
  }
  const i32x4 texel = sampling::fetch_texel(
      sampling::plane_address(plane, d->rowPitch, simd::lane<0>(index), simd::lane<1>(index)));
  return sampling::convert_texel<R>(texel, k);
}

}  // namespace single
UNORM8_NAMESPACE_END
