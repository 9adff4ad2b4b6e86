// The two span-read entries of one sampler:
//   __read_array_2d_ff_<words>_unorm8_1rgb_<ISA>              (colours)
//   __read_array_2d_ff_<words>_transposed_unorm8_1rgb_<ISA>   (red, green, blue, alpha planes)
// Both return int32 0. `impl` names a function template <class Layout> taking the
// descriptor, startIndex, count, origin, step and the Output, instantiated for
// Interleaved and Transposed; it sees the four-wide read of its sampler and layout as
// `read4`.
#pragma once

#include "quad2d/read4_2d.h"
#include "span/cursor.h"

// Zero groups are written with the cursor's own 16-byte stores, never a memset.
#define UNORM8_SPAN_ENTRY_ATTRIBUTES __attribute__((no_builtin("memset")))

#define UNORM8_SPAN_ENTRIES(words, impl)                                                     \
  UNORM8_ENTRY_WITH(UNORM8_SPAN_ENTRY_ATTRIBUTES, std::int32_t, read_array_2d_ff_##words, "read_array_2d_ff_" #words,           \
               (const ImageDescriptor* d, std::int32_t start_index, std::size_t count,       \
                float4 origin, float4 step, float4* colours)) {                              \
    return impl<sampling::Interleaved>(&quad2d::read4_2d_ff_##words, d, start_index, count,  \
                                       reinterpret_cast<simd::f32x4>(origin),                \
                                       reinterpret_cast<simd::f32x4>(step),                  \
                                       Output::interleaved(colours));                        \
  }                                                                                          \
  UNORM8_ENTRY_WITH(UNORM8_SPAN_ENTRY_ATTRIBUTES, std::int32_t, read_array_2d_ff_##words##_transposed,                          \
               "read_array_2d_ff_" #words "_transposed",                                     \
               (const ImageDescriptor* d, std::int32_t start_index, std::size_t count,       \
                float4 origin, float4 step, float* red, float* green, float* blue,           \
                float* alpha)) {                                                             \
    return impl<sampling::Transposed>(&quad2d::read4_2d_ff_##words##_transposed, d,         \
                                      start_index, count,                                    \
                                      reinterpret_cast<simd::f32x4>(origin),                 \
                                      reinterpret_cast<simd::f32x4>(step),                   \
                                      Output::planes(red, green, blue, alpha));              \
  }
