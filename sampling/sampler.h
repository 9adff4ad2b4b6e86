// A sampler value's words at compile time: its address mode, whether its coordinates
// are normalized and its filter, and the choice between a family's nearest and linear
// algorithm that every multi-pixel entry makes on them.
#pragma once

#include "unorm8_1rgb/variant.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

constexpr AddressMode address_mode_of(SamplerBits s) {
  return static_cast<AddressMode>(s & kAddressModeMask);
}
constexpr bool normalized_of(SamplerBits s) { return (s & kNormalizedCoords) != 0; }
constexpr bool linear_of(SamplerBits s) { return (s & kFilterMask) == kFilterLinear; }

// linear.template operator()<mode, normalized>() for a linear sampler S, nearest's
// otherwise: the algorithms are generic lambdas over the address mode and the
// coordinate normalization.
template <SamplerBits S, class Nearest, class Linear>
UNORM8_INLINE auto by_filter(const Nearest& nearest, const Linear& linear) {
  constexpr AddressMode mode = address_mode_of(S);
  constexpr bool normalized = normalized_of(S);
  if constexpr (linear_of(S)) {
    return linear.template operator()<mode, normalized>();
  } else {
    return nearest.template operator()<mode, normalized>();
  }
}

}  // namespace sampling
UNORM8_NAMESPACE_END
