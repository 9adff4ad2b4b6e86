// Entries: __read_1d_ff_{unnormalized,normalized}_linear_clamp_transposed_unorm8_1rgb_<ISA>
// and __read_1d_arr_ff_{unnormalized,normalized}_linear_clamp_transposed_unorm8_1rgb_<ISA>.
// Every other slot of the 1D and 1D-array blocks holds a 2D or 2D-array entry.
#include "single/read_1d.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

#define UNORM8_READ_1D(image, normalized, words)                                            \
  UNORM8_ENTRY(float4, read_##image##_ff_##words, "read_" #image "_ff_" #words "_transposed", \
               (const ImageDescriptor* d, float4 coord)) {                                  \
    return reinterpret_cast<float4>(                                                        \
        read_##image##_linear_border<normalized>(d, reinterpret_cast<f32x4>(coord)));       \
  }

UNORM8_READ_1D(1d, false, unnormalized_linear_clamp)
UNORM8_READ_1D(1d, true, normalized_linear_clamp)
UNORM8_READ_1D(1d_arr, false, unnormalized_linear_clamp)
UNORM8_READ_1D(1d_arr, true, normalized_linear_clamp)

}  // namespace single
UNORM8_NAMESPACE_END
