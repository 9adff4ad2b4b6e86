// Texel fetch and read conversion, shared by every read family.
#pragma once

#include <cstdint>

#include "sampling/address.h"
#include "sampling/constants.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

enum class ImageKind { k2D, k3D, k2DArray };
enum class ResultKind { kFloat, kInt };

// The fetched texel: lanes (pad, R, G, B) in memory order, pad forced to 255.
UNORM8_INLINE i32x4 fetch_texel(std::uintptr_t address) {
  return simd::load_texel_forced(address);
}

// Read conversions of a fetched texel: (R, G, B, 255) * unormScale as floats, or
// (R, G, B, 255) as integers.
UNORM8_INLINE f32x4 texel_to_float(i32x4 texel, f32x4 scale) {
  return simd::rotate_lanes_down(simd::mul(simd::to_f32(texel), scale));
}
UNORM8_INLINE i32x4 texel_to_int(i32x4 texel) { return simd::rotate_lanes_down(texel); }

// The read conversion of a fetched texel that result kind R asks for.
template <ResultKind R>
UNORM8_INLINE auto convert_texel(i32x4 texel, const ReadSlots& k) {
  if constexpr (R == ResultKind::kFloat) {
    return texel_to_float(texel, k.unorm_scale());
  } else {
    return texel_to_int(texel);
  }
}

}  // namespace sampling
UNORM8_NAMESPACE_END
