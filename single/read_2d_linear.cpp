// Entries: __read_2d_ff_<sampler words>_transposed_unorm8_1rgb_<ISA> for the linear
// samplers, and the pixel-interleaved unit's own copy of the unnormalized clamp-to-edge
// read, __read_2d_ff_unnormalized_linear_clamp_edge_unorm8_1rgb_<ISA>, which no table
// holds (the span reads of that unit call it).
#include "dispatch/samplers.h"
#include "single/read_2d_linear.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

#define UNORM8_READ_2D_LINEAR_BODY(value)                                                   \
  {                                                                                         \
    return reinterpret_cast<float4>(                                                        \
        read_2d_linear<sampling::address_mode_of(value), sampling::normalized_of(value)>(   \
            d, reinterpret_cast<f32x4>(coord), sampling::image_origin(d)));                 \
  }
#define UNORM8_READ_2D_LINEAR(value, words, unused)                            \
  UNORM8_ENTRY(float4, read_2d_ff_##words, "read_2d_ff_" #words "_transposed", \
               (const ImageDescriptor* d, float4 coord))                       \
  UNORM8_READ_2D_LINEAR_BODY(value)

UNORM8_LINEAR_SAMPLERS(UNORM8_READ_2D_LINEAR, unused)

UNORM8_ENTRY(float4, read_2d_ff_unnormalized_linear_clamp_edge_interleaved,
             "read_2d_ff_unnormalized_linear_clamp_edge", (const ImageDescriptor* d, float4 coord))
UNORM8_READ_2D_LINEAR_BODY(0x12)

}  // namespace single
UNORM8_NAMESPACE_END
