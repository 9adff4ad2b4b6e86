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

// --- rounding and float-to-index conversions ---------------------------------------
// Float arithmetic and comparisons, one rounding per operation (never fused). Compares
// give all-ones or all-zeros lanes; every one but cmpneq is ordered (false on NaN).
UNORM8_INLINE f32x4 splat_f32(float v) { return _mm_set1_ps(v); }
UNORM8_INLINE f32x4 add(f32x4 a, f32x4 b) { return _mm_add_ps(a, b); }
UNORM8_INLINE f32x4 sub(f32x4 a, f32x4 b) { return _mm_sub_ps(a, b); }
UNORM8_INLINE i32x4 add_i32(i32x4 a, i32x4 b) { return _mm_add_epi32(a, b); }
UNORM8_INLINE i32x4 sub_i32(i32x4 a, i32x4 b) { return _mm_sub_epi32(a, b); }
UNORM8_INLINE i32x4 cmpeq_i32(i32x4 a, i32x4 b) { return _mm_cmpeq_epi32(a, b); }
UNORM8_INLINE i32x4 as_i32(f32x4 v) { return _mm_castps_si128(v); }
UNORM8_INLINE f32x4 as_f32(i32x4 v) { return _mm_castsi128_ps(v); }
UNORM8_INLINE i32x4 cmplt_f32(f32x4 a, f32x4 b) { return as_i32(_mm_cmplt_ps(a, b)); }
UNORM8_INLINE i32x4 cmple_f32(f32x4 a, f32x4 b) { return as_i32(_mm_cmple_ps(a, b)); }
UNORM8_INLINE i32x4 cmpeq_f32(f32x4 a, f32x4 b) { return as_i32(_mm_cmpeq_ps(a, b)); }
UNORM8_INLINE i32x4 cmpneq_f32(f32x4 a, f32x4 b) {  // true on NaN
  return as_i32(_mm_cmpneq_ps(a, b));
}
UNORM8_INLINE f32x4 select_f32(i32x4 mask, f32x4 a, f32x4 b) {
  return as_f32(select_i32(mask, as_i32(a), as_i32(b)));
}

// min(a, b) = a where a < b, else b; max(a, b) = a where a > b, else b. The operand
// order matters: a NaN in `a` gives `b`.
UNORM8_INLINE f32x4 min_f32(f32x4 a, f32x4 b) { return _mm_min_ps(a, b); }
UNORM8_INLINE f32x4 max_f32(f32x4 a, f32x4 b) { return _mm_max_ps(a, b); }
// |v|: the sign bit cleared, so |-0.0| = +0.0.
UNORM8_INLINE f32x4 abs_f32(f32x4 v) { return as_f32(bit_and(as_i32(v), splat_i32(0x7fffffff))); }

// Lane k in every lane.
template <int k>
UNORM8_INLINE f32x4 broadcast(f32x4 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k));
}

// Toward zero to int32; NaN, the infinities and values outside [-2^31, 2^31) give
// INT32_MIN (the conversion's masked response).
UNORM8_INLINE i32x4 trunc_i32(f32x4 v) { return _mm_cvttps_epi32(v); }

#if !UNORM8_HAS_SSE41
// Lanes holding a finite value of magnitude 2^31 or more: already whole, and beyond
// what the integer conversions can carry. In the magnitude bits that is
// [0x4f000000, 0x7f800000); adding 0x31000000 moves exactly that range to the bottom
// of the signed range, below 0xb0800000, so one signed compare finds it.
UNORM8_INLINE i32x4 finite_beyond_i32(f32x4 v) {
  const i32x4 magnitude = bit_and(as_i32(v), splat_i32(0x7fffffff));
  return cmpgt_i32(splat_i32(static_cast<std::int32_t>(0xb0800000u)),
                   add_i32(magnitude, splat_i32(0x31000000)));
}
#endif

