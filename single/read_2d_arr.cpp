// Entries: __read_2d_arr_{ff,if,uf}_<sampler words>_transposed_unorm8_1rgb_<ISA> for the
// nearest samplers (the uf entry is the if function under its own name), and
// __read_2d_arr_ff_<sampler words>_transposed_unorm8_1rgb_<ISA> for the linear ones.
#include "dispatch/samplers.h"
#include "single/read_2d_arr.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

#define UNORM8_READ_2D_ARR_NEAREST(value, words, unused)                                       \
  UNORM8_ENTRY(float4, read_2d_arr_ff_##words, "read_2d_arr_ff_" #words "_transposed",         \
               (const ImageDescriptor* d, float4 coord)) {                                     \
    return reinterpret_cast<float4>(                                                           \
        read_2d_arr_nearest<sampling::address_mode_of(value), sampling::normalized_of(value),  \
                            ResultKind::kFloat>(d, reinterpret_cast<f32x4>(coord)));           \
  }                                                                                            \
  UNORM8_ENTRY(int4, read_2d_arr_if_##words, "read_2d_arr_if_" #words "_transposed",           \
               (const ImageDescriptor* d, float4 coord)) {                                     \
    return reinterpret_cast<int4>(                                                             \
        read_2d_arr_nearest<sampling::address_mode_of(value), sampling::normalized_of(value),  \
                            ResultKind::kInt>(d, reinterpret_cast<f32x4>(coord)));             \
  }                                                                                            \
  UNORM8_ENTRY_ALIAS(int4, read_2d_arr_uf_##words, "read_2d_arr_uf_" #words "_transposed",     \
                     (const ImageDescriptor* d, float4 coord),                                 \
                     "read_2d_arr_if_" #words "_transposed");

UNORM8_NEAREST_SAMPLERS(UNORM8_READ_2D_ARR_NEAREST, unused)

#define UNORM8_READ_2D_ARR_LINEAR(value, words, unused)                                        \
  UNORM8_ENTRY(float4, read_2d_arr_ff_##words, "read_2d_arr_ff_" #words "_transposed",         \
               (const ImageDescriptor* d, float4 coord)) {                                     \
    return reinterpret_cast<float4>(                                                           \
        read_2d_arr_linear<sampling::address_mode_of(value), sampling::normalized_of(value)>(  \
            d, reinterpret_cast<f32x4>(coord)));                                               \
  }

UNORM8_LINEAR_SAMPLERS(UNORM8_READ_2D_ARR_LINEAR, unused)

}  // namespace single
UNORM8_NAMESPACE_END
