// The primitive layer: the same names in every variant. Code above this layer uses no
// intrinsic that only some variants have; where a variant lacks an instruction the
// substitute here gives the same bits.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "unorm8_1rgb/variant.h"

UNORM8_NAMESPACE_BEGIN
namespace simd {

using f32x4 = __m128;
using i32x4 = __m128i;

// --- loads and stores ------------------------------------------------------------
UNORM8_INLINE i32x4 load_i32x4(const void* p) {  // 16-byte aligned
  return _mm_load_si128(static_cast<const __m128i*>(p));
}
UNORM8_INLINE f32x4 load_f32x4(const void* p) {  // 16-byte aligned
  return _mm_load_ps(static_cast<const float*>(p));
}
UNORM8_INLINE std::uint32_t load_u32(std::uintptr_t address) {  // no alignment needed
  std::uint32_t word;
  std::memcpy(&word, reinterpret_cast<const void*>(address), sizeof word);
  return word;
}

// --- bitwise and integer lanes -----------------------------------------------------
UNORM8_INLINE i32x4 splat_i32(std::int32_t v) { return _mm_set1_epi32(v); }
UNORM8_INLINE i32x4 zero_i32() { return _mm_setzero_si128(); }
UNORM8_INLINE i32x4 bit_or(i32x4 a, i32x4 b) { return _mm_or_si128(a, b); }
UNORM8_INLINE i32x4 bit_and(i32x4 a, i32x4 b) { return _mm_and_si128(a, b); }
UNORM8_INLINE i32x4 bit_andnot(i32x4 mask, i32x4 b) { return _mm_andnot_si128(mask, b); }
UNORM8_INLINE i32x4 cmpgt_i32(i32x4 a, i32x4 b) { return _mm_cmpgt_epi32(a, b); }
UNORM8_INLINE i32x4 cmplt_i32(i32x4 a, i32x4 b) { return _mm_cmplt_epi32(a, b); }
UNORM8_INLINE int sign_bits(i32x4 v) { return _mm_movemask_ps(_mm_castsi128_ps(v)); }

// Lane k as a scalar.
template <int k>
UNORM8_INLINE std::int32_t lane(i32x4 v) {
  static_assert(k >= 0 && k < 4);
  if constexpr (k == 0) {
    return _mm_cvtsi128_si32(v);
  } else {
#if UNORM8_HAS_SSE41
    return _mm_extract_epi32(v, k);
#else
    return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(k, k, k, k)));
#endif
  }
}

// Lane-wise mask ? a : b, where every mask lane is all ones or all zeros.
UNORM8_INLINE i32x4 select_i32(i32x4 mask, i32x4 a, i32x4 b) {
#if UNORM8_HAS_SSE41
  return _mm_blendv_epi8(b, a, mask);
#else
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
#endif
}

// Signed 32-bit minimum and maximum (SSE3: compare and select).
UNORM8_INLINE i32x4 min_i32(i32x4 a, i32x4 b) {
#if UNORM8_HAS_SSE41
  return _mm_min_epi32(a, b);
#else
  return select_i32(_mm_cmpgt_epi32(a, b), b, a);
#endif
}
UNORM8_INLINE i32x4 max_i32(i32x4 a, i32x4 b) {
#if UNORM8_HAS_SSE41
  return _mm_max_epi32(a, b);
#else
  return select_i32(_mm_cmpgt_epi32(a, b), a, b);
#endif
}

// The four bytes of a little-endian word, zero-extended into four 32-bit lanes in
// memory order (byte k into lane k).
UNORM8_INLINE i32x4 widen_bytes(std::uint32_t word) {
  const i32x4 v = _mm_cvtsi32_si128(static_cast<int>(word));
#if UNORM8_HAS_SSE41
  return _mm_cvtepu8_epi32(v);
#else
  const i32x4 zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(v, zero), zero);
#endif
}

// Lane k of the result is lane (k + 1) mod 4 of v.
UNORM8_INLINE i32x4 rotate_lanes_down(i32x4 v) {
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 3, 2, 1));
}
UNORM8_INLINE f32x4 rotate_lanes_down(f32x4 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 3, 2, 1));
}

// --- float lanes ---------------------------------------------------------------------
UNORM8_INLINE f32x4 zero_f32() { return _mm_setzero_ps(); }
UNORM8_INLINE f32x4 to_f32(i32x4 v) { return _mm_cvtepi32_ps(v); }  // exact below 2^24
UNORM8_INLINE f32x4 mul(f32x4 a, f32x4 b) { return _mm_mul_ps(a, b); }

}  // namespace simd
UNORM8_NAMESPACE_END
