// Span benchmark bodies, compiled once per variant with that variant's flags: the span
// entry itself, the same groups read by a caller's loop of four-wide reads (what a host
// would write without span reads), and a plain fill of the same output bytes (the store
// limit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unorm8_1rgb.h>

namespace u8b {

// The span's output: the colours array, or the four planes.
struct SpanTarget {
  bool transposed;
  float* colours;
  float* planes[4];
};

struct SpanLoops {
  // One call of the span entry.
  std::int32_t (*span)(unorm8_1rgb::EntryPtr, const unorm8_1rgb::ImageDescriptor*,
                       std::int32_t start, std::size_t count, const float origin[4],
                       const float step[4], const SpanTarget&);
  // The same groups from the four-wide read `read4` at the span's sample points
  // (carried index vector), stored as the span stores them.
  void (*four_wide_loop)(unorm8_1rgb::EntryPtr read4, const unorm8_1rgb::ImageDescriptor*,
                         std::int32_t start, std::size_t count, const float origin[4],
                         const float step[4], const SpanTarget&);
  // Zeros into the output bytes of `groups` groups (memset).
  void (*fill)(std::size_t groups, const SpanTarget&);
};

extern const SpanLoops span_loops_SSE3;
extern const SpanLoops span_loops_SSE41;
extern const SpanLoops span_loops_AVX10;

}  // namespace u8b
