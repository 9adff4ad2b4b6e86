// Pixel addresses, formed as integers so that an index outside the image is never C++
// pointer arithmetic. Two rules:
// - signed (every single-pixel access and every row-wise load): data + 4x + y * rowPitch
//   (+ z * slicePitch) with the indices sign-extended and the whole pitches, wrapping at
//   the address width; the 32-bit build uses 32-bit arithmetic and the pitches' low
//   halves;
// - unsigned (the gathers of the multi-pixel reads): the row (and slice) index taken as
//   an unsigned 32-bit number times the low 32 bits of its pitch, a full 64-bit product
//   (wrapping in the 32-bit build), plus 4x with x sign-extended.
// Inside the image, with pitches below 2^32, both give the pixel's address.
#pragma once

#include <cstdint>

#include "unorm8_1rgb/variant.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

// An index (int32 or int64) sign-extended to the address width.
UNORM8_INLINE std::uintptr_t address_index(std::int64_t i) {
  return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(i));
}

UNORM8_INLINE std::uintptr_t image_origin(const ImageDescriptor* d) {
  return reinterpret_cast<std::uintptr_t>(d->data);
}

// Texel (x, y) of the plane (a 2D image, or one slice or layer) whose pixel (0, 0) lies
// at `plane`: the signed rule.
UNORM8_INLINE std::uintptr_t plane_address(std::uintptr_t plane, std::int64_t row_pitch,
                                           std::int64_t x, std::int64_t y) {
  return plane + address_index(x) * 4u + address_index(y) * static_cast<std::uintptr_t>(row_pitch);
}

// Pixel (0, 0) of layer (or slice) z: data + z * slicePitch by the signed rule.
UNORM8_INLINE std::uintptr_t layer_origin(const ImageDescriptor* d, std::int64_t z) {
  return image_origin(d) + address_index(z) * static_cast<std::uintptr_t>(d->slicePitch);
}

// Pixel (x, y) or (x, y, z) by the signed rule.
UNORM8_INLINE std::uintptr_t pixel_address(const ImageDescriptor* d, std::int64_t x,
                                           std::int64_t y) {
  return plane_address(image_origin(d), d->rowPitch, x, y);
}
UNORM8_INLINE std::uintptr_t pixel_address(const ImageDescriptor* d, std::int64_t x,
                                           std::int64_t y, std::int64_t z) {
  return plane_address(layer_origin(d, z), d->rowPitch, x, y);
}

// The low 32 bits of a pitch, the factor of the unsigned rule.
UNORM8_INLINE std::uint32_t low_pitch(std::int64_t pitch) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(pitch));
}

// The unsigned rule on a 2D image, one lane at a time.
struct GatherBase {
  std::uintptr_t data;
  std::uintptr_t pitch;  // the low 32 bits of rowPitch

  UNORM8_INLINE explicit GatherBase(const ImageDescriptor* d)
      : data(image_origin(d)), pitch(low_pitch(d->rowPitch)) {}
  UNORM8_INLINE std::uintptr_t address(std::int32_t column, std::int32_t row) const {
    return data + static_cast<std::uintptr_t>(static_cast<std::uint32_t>(row)) * pitch +
           address_index(column) * 4u;
  }
};

}  // namespace sampling
UNORM8_NAMESPACE_END
