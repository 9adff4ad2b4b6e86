// Entries: __read4_2d_ff_<sampler words>[_transposed]_unorm8_1rgb_<ISA>, the four-wide
// 2D reads of every valid sampler in both result layouts. Each takes the descriptor and
// four x and four y coordinates (lane k for pixel k; only the low 128 bits of the
// coordinate registers are read) and returns its 16 floats in registers: ymm0-1 under
// AVX, xmm0-3 otherwise.
#include "quad2d/read4_2d.h"

#include "quad2d/linear.h"
#include "quad2d/nearest.h"

UNORM8_NAMESPACE_BEGIN
namespace quad2d {

template <class Layout, SamplerBits S>
UNORM8_INLINE f32x16 read4(const ImageDescriptor* d, float4 x, float4 y) {
  const ReadSlots k(d);
  const f32x4 cx = reinterpret_cast<f32x4>(x), cy = reinterpret_cast<f32x4>(y);
  return sampling::by_filter<S>(
      [&]<AddressMode M, bool N>() UNORM8_LAMBDA_INLINE {
        return read4_nearest<Layout, M, N>(d, k, cx, cy);
      },
      [&]<AddressMode M, bool N>() UNORM8_LAMBDA_INLINE {
        return read4_linear<Layout, M, N>(d, k, cx, cy);
      });
}

#define UNORM8_READ4_2D(value, words, unused)                                       \
  UNORM8_LAYOUT_ENTRIES(PixelQuad, read4_2d_ff_##words, "read4_2d_ff_" #words,      \
                        (const ImageDescriptor* d, float4 x, float4 y), read4, value, \
                        (d, x, y))

UNORM8_FLOAT_SAMPLERS(UNORM8_READ4_2D, unused)

}  // namespace quad2d
UNORM8_NAMESPACE_END
