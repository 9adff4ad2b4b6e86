// Loops of the cycles-per-pixel benchmarks, compiled once per variant with that
// variant's flags, so that every entry is called as a host built for the variant calls
// it. Each family has two loops:
// - throughput: the calls are independent (their coordinates come from a batch); one
//   lane of every result is folded into a scalar checksum, two instructions per call;
// - latency: each call's coordinates depend on the previous call's result, through
//   lane 0 of the result times `zero` (0.0, unknown to the compiler) added to every
//   coordinate lane: one multiply and one add (about 6 cycles) link the calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unorm8_1rgb.h>

namespace u8b {

using unorm8_1rgb::EntryPtr;
using unorm8_1rgb::ImageDescriptor;

struct SpeedLoops {
  // Single-pixel float-coordinate reads: 4 floats (x, y, z, w) per call.
  std::uint32_t (*single)(EntryPtr, const ImageDescriptor*, const float* coords,
                          std::size_t calls);
  std::uint32_t (*single_chain)(EntryPtr, const ImageDescriptor*, const float* coords,
                                std::size_t calls, float zero);
  // Four-wide 2D reads: x[4], y[4] per call.
  std::uint32_t (*quad2d)(EntryPtr, const ImageDescriptor*, const float* coords,
                          std::size_t calls);
  std::uint32_t (*quad2d_chain)(EntryPtr, const ImageDescriptor*, const float* coords,
                                std::size_t calls, float zero);
  // Eight-wide 2D reads (pixel-interleaved): x[8], y[8] per call.
  std::uint32_t (*octet2d)(EntryPtr, const ImageDescriptor*, const float* coords,
                           std::size_t calls);
  std::uint32_t (*octet2d_chain)(EntryPtr, const ImageDescriptor*, const float* coords,
                                 std::size_t calls, float zero);
  // Four-wide 3D reads: x[4], y[4], z[4] per call.
  std::uint32_t (*quad3d)(EntryPtr, const ImageDescriptor*, const float* coords,
                          std::size_t calls);
  std::uint32_t (*quad3d_chain)(EntryPtr, const ImageDescriptor*, const float* coords,
                                std::size_t calls, float zero);
  // Pixel-interleaved row writes of four pixels: 16 floats of colour and (x, y) per call.
  void (*row_write4)(EntryPtr, const ImageDescriptor*, const float* colours,
                     const std::int32_t* coords, std::size_t calls);

  // The results themselves, for the thread benchmark: every call's colour (4 floats,
  // or 16 for a four-wide read) stored into `out`.
  void (*single_into)(EntryPtr, const ImageDescriptor*, const float* coords, std::size_t calls,
                      float* out);
  void (*quad2d_into)(EntryPtr, const ImageDescriptor*, const float* coords, std::size_t calls,
                      float* out);

  // The host's side of the calling convention (only the AVX10 unit has these; null in
  // the others).
  // A row of `calls` single-pixel reads at x = i + 0.25, y fixed, i converted by
  // `vcvtsi2ss %eax, %xmm5, %xmm0` as a host compiled with -mavx may emit it: the
  // conversion merges into xmm5, so it waits for whatever last wrote xmm5. With
  // `break_merge` the host zeroes xmm5 first (its own cure).
  std::uint32_t (*merge_row)(EntryPtr, const ImageDescriptor*, float y, std::size_t calls,
                             bool break_merge);
  // Single-pixel reads (any variant's entry, all take float4 in xmm0) with the upper
  // half of ymm15 dirty before every call unless `clean`; with `vzeroupper` the host
  // clears the upper halves right before each call.
  std::uint32_t (*dirty_upper)(EntryPtr, const ImageDescriptor*, const float* coords,
                               std::size_t calls, bool dirty, bool vzeroupper);
};

extern const SpeedLoops speed_loops_SSE3;
extern const SpeedLoops speed_loops_SSE41;
extern const SpeedLoops speed_loops_AVX10;

}  // namespace u8b
