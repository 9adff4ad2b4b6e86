// Entries: __read_2d_ff_<sampler words>_transposed_unorm8_1rgb_<ISA> for the linear
// samplers, and the pixel-interleaved unit's own copy of the unnormalized clamp-to-edge
// read, __read_2d_ff_unnormalized_linear_clamp_edge_unorm8_1rgb_<ISA>, which no table
// holds (the span reads of that unit call it).
#include "dispatch/samplers.h"
#include "single/entries.h"
#include "single/read_2d_linear.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

template <SamplerBits S>
UNORM8_INLINE f32x4 linear_2d(const ImageDescriptor* d, const ReadSlots& k, float4 coord) {
  return read_2d_linear<sampling::address_mode_of(S), sampling::normalized_of(S)>(
      d, k, reinterpret_cast<f32x4>(coord), sampling::image_origin(d));
}

#define UNORM8_READ_2D_LINEAR(value, words, unused) \
  UNORM8_READ_FLOAT_RESULT(2d, words, linear_2d, value)

UNORM8_LINEAR_SAMPLERS(UNORM8_READ_2D_LINEAR, unused)

UNORM8_ENTRY(float4, read_2d_ff_unnormalized_linear_clamp_edge_interleaved,
             "read_2d_ff_unnormalized_linear_clamp_edge", (const ImageDescriptor* d, float4 coord)) {
  constexpr SamplerBits kSampler = make_sampler(kClampEdge, false, true);
  return reinterpret_cast<float4>(linear_2d<kSampler>(d, ReadSlots(d), coord));
}

}  // namespace single
UNORM8_NAMESPACE_END
