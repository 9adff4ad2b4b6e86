// Benchmark loops, compiled once per variant with that variant's flags so that entries
// are called exactly as a host built for the variant calls them. Each loop calls one
// entry for every coordinate of a batch and folds the results into a checksum, so the
// calls cannot be optimised away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unorm8_1rgb.h>

namespace u8b {

using unorm8_1rgb::EntryPtr;
using unorm8_1rgb::ImageDescriptor;

struct Loops {
  // Single-pixel reads: coords holds 4 lanes per call.
  std::uint32_t (*read_fi_2d)(EntryPtr, const ImageDescriptor*, const std::int32_t* coords,
                              std::size_t calls);
  std::uint32_t (*read_ff)(EntryPtr, const ImageDescriptor*, const float* coords,
                           std::size_t calls);
  // Single-pixel float writes: colours and coords hold 4 lanes per call.
  void (*write_2d_f)(EntryPtr, const ImageDescriptor*, const float* colours,
                     const std::int32_t* coords, std::size_t calls);
  // Four-wide 3D reads: coords holds x[4], y[4], z[4] per call. read_3d_by_four reads
  // the same pixels with four calls of a single-pixel 3D read. Both XOR every result
  // into a vector checksum (a short dependency chain, unlike `fold`), so that the
  // figures are the entries' own.
  std::uint32_t (*read4_3d)(EntryPtr, const ImageDescriptor*, const float* coords,
                            std::size_t calls);
  std::uint32_t (*read_3d_by_four)(EntryPtr, const ImageDescriptor*, const float* coords,
                                   std::size_t calls);
  // Four-wide 2D reads: coords holds x[4], y[4] per call. read_2d_by_four reads the
  // same pixels with four calls of a single-pixel 2D read. Both fold lane 0 of every
  // result into the checksum, the same two instructions per call.
  std::uint32_t (*read4_2d)(EntryPtr, const ImageDescriptor*, const float* coords,
                            std::size_t calls);
  std::uint32_t (*read_2d_by_four)(EntryPtr, const ImageDescriptor*, const float* coords,
                                   std::size_t calls);
};

extern const Loops loops_SSE3;
extern const Loops loops_SSE41;
extern const Loops loops_AVX10;

}  // namespace u8b
