// Entries: __read_2d_arr_{ff,if,uf}_<sampler words>_transposed_unorm8_1rgb_<ISA> for the
// nearest samplers, and __read_2d_arr_ff_<sampler words>_transposed_unorm8_1rgb_<ISA>
// for the linear ones.
#include "dispatch/samplers.h"
#include "single/entries.h"
#include "single/read_2d_arr.h"

// Instantiates the 2D-array reads once per listed sampler, through adapters that split the sampler
// value into address mode and coordinate form for the read templates.
UNORM8_NAMESPACE_BEGIN
namespace single {

// The return type is deduced because it may differ with R; the entry casts it to float4 or int4.
template <SamplerBits S, ResultKind R>
UNORM8_INLINE auto nearest_2d_arr(const ImageDescriptor* d, const ReadSlots& k, float4 coord) {
  return read_2d_arr_nearest<sampling::address_mode_of(S), sampling::normalized_of(S), R>(
      d, k, reinterpret_cast<f32x4>(coord));
}
template <SamplerBits S>
UNORM8_INLINE f32x4 linear_2d_arr(const ImageDescriptor* d, const ReadSlots& k, float4 coord) {
  return read_2d_arr_linear<sampling::address_mode_of(S), sampling::normalized_of(S)>(
      d, k, reinterpret_cast<f32x4>(coord));
}

#define UNORM8_READ_2D_ARR_NEAREST(value, words, unused) \
  UNORM8_READ_RESULT_KINDS(2d_arr, ff, if, uf, words, float4, nearest_2d_arr, value)
// The name 2d_arr sets kArray, so clamp-to-edge entries zero scratch registers up to xmm7, where
// the plain 2d ones stop at xmm5.
#define UNORM8_READ_2D_ARR_LINEAR(value, words, unused) \
  UNORM8_READ_FLOAT_RESULT(2d_arr, words, linear_2d_arr, value)

UNORM8_NEAREST_SAMPLERS(UNORM8_READ_2D_ARR_NEAREST, unused)
UNORM8_LINEAR_SAMPLERS(UNORM8_READ_2D_ARR_LINEAR, unused)

}  // namespace single
UNORM8_NAMESPACE_END
