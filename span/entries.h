// The two span-read entries of one sampler:
//   __read_array_2d_ff_<words>_unorm8_1rgb_<ISA>              (colours)
//   __read_array_2d_ff_<words>_transposed_unorm8_1rgb_<ISA>   (red, green, blue, alpha planes)
// Both return int32 0. Each entry forms the group count first and returns at once where
// it is zero, reading nothing and writing nothing; otherwise it hands its arguments, the
// group count and the constants to `impl`, a function template <class Layout> taking a
// SpanArgs, instantiated for Interleaved and Transposed, whose `read4` is the four-wide
// read of its sampler and layout.
#pragma once

#include "quad2d/read4_2d.h"
#include "span/cursor.h"

UNORM8_NAMESPACE_BEGIN
namespace span {

// A span read's call as its entry received it, with the group count (at least one) and
// the constants.
struct SpanArgs {
  quad2d::Read4Entry read4;  // the four-wide read of the same sampler and layout
  const ImageDescriptor* d;
  ReadSlots k;
  std::int32_t start;
  std::size_t count;
  std::size_t groups;
  f32x4 origin;
  f32x4 step;
  Output out;
};

}  // namespace span
UNORM8_NAMESPACE_END

// Zero groups are written with the cursor's own 16-byte stores, never a memset.
#define UNORM8_SPAN_ENTRY_ATTRIBUTES __attribute__((no_builtin("memset")))

#define UNORM8_SPAN_BODY(impl, Layout, read4, output)                                         \
  const std::size_t groups = group_count(count);                                             \
  if (groups != 0)                                                                           \
    impl<Layout>(SpanArgs{read4, d, ReadSlots(d), start_index, count, groups,                \
                          reinterpret_cast<simd::f32x4>(origin),                              \
                          reinterpret_cast<simd::f32x4>(step), output});                      \
  return 0;

#define UNORM8_SPAN_ENTRIES(words, impl)                                                     \
  UNORM8_ENTRY_WITH(UNORM8_SPAN_ENTRY_ATTRIBUTES, std::int32_t, read_array_2d_ff_##words,     \
                    "read_array_2d_ff_" #words,                                              \
                    (const ImageDescriptor* d, std::int32_t start_index, std::size_t count,  \
                     float4 origin, float4 step, float4* colours)) {                         \
    UNORM8_SPAN_BODY(impl, sampling::Interleaved, &quad2d::read4_2d_ff_##words,              \
                     Output::interleaved(colours))                                           \
  }                                                                                          \
  UNORM8_ENTRY_WITH(UNORM8_SPAN_ENTRY_ATTRIBUTES, std::int32_t,                              \
                    read_array_2d_ff_##words##_transposed,                                   \
                    "read_array_2d_ff_" #words "_transposed",                                \
                    (const ImageDescriptor* d, std::int32_t start_index, std::size_t count,  \
                     float4 origin, float4 step, float* red, float* green, float* blue,      \
                     float* alpha)) {                                                        \
    UNORM8_SPAN_BODY(impl, sampling::Transposed, &quad2d::read4_2d_ff_##words##_transposed, \
                     Output::planes(red, green, blue, alpha))                                \
  }
