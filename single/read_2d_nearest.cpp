// Entries: __read_2d_{ff,if,uf}_<sampler words>_transposed_unorm8_1rgb_<ISA> for the
// nearest samplers.
#include "dispatch/samplers.h"
#include "single/entries.h"
#include "single/read_2d_nearest.h"

// Decodes sampler bits at compile time into the address mode and normalization flag of
// read_2d_nearest, then feeds the adapter to the nearest sampler list.
UNORM8_NAMESPACE_BEGIN
namespace single {

template <SamplerBits S, ResultKind R>
UNORM8_INLINE auto nearest_2d(const ImageDescriptor* d, const ReadSlots& k, float4 coord) {
  // A plain 2D image passes its own origin as the plane.
  return read_2d_nearest<sampling::address_mode_of(S), sampling::normalized_of(S), R>(
      d, k, reinterpret_cast<f32x4>(coord), sampling::image_origin(d));
}

#define UNORM8_READ_2D_NEAREST(value, words, unused) \
  UNORM8_READ_RESULT_KINDS(2d, ff, if, uf, words, float4, nearest_2d, value)

UNORM8_NEAREST_SAMPLERS(UNORM8_READ_2D_NEAREST, unused)

}  // namespace single
UNORM8_NAMESPACE_END
