// Entries: __read_3d_{ff,if,uf}_<sampler words>_transposed_unorm8_1rgb_<ISA> for the
// nearest samplers (the uf entry is the if function under its own name), and
// __read_3d_ff_<sampler words>_transposed_unorm8_1rgb_<ISA> for the linear ones.
#include "dispatch/samplers.h"
#include "single/read_3d.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

#define UNORM8_READ_3D_NEAREST(value, words, unused)                                           \
  UNORM8_ENTRY(float4, read_3d_ff_##words, "read_3d_ff_" #words "_transposed",                 \
               (const ImageDescriptor* d, float4 coord)) {                                     \
    return reinterpret_cast<float4>(                                                           \
        read_3d_nearest<sampling::address_mode_of(value), sampling::normalized_of(value),      \
                        ResultKind::kFloat>(d, reinterpret_cast<f32x4>(coord)));               \
  }                                                                                            \
  UNORM8_ENTRY(int4, read_3d_if_##words, "read_3d_if_" #words "_transposed",                   \
               (const ImageDescriptor* d, float4 coord)) {                                     \
    return reinterpret_cast<int4>(                                                             \
        read_3d_nearest<sampling::address_mode_of(value), sampling::normalized_of(value),      \
                        ResultKind::kInt>(d, reinterpret_cast<f32x4>(coord)));                 \
  }                                                                                            \
  UNORM8_ENTRY_ALIAS(int4, read_3d_uf_##words, "read_3d_uf_" #words "_transposed",             \
                     (const ImageDescriptor* d, float4 coord), "read_3d_if_" #words "_transposed");

UNORM8_NEAREST_SAMPLERS(UNORM8_READ_3D_NEAREST, unused)

#define UNORM8_READ_3D_LINEAR(value, words, unused)                                            \
  UNORM8_ENTRY(float4, read_3d_ff_##words, "read_3d_ff_" #words "_transposed",                 \
               (const ImageDescriptor* d, float4 coord)) {                                     \
    return reinterpret_cast<float4>(                                                           \
        read_3d_linear<sampling::address_mode_of(value), sampling::normalized_of(value)>(      \
            d, reinterpret_cast<f32x4>(coord)));                                               \
  }

UNORM8_LINEAR_SAMPLERS(UNORM8_READ_3D_LINEAR, unused)

}  // namespace single
UNORM8_NAMESPACE_END
