// Typed calls of table slots. One caller unit per variant is compiled with that
// variant's instruction-set flags, so each entry is called exactly as a host built for
// the variant calls it. The units exchange arguments and results through memory only,
// so the tests themselves need no particular flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unorm8_1rgb.h>

namespace u8t {

using unorm8_1rgb::EntryPtr;
using unorm8_1rgb::ImageDescriptor;

// Four result lanes as raw bits (float or integer results alike).
struct Lanes4 {
  std::uint32_t bits[4];
};
// The 16 floats of a four-wide read as raw bits, in the entry's layout.
struct Lanes16 {
  std::uint32_t bits[16];
};

struct Callers {
  // Integer-coordinate reads; coord holds x, y (2D) or x, y, z/layer (3D, array) and
  // the remaining lanes are passed as they are.
  Lanes4 (*read_fi_2d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_ii_2d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_ui_2d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_fi_3d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_ii_3d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_ui_3d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);

  // Float-coordinate single-pixel reads of every image kind: float results, and int
  // results (the uint-result slots hold the same functions).
  Lanes4 (*read_ff)(EntryPtr, const ImageDescriptor*, const float coord[4]);
  Lanes4 (*read_if)(EntryPtr, const ImageDescriptor*, const float coord[4]);

  // Single-pixel writes: colour (float or int32 lanes), then the coordinate (x, y) or
  // (x, y, z, w). uint colours go through write_*_i as their bits.
  void (*write_2d_f)(EntryPtr, const ImageDescriptor*, const float colour[4],
                     const std::int32_t coord[4]);
  void (*write_3d_f)(EntryPtr, const ImageDescriptor*, const float colour[4],
                     const std::int32_t coord[4]);
  void (*write_2d_i)(EntryPtr, const ImageDescriptor*, const std::int32_t colour[4],
                     const std::int32_t coord[4]);
  void (*write_3d_i)(EntryPtr, const ImageDescriptor*, const std::int32_t colour[4],
                     const std::int32_t coord[4]);
  void (*convert_pixel)(EntryPtr, const float* colour, void* pixel, const void* write_constants);

  // Row writes. write4: four float4 colours (pixel-interleaved) or the R, G, B, A
  // vectors (transposed), 16 floats in argument order. write8: four 8-float vectors,
  // 32 floats in argument order.
  void (*write4)(EntryPtr, const ImageDescriptor*, const float vectors[16],
                 const std::int32_t coord[4]);
  void (*write8)(EntryPtr, const ImageDescriptor*, const float vectors[32],
                 const std::int32_t coord[4]);
  std::int32_t (*write_array)(EntryPtr, const ImageDescriptor*, std::int64_t x, std::int64_t y,
                              std::uint64_t count, const float* colours);
  std::int32_t (*write_array_t)(EntryPtr, const ImageDescriptor*, std::int64_t x, std::int64_t y,
                                std::uint64_t count, const float* red, const float* green,
                                const float* blue);
  std::int32_t (*write8_array_t)(EntryPtr);

  // Four-wide 2D reads: lane k of x and y for pixel k; the 16 result floats.
  Lanes16 (*read4_2d)(EntryPtr, const ImageDescriptor*, const float x[4], const float y[4]);
  // The same call made in assembly, so that the registers themselves are checked: the
  // descriptor as the first integer argument, x and y in the first two vector
  // registers (under AVX whole ymm registers, x[4..7] and y[4..7] in their upper
  // halves; otherwise xmm, x[0..3] and y[0..3]), the result read from ymm0 and ymm1
  // (AVX) or xmm0 to xmm3, in that order.
  Lanes16 (*read4_2d_registers)(EntryPtr, const ImageDescriptor*, const float x[8],
                                const float y[8]);

  // Four-wide 3D reads: lane k of x, y and z for pixel k; the 16 result floats.
  Lanes16 (*read4_3d)(EntryPtr, const ImageDescriptor*, const float x[4], const float y[4],
                      const float z[4]);

  // Eight-wide 2D reads into `result`, a buffer of the caller's choosing: the returned
  // PixelOctet (read8_2d) or TransposedPixelOctet (read8_2d_t) is constructed there, so
  // `result` is the call's hidden result address.
  void (*read8_2d)(EntryPtr, const ImageDescriptor*, const float x[8], const float y[8],
                   void* result);
  void (*read8_2d_t)(EntryPtr, const ImageDescriptor*, const float x[8], const float y[8],
                     void* result);
  // 64-bit build: the same call through a function type that takes the result address
  // as its first argument and returns a pointer (the same convention), so that the
  // address the entry returns can be seen; it is returned. 32-bit build: null (there
  // the callee removes the hidden address from the stack, unlike a plain argument).
  void* (*read8_2d_returned)(EntryPtr, const ImageDescriptor*, const float x[8],
                             const float y[8], void* result);

  // read4_3d made in assembly: the descriptor as the first integer argument (on the
  // stack in the 32-bit build), x, y and z in the first three vector registers (under
  // AVX whole ymm registers, lanes 4-7 of x, y and z in their upper halves; otherwise
  // xmm, lanes 0-3), the result read from ymm0 and ymm1 (AVX) or xmm0 to xmm3, in
  // that order.
  Lanes16 (*read4_3d_registers)(EntryPtr, const ImageDescriptor*, const float x[8],
                                const float y[8], const float z[8]);

  // Span reads through the header's function types (count pointer-sized): origin and
  // step as four lanes each; the output arrays as the entry takes them.
  std::int32_t (*read_array)(EntryPtr, const ImageDescriptor*, std::int32_t start_index,
                             std::size_t count, const float origin[4], const float step[4],
                             float* colours);
  std::int32_t (*read_array_t)(EntryPtr, const ImageDescriptor*, std::int32_t start_index,
                               std::size_t count, const float origin[4], const float step[4],
                               float* red, float* green, float* blue, float* alpha);
};

extern const Callers callers_SSE3;
extern const Callers callers_SSE41;
extern const Callers callers_AVX10;

}  // namespace u8t
