// The four-wide 2D read entries of this variant, as other families call them: the
// eight-wide reads (twice per call) and the span reads (per group).
//   __read4_2d_ff_<sampler words>_unorm8_1rgb_<ISA>              -> read4_2d_ff_<words>
//   __read4_2d_ff_<sampler words>_transposed_unorm8_1rgb_<ISA>   -> read4_2d_ff_<words>_transposed
#pragma once

#include "dispatch/samplers.h"
#include "unorm8_1rgb/variant.h"

UNORM8_NAMESPACE_BEGIN
namespace quad2d {

using Read4Entry = PixelQuad (*)(const ImageDescriptor*, float4, float4);

#define UNORM8_DECLARE_READ4_2D(value, words, unused)                                              \
  [[gnu::visibility("hidden")]] PixelQuad read4_2d_ff_##words(                                     \
      const ImageDescriptor*, float4, float4) __asm__(UNORM8_ENTRY_SYMBOL("read4_2d_ff_" #words)); \
  [[gnu::visibility("hidden")]] TransposedPixelQuad read4_2d_ff_##words##_transposed(              \
      const ImageDescriptor*, float4,                                                              \
      float4) __asm__(UNORM8_ENTRY_SYMBOL("read4_2d_ff_" #words "_transposed"));
UNORM8_FLOAT_SAMPLERS(UNORM8_DECLARE_READ4_2D, unused)
#undef UNORM8_DECLARE_READ4_2D

}  // namespace quad2d
UNORM8_NAMESPACE_END
