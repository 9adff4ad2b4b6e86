// The entries of one single-pixel read in its result kinds: float and int results, and
// the uint-result entry, which is the int-result function under its own name (every
// value read is 0..255, so the int32 lanes are the uint32 ones):
//   __read_<image>_<f>_<words>_transposed_unorm8_1rgb_<ISA>   float4
//   __read_<image>_<i>_<words>_transposed_unorm8_1rgb_<ISA>   int4
//   __read_<image>_<u>_<words>_transposed_unorm8_1rgb_<ISA>   alias of the int entry
// `read` names a function template <SamplerBits, ResultKind> taking the descriptor, the
// read slots and the coordinate, instantiated at `value`.
#pragma once

#include "sampling/texel.h"

#define UNORM8_READ_RESULT_KINDS(image, f, i, u, words, coord_t, read, value)                   \
  UNORM8_ENTRY(float4, read_##image##_##f##_##words, "read_" #image "_" #f "_" #words "_transposed", \
               (const ImageDescriptor* d, coord_t coord)) {                                    \
    return reinterpret_cast<float4>(                                                           \
        read<value, sampling::ResultKind::kFloat>(d, sampling::ReadSlots(d), coord));          \
  }                                                                                            \
  UNORM8_ENTRY(int4, read_##image##_##i##_##words, "read_" #image "_" #i "_" #words "_transposed", \
               (const ImageDescriptor* d, coord_t coord)) {                                    \
    return reinterpret_cast<int4>(                                                             \
        read<value, sampling::ResultKind::kInt>(d, sampling::ReadSlots(d), coord));            \
  }                                                                                            \
  UNORM8_ENTRY_ALIAS(int4, read_##image##_##u##_##words,                                       \
                     "read_" #image "_" #u "_" #words "_transposed",                           \
                     (const ImageDescriptor* d, coord_t coord),                                \
                     "read_" #image "_" #i "_" #words "_transposed");

// The float-result entry of a linear read: `read` a function template <SamplerBits>
// taking the descriptor, the read slots and the coordinate. The scratch registers are
// zeroed on return (simd::scratch_zeroed): a host calling these long entries in a loop
// would otherwise wait for each call's end before its next coordinate conversion.
#define UNORM8_READ_FLOAT_RESULT(image, words, read, value)                                \
  UNORM8_ENTRY(float4, read_##image##_ff_##words, "read_" #image "_ff_" #words "_transposed", \
               (const ImageDescriptor* d, float4 coord)) {                                 \
    constexpr bool kVolume = sizeof(#image) == sizeof("3d") && #image[0] == '3';           \
    constexpr bool kArray = sizeof(#image) == sizeof("2d_arr") && #image[0] == '2';        \
    return reinterpret_cast<float4>(                                                       \
        simd::scratch_zeroed<single::last_scratch_register(kVolume, kArray, value)>(       \
            read<value>(d, sampling::ReadSlots(d), coord)));                               \
  }

UNORM8_NAMESPACE_BEGIN
namespace single {
// The last vector register a linear read writes, as the compiler allocates them: the 3D
// reads, the repeat and border-colour reads (whose wrap and border paths hold more) and
// the 2D-array clamp-to-edge reads (the layer's size held beside the early usual case)
// up to xmm7, the others up to xmm5. Each register zeroed that the read never writes
// costs a slot of the reorder window; one written and not zeroed fails the hygiene test.
constexpr int last_scratch_register(bool volume, bool array, SamplerBits sampler) {
  const int mode = sampler & kAddressModeMask;
  return volume || mode == kClampRepeat || mode == kClamp || (array && mode == kClampEdge) ? 7
                                                                                           : 5;
}
}  // namespace single
UNORM8_NAMESPACE_END
