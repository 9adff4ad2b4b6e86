// Entries: __read8_2d_ff_<sampler words>[_transposed]_unorm8_1rgb_<ISA>, the eight-wide
// 2D reads of every valid sampler in both result layouts. Each calls the four-wide read
// of its sampler and layout for lanes 0-3, then for lanes 4-7, and only then stores the
// two results into the caller's 128-byte buffer, the hidden result address, which it
// returns. Under AVX the coordinates arrive in ymm0-1 and the first call passes them on
// as they are (the four-wide reads read only the low halves); the buffer is written
// with four aligned 32-byte stores (eight 16-byte ones otherwise).
#include "quad2d/read4_2d.h"
#include "simd/simd.h"

UNORM8_NAMESPACE_BEGIN
namespace quad2d {

using simd::f32x16;

// PixelOctet: the first call's 16 floats, then the second's.
struct InterleavedOctet {
  UNORM8_INLINE static void store(void* result, f32x16 q0, f32x16 q1) {
    simd::store_groups(reinterpret_cast<std::uintptr_t>(result), q0, q1);
  }
};
// TransposedPixelOctet: for each channel the first call's four values, then the
// second's.
struct TransposedOctet {
  UNORM8_INLINE static void store(void* result, f32x16 q0, f32x16 q1) {
    const f32x16 red_green =
        __builtin_shufflevector(q0, q1, 0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
    const f32x16 blue_alpha = __builtin_shufflevector(q0, q1, 8, 9, 10, 11, 24, 25, 26, 27, 12, 13,
                                                      14, 15, 28, 29, 30, 31);
    simd::store_groups(reinterpret_cast<std::uintptr_t>(result), red_green, blue_alpha);
  }
};

template <class Octet, class Layout>
UNORM8_INLINE Octet read8(Read4Entry read4,
                          const ImageDescriptor* d, float8 x, float8 y) {
  const f32x16 q0 = read4(d, simd::low_half(x), simd::low_half(y));
  const f32x16 q1 = read4(d, simd::high_half(x), simd::high_half(y));
  Octet result;
  Layout::store(&result, q0, q1);
  return result;
}

#define UNORM8_READ8_2D(value, words, unused)                                                    \
  UNORM8_ENTRY(PixelOctet, read8_2d_ff_##words, "read8_2d_ff_" #words,                           \
               (const ImageDescriptor* d, float8 x, float8 y)) {                                 \
    return read8<PixelOctet, InterleavedOctet>(&read4_2d_ff_##words, d, x, y);                   \
  }                                                                                              \
  UNORM8_ENTRY(TransposedPixelOctet, read8_2d_ff_##words##_transposed,                           \
               "read8_2d_ff_" #words "_transposed",                                              \
               (const ImageDescriptor* d, float8 x, float8 y)) {                                 \
    return read8<TransposedPixelOctet, TransposedOctet>(&read4_2d_ff_##words##_transposed, d, x, \
                                                        y);                                      \
  }

UNORM8_FLOAT_SAMPLERS(UNORM8_READ8_2D, unused)

}  // namespace quad2d
UNORM8_NAMESPACE_END