// floor(v): the largest whole float not above v. SSE4.1: the rounding instruction.
// SSE3: k = trunc(v), lowered by one where v < float(k); exact for every finite v (a
// finite v beyond the int32 range is returned as it is). NaN and the infinities
// differ between the two: the rounding instruction returns them unchanged, the SSE3
// form gives float(INT32_MIN) for NaN and +inf and 2^31 for -inf (k - 1 wraps).
UNORM8_INLINE f32x4 floor_f32(f32x4 v) {
#if UNORM8_HAS_SSE41
  return _mm_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#else
  const i32x4 k = trunc_i32(v);
  const f32x4 floored = to_f32(add_i32(k, cmplt_f32(v, to_f32(k))));
  return select_f32(finite_beyond_i32(v), v, floored);
#endif
}

// rint(v): the whole float nearest to v, ties to even. SSE4.1: the rounding
// instruction. SSE3: v converted to int32 in the current rounding mode (nearest even by
// default) and back; exact for every finite v, a finite v beyond the int32 range
// returned as it is, NaN and the infinities giving float(INT32_MIN).
UNORM8_INLINE f32x4 rint_f32(f32x4 v) {
#if UNORM8_HAS_SSE41
  return _mm_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
#else
  return select_f32(finite_beyond_i32(v), v, to_f32(_mm_cvtps_epi32(v)));
#endif
}

// Two neighbouring pixels: the 8 bytes at `address` (no alignment needed) in the low
// half, zeros above.
UNORM8_INLINE i32x4 load_pixel_pair(std::uintptr_t address) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(address));
}
// Bytes 0-3 and 4-7 of v zero-extended into the four 32-bit lanes of `first` and
// `second`, by interleaving with zero.
UNORM8_INLINE void widen_pixel_pair(i32x4 v, i32x4& first, i32x4& second) {
  const i32x4 zero = _mm_setzero_si128();
  const i32x4 halves = _mm_unpacklo_epi8(v, zero);
  first = _mm_unpacklo_epi16(halves, zero);
  second = _mm_unpackhi_epi16(halves, zero);
}

// --- conversions towards pixels ----------------------------------------------------
UNORM8_INLINE f32x4 load_f32x4_unaligned(const void* p) {
  return _mm_loadu_ps(static_cast<const float*>(p));
}
UNORM8_INLINE void store_u32(std::uintptr_t address, std::uint32_t word) {  // any alignment
  std::memcpy(reinterpret_cast<void*>(address), &word, sizeof word);
}
UNORM8_INLINE void store_i32x4(std::uintptr_t address, i32x4 v) {  // 16-byte aligned
  _mm_store_si128(reinterpret_cast<__m128i*>(address), v);
}
UNORM8_INLINE void store_i32x4_unaligned(std::uintptr_t address, i32x4 v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(address), v);
}

// Lanes 0-3 and 4-7 of an 8-float vector.
UNORM8_INLINE f32x4 low_half(float8 v) { return __builtin_shufflevector(v, v, 0, 1, 2, 3); }
UNORM8_INLINE f32x4 high_half(float8 v) { return __builtin_shufflevector(v, v, 4, 5, 6, 7); }

// To int32 in the current rounding mode; NaN and values outside int32 give INT32_MIN.
UNORM8_INLINE i32x4 to_i32_current_rounding(f32x4 v) { return _mm_cvtps_epi32(v); }

template <int bits>
UNORM8_INLINE i32x4 shift_left_i32(i32x4 v) {
  return _mm_slli_epi32(v, bits);
}

// Each lane saturated to 0..255 (32 -> 16 bits signed, 16 -> 8 bits unsigned), lane k
// into byte k of the result word.
UNORM8_INLINE std::uint32_t saturate_to_bytes(i32x4 v) {
  const i32x4 words = _mm_packs_epi32(v, v);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
// The same for four vectors at once: word k of the result holds the bytes of vk.
UNORM8_INLINE i32x4 saturate_to_bytes(i32x4 v0, i32x4 v1, i32x4 v2, i32x4 v3) {
  return _mm_packus_epi16(_mm_packs_epi32(v0, v1), _mm_packs_epi32(v2, v3));
}

}  // namespace simd
UNORM8_NAMESPACE_END
