// Single-pixel reads of a 2D array (and, through the 1D-array block, of a 1D array)
// with float coordinates: the layer rule picks one layer from lane 2, and the 2D read
// of the entry's sampler samples that layer's plane with lanes 0 and 1. The layer is
// never filtered, so a read returns exactly what the 2D read returns on the 2D image
// the selected layer forms.
#pragma once

#include "sampling/layer.h"
#include "single/read_2d_linear.h"
#include "single/read_2d_nearest.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

// coord: lanes (x, y, layer); lane 3 is ignored.
template <AddressMode M, bool Normalized, ResultKind R>
UNORM8_INLINE auto read_2d_arr_nearest(const ImageDescriptor* d, const ReadSlots& k, f32x4 coord) {
  const std::int32_t layer = sampling::array_layer(k, coord, simd::load_f32x4(d->size));
  return read_2d_nearest<M, Normalized, R>(d, k, coord, sampling::layer_origin(d, layer));
}

// The wrap path reads its second row only when the y taps differ (the 2D read also
// reads it for equal taps; the results are the same).
template <AddressMode M, bool Normalized>
UNORM8_INLINE f32x4 read_2d_arr_linear(const ImageDescriptor* d, const ReadSlots& k, f32x4 coord) {
  const std::int32_t layer = sampling::array_layer(k, coord, simd::load_f32x4(d->size));
  return read_2d_linear<M, Normalized, true>(d, k, coord, sampling::layer_origin(d, layer));
}

}  // namespace single
UNORM8_NAMESPACE_END
