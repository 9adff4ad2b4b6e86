// The single-pixel 2D reads that other families call: the span reads' edge-colour runs
// and constant spans.
//   __read_2d_ff_unnormalized_linear_clamp_edge_unorm8_1rgb_<ISA>  (the pixel-interleaved
//       unit's own copy, in no table)
//   __read_2d_ff_unnormalized_linear_clamp_edge_transposed_unorm8_1rgb_<ISA>
//   __read_2d_ff_unnormalized_linear_clamp_transposed_unorm8_1rgb_<ISA>
#pragma once

#include "unorm8_1rgb/variant.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

using Read2DEntry = float4 (*)(const ImageDescriptor*, float4);

[[gnu::visibility("hidden")]] float4 read_2d_ff_unnormalized_linear_clamp_edge_interleaved(
    const ImageDescriptor*,
    float4) __asm__(UNORM8_ENTRY_SYMBOL("read_2d_ff_unnormalized_linear_clamp_edge"));
[[gnu::visibility("hidden")]] float4 read_2d_ff_unnormalized_linear_clamp_edge(
    const ImageDescriptor*,
    float4) __asm__(UNORM8_ENTRY_SYMBOL("read_2d_ff_unnormalized_linear_clamp_edge_transposed"));
[[gnu::visibility("hidden")]] float4 read_2d_ff_unnormalized_linear_clamp(
    const ImageDescriptor*,
    float4) __asm__(UNORM8_ENTRY_SYMBOL("read_2d_ff_unnormalized_linear_clamp_transposed"));

}  // namespace single
UNORM8_NAMESPACE_END
