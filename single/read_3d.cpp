// Entries: __read_3d_{ff,if,uf}_<sampler words>_transposed_unorm8_1rgb_<ISA> for the
// nearest samplers, and __read_3d_ff_<sampler words>_transposed_unorm8_1rgb_<ISA> for
// the linear ones.
#include "dispatch/samplers.h"
#include "single/entries.h"
#include "single/read_3d.h"

// Binds the 3D reads to their sampler lists through two adapters, which turn sampler bits into
// template arguments, so addressing is chosen at compile time. Nearest samplers pass a result kind
// through; linear ones do not.
UNORM8_NAMESPACE_BEGIN
namespace single {

template <SamplerBits S, ResultKind R>
UNORM8_INLINE auto nearest_3d(const ImageDescriptor* d, const ReadSlots& k, float4 coord) {
  return read_3d_nearest<sampling::address_mode_of(S), sampling::normalized_of(S), R>(
      d, k, reinterpret_cast<f32x4>(coord));
}
// Takes no ResultKind: read_3d_linear blends texels and returns float lanes, so this adapter is
// paired with the float-only macro.
template <SamplerBits S>
UNORM8_INLINE f32x4 linear_3d(const ImageDescriptor* d, const ReadSlots& k, float4 coord) {
  return read_3d_linear<sampling::address_mode_of(S), sampling::normalized_of(S)>(
      d, k, reinterpret_cast<f32x4>(coord));
}

#define UNORM8_READ_3D_NEAREST(value, words, unused) \
  UNORM8_READ_RESULT_KINDS(3d, ff, if, uf, words, float4, nearest_3d, value)
#define UNORM8_READ_3D_LINEAR(value, words, unused) \
  UNORM8_READ_FLOAT_RESULT(3d, words, linear_3d, value)

UNORM8_NEAREST_SAMPLERS(UNORM8_READ_3D_NEAREST, unused)
UNORM8_LINEAR_SAMPLERS(UNORM8_READ_3D_LINEAR, unused)

}  // namespace single
UNORM8_NAMESPACE_END
