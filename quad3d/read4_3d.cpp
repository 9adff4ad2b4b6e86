// Entries: __read4_3d_ff_<sampler words>[_transposed]_unorm8_1rgb_<ISA>, the four-wide
// 3D reads of every valid sampler in both result layouts. Each takes the descriptor
// and four x, four y and four z coordinates (lane k for pixel k, 128-bit vectors in
// every variant) and returns its 16 floats in registers: ymm0-1 under AVX, xmm0-3
// otherwise.
#include "dispatch/samplers.h"
#include "quad3d/frame.h"
#include "quad3d/trilinear.h"

UNORM8_NAMESPACE_BEGIN
namespace quad3d {

template <class Layout, SamplerBits S>
UNORM8_INLINE f32x16 read4(const ImageDescriptor* d, float4 x, float4 y, float4 z) {
  const ReadSlots k(d);
  const f32x4 cx = reinterpret_cast<f32x4>(x), cy = reinterpret_cast<f32x4>(y),
              cz = reinterpret_cast<f32x4>(z);
  return sampling::by_filter<S>(
      [&]<AddressMode M, bool N>() UNORM8_LAMBDA_INLINE {
        return read4_nearest<Layout, M, N>(d, k, cx, cy, cz);
      },
      [&]<AddressMode M, bool N>() UNORM8_LAMBDA_INLINE {
        return read4_trilinear<Layout, M, N>(d, k, cx, cy, cz);
      });
}

#define UNORM8_READ4_3D(value, words, unused)                                                  \
  UNORM8_LAYOUT_ENTRIES(PixelQuad, read4_3d_ff_##words, "read4_3d_ff_" #words,                 \
                        (const ImageDescriptor* d, float4 x, float4 y, float4 z), read4, value, \
                        (d, x, y, z))

UNORM8_FLOAT_SAMPLERS(UNORM8_READ4_3D, unused)

}  // namespace quad3d
UNORM8_NAMESPACE_END
