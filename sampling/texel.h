// Texel addressing, fetch and read conversion, shared by every read family.
#pragma once

#include <cstdint>

#include "simd/simd.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

using simd::f32x4;
using simd::i32x4;

enum class ImageKind { k2D, k3D, k2DArray };
enum class ResultKind { kFloat, kInt };

// Address of pixel (x, y, z): data + 4x + y*rowPitch + z*slicePitch with the indices
// sign-extended. 64-bit build: two's-complement 64-bit arithmetic with the whole
// pitches. 32-bit build: 32-bit arithmetic with the pitches' low halves. The address is
// formed as an integer, so an index outside the image is never C++ pointer arithmetic.
UNORM8_INLINE std::uintptr_t pixel_address(const ImageDescriptor* d, std::int32_t x,
                                           std::int32_t y) {
  return reinterpret_cast<std::uintptr_t>(d->data) +
         static_cast<std::uintptr_t>(static_cast<std::intptr_t>(x)) * 4u +
         static_cast<std::uintptr_t>(static_cast<std::intptr_t>(y)) *
             static_cast<std::uintptr_t>(d->rowPitch);
}
UNORM8_INLINE std::uintptr_t pixel_address(const ImageDescriptor* d, std::int32_t x,
                                           std::int32_t y, std::int32_t z) {
  return pixel_address(d, x, y) + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(z)) *
                                      static_cast<std::uintptr_t>(d->slicePitch);
}

// Address of texel (x, y) of the plane (a 2D image, or one slice or layer) whose pixel
// (0, 0) lies at `plane`, by the same arithmetic.
UNORM8_INLINE std::uintptr_t plane_address(std::uintptr_t plane, std::int64_t row_pitch,
                                           std::int32_t x, std::int32_t y) {
  return plane + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(x)) * 4u +
         static_cast<std::uintptr_t>(static_cast<std::intptr_t>(y)) *
             static_cast<std::uintptr_t>(row_pitch);
}
UNORM8_INLINE std::uintptr_t image_origin(const ImageDescriptor* d) {
  return reinterpret_cast<std::uintptr_t>(d->data);
}

// The fetched texel: lanes (pad, R, G, B) in memory order, pad forced to 255.
UNORM8_INLINE i32x4 fetch_texel(std::uintptr_t address) {
  return simd::widen_bytes(simd::load_u32(address) | 0xffu);
}

UNORM8_INLINE f32x4 unorm_scale(const ImageDescriptor* d) {
  return simd::load_f32x4(static_cast<const char*>(d->readConstants) +
                          ReadConstants::kUnormScale);
}

// Read conversions of a fetched texel: (R, G, B, 255) * unormScale as floats, or
// (R, G, B, 255) as integers.
UNORM8_INLINE f32x4 texel_to_float(i32x4 texel, f32x4 scale) {
  return simd::rotate_lanes_down(simd::mul(simd::to_f32(texel), scale));
}
UNORM8_INLINE i32x4 texel_to_int(i32x4 texel) { return simd::rotate_lanes_down(texel); }

// The read conversion of a fetched texel that result kind R asks for.
template <ResultKind R>
UNORM8_INLINE auto convert_texel(i32x4 texel, const ImageDescriptor* d) {
  if constexpr (R == ResultKind::kFloat) {
    return texel_to_float(texel, unorm_scale(d));
  } else {
    return texel_to_int(texel);
  }
}

}  // namespace sampling
UNORM8_NAMESPACE_END
