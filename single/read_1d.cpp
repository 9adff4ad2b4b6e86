// Entries: __read_1d_ff_{unnormalized,normalized}_linear_clamp_transposed_unorm8_1rgb_<ISA>
// and __read_1d_arr_ff_{unnormalized,normalized}_linear_clamp_transposed_unorm8_1rgb_<ISA>.
// Every other slot of the 1D and 1D-array blocks holds a 2D or 2D-array entry.
#include "single/entries.h"
#include "single/read_1d.h"

// Binds the linear row reads under the border colour to their exported entries: each entry hands
// the descriptor, its read slots and the coordinate to an adapter, which turns the sampler value
// into template arguments.
UNORM8_NAMESPACE_BEGIN
namespace single {

template <SamplerBits S>
UNORM8_INLINE f32x4 linear_1d(const ImageDescriptor* d, const ReadSlots& k, float4 coord) {
  // Only the normalized flag of S reaches the read; the border rule is fixed inside it, whatever
  // address mode S holds.
  return read_1d_linear_border<sampling::normalized_of(S)>(d, k, reinterpret_cast<f32x4>(coord));
}
template <SamplerBits S>
UNORM8_INLINE f32x4 linear_1d_arr(const ImageDescriptor* d, const ReadSlots& k, float4 coord) {
  return read_1d_arr_linear_border<sampling::normalized_of(S)>(d, k,
                                                               reinterpret_cast<f32x4>(coord));
}

// The mode still counts in the entry macro: kClamp makes last_scratch_register give 7, though
// neither 1d nor 1d_arr sets kVolume or kArray.
constexpr SamplerBits kUnnormalizedBorder = make_sampler(kClamp, false, true);
constexpr SamplerBits kNormalizedBorder = make_sampler(kClamp, true, true);

UNORM8_READ_FLOAT_RESULT(1d, unnormalized_linear_clamp, linear_1d, kUnnormalizedBorder)
UNORM8_READ_FLOAT_RESULT(1d, normalized_linear_clamp, linear_1d, kNormalizedBorder)
UNORM8_READ_FLOAT_RESULT(1d_arr, unnormalized_linear_clamp, linear_1d_arr, kUnnormalizedBorder)
UNORM8_READ_FLOAT_RESULT(1d_arr, normalized_linear_clamp, linear_1d_arr, kNormalizedBorder)

}  // namespace single
UNORM8_NAMESPACE_END
