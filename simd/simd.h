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
UNORM8_INLINE void store_f32x4(float* p, f32x4 v) {  // 16-byte aligned
  _mm_store_ps(p, v);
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
UNORM8_INLINE i32x4 bit_xor(i32x4 a, i32x4 b) { return _mm_xor_si128(a, b); }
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
// Not for float lanes: a float vector would convert to its bits without a word.
template <int k>
std::int32_t lane(__m128 v) = delete;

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

// min(i, m) for i >= 0, or m where i is INT32_MIN or INT32_MIN + 1 (0 <= m < 2^31):
// one unsigned minimum (SSE4.1); SSE3, which has none, clamps to [0, m] by compare
// and select, which gives 0 instead of m for those two values.
UNORM8_INLINE i32x4 min_nonnegative_i32(i32x4 i, i32x4 m) {
#if UNORM8_HAS_SSE41
  return _mm_min_epu32(i, m);
#else
  return max_i32(min_i32(i, m), _mm_setzero_si128());
#endif
}

#if UNORM8_HAS_SSE41
// The body of `a` <op> m, m a 16-byte operand that the instruction reads from memory
// itself (the AVX form writes a register of its own, the SSE form writes `a`).
#if UNORM8_HAS_AVX
#define UNORM8_OP_FROM_MEMORY(op, V, a, m)                  \
  V result_;                                                \
  asm("v" op " %2, %1, %0" : "=x"(result_) : "x"(a), "m"(m)); \
  return result_;
#else
#define UNORM8_OP_FROM_MEMORY(op, V, a, m) \
  asm(op " %1, %0" : "+x"(a) : "m"(m));    \
  return a;
#endif
#endif

// Four int32 lanes left in memory (16 aligned bytes), for the instructions that read
// them from there at each use: a vector used twice is otherwise loaded into a register
// and held until the call retires, which in the single-pixel reads costs more than the
// second load.
struct InMemory {
  const void* address;
};
UNORM8_INLINE i32x4 value(i32x4 v) { return v; }
UNORM8_INLINE i32x4 value(InMemory m) { return load_i32x4(m.address); }
UNORM8_INLINE i32x4 min_nonnegative_i32(i32x4 i, InMemory m) {
#if UNORM8_HAS_SSE41
  UNORM8_OP_FROM_MEMORY("pminud", i32x4, i, *static_cast<const i32x4*>(m.address))
#else
  return min_nonnegative_i32(i, value(m));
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

#if UNORM8_HAS_SSE41
// Operations whose second operand the instruction reads itself from 16 aligned bytes
// at `b`. A vector used more than once is otherwise loaded once into a register and
// held there until the call retires; in the single-pixel reads each register so held
// costs more than the loads at each use.
UNORM8_INLINE f32x4 mul_from(f32x4 a, const void* b) {
  UNORM8_OP_FROM_MEMORY("mulps", f32x4, a, *static_cast<const f32x4*>(b))
}
// Bitwise or, taken by the float-domain instruction: what follows it is mostly the
// conversion to float, which then waits for no bypass (measured: by the integer one, the
// single-pixel nearest read ran 12 % slower under AVX).
UNORM8_INLINE i32x4 or_from(i32x4 a, const void* b) {
  UNORM8_OP_FROM_MEMORY("orps", i32x4, a, *static_cast<const i32x4*>(b))
}
// 255 in lane 0: the pad force of a widened texel.
alignas(16) inline constexpr std::int32_t kPadLane[4] = {0xff, 0, 0, 0};

// The four bytes of a texel as the memory operand of an instruction that reads them
// itself: a type of alignment 1, so that it may name a texel at any address (a pitch
// or data address need not be a multiple of 4).
struct TexelBytes {
  unsigned char bytes[4];
};
static_assert(sizeof(TexelBytes) == 4 && alignof(TexelBytes) == 1);

// The four bytes at `address` (no alignment needed) zero-extended into four 32-bit
// lanes in memory order, the pad as it lies in memory.
UNORM8_INLINE i32x4 load_texel_raw(std::uintptr_t address) {
  i32x4 wide;
  const auto& word = *reinterpret_cast<const TexelBytes*>(address);
#if UNORM8_HAS_AVX
  asm("vpmovzxbd %1, %0" : "=x"(wide) : "m"(word));
#else
  asm("pmovzxbd %1, %0" : "=x"(wide) : "m"(word));
#endif
  return wide;
}
#endif

// The four bytes at `address` (no alignment needed) zero-extended into four 32-bit
// lanes in memory order, lane 0 then set to 255: widen_bytes(load_u32(address) | 0xff)
// with the load folded into the widening (SSE4.1) and the pad forced in the vector.
UNORM8_INLINE i32x4 load_texel_forced(std::uintptr_t address) {
#if UNORM8_HAS_SSE41
  // The widening written out, since the compiler would load the word into a register
  // first and widen it after forcing the pad there.
  return or_from(load_texel_raw(address), kPadLane);
#else
  const i32x4 v = _mm_loadu_si32(reinterpret_cast<const void*>(address));
  const i32x4 zero = _mm_setzero_si128();
  const i32x4 wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(v, zero), zero);
  return _mm_or_si128(wide, _mm_cvtsi32_si128(0xff));
#endif
}

// Lanes 0 and 1 as scalars, taken out together (one move on x86-64).
UNORM8_INLINE void lanes01(i32x4 v, std::int32_t& l0, std::int32_t& l1) {
#if defined(__x86_64__)
  const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(v));
  l0 = static_cast<std::int32_t>(static_cast<std::uint32_t>(both));
  l1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(both >> 32));
#else
  l0 = lane<0>(v);
  l1 = lane<1>(v);
#endif
}

// Lane k of the result is lane (k + 1) mod 4 of v.
UNORM8_INLINE i32x4 rotate_lanes_down(i32x4 v) {
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 3, 2, 1));
}
UNORM8_INLINE f32x4 rotate_lanes_down(f32x4 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 3, 2, 1));
}
// The lanes of v that kImm picks (as for _mm_shuffle_ps(v, v, kImm)), into a register
// of its own: under SSE4.1 by pshufd, which, unlike shufps, does not write its source,
// so that a vector used again after the shuffle, or a result whose paths end in
// different registers, needs no copy (under SSE3 measured slower). Written out: the
// compiler turns the integer shuffle of a float vector back into shufps.
template <int kImm>
UNORM8_INLINE f32x4 shuffle_into(f32x4 v) {
#if UNORM8_HAS_AVX || !UNORM8_HAS_SSE41
  return _mm_shuffle_ps(v, v, kImm);
#else
  f32x4 result;
  asm("pshufd %2, %1, %0" : "=x"(result) : "x"(v), "i"(kImm));
  return result;
#endif
}
UNORM8_INLINE f32x4 rotate_lanes_down_into(f32x4 v) {
  return shuffle_into<_MM_SHUFFLE(0, 3, 2, 1)>(v);
}
// The same, written out under AVX as well, for a path that ends in its own return: the
// compiler otherwise jumps from it to the same rotation and blend at the end of the
// other paths.
UNORM8_INLINE f32x4 rotate_lanes_down_own(f32x4 v) {
#if UNORM8_HAS_AVX
  f32x4 result;
  asm("vpermilps $0x39, %1, %0" : "=x"(result) : "x"(v));
  return result;
#else
  return rotate_lanes_down_into(v);
#endif
}

// --- returning to the host ------------------------------------------------------
// v, returned with xmm1 to xmm`kLast` zeroed under AVX (kLast 5 or 7), unchanged
// otherwise. A host built for AVX may convert an integer with vcvtsi2ss into a register
// it considers free, which merges that register's old upper lanes into the result:
// after an entry whose long chain wrote the register last, each such conversion waits
// for the previous call to finish. Zeroing idioms carry no dependency and execute
// nowhere, so the host's merges start at once; each still takes a slot of the reorder
// window, so an entry zeroes only the registers up to the last one it writes (the
// hygiene test checks that none is left dirty).
template <int kLast>
UNORM8_INLINE f32x4 scratch_zeroed(f32x4 v) {
  static_assert(kLast == 5 || kLast == 7);
#if UNORM8_HAS_AVX
  register f32x4 result asm("xmm0") = v;
#define UNORM8_ZERO_XMM1_5                                                              \
  "vxorps %%xmm1, %%xmm1, %%xmm1\n\tvxorps %%xmm2, %%xmm2, %%xmm2\n\t"                     \
  "vxorps %%xmm3, %%xmm3, %%xmm3\n\tvxorps %%xmm4, %%xmm4, %%xmm4\n\t"                     \
  "vxorps %%xmm5, %%xmm5, %%xmm5"
  if constexpr (kLast == 5) {
    asm volatile(UNORM8_ZERO_XMM1_5 : "+x"(result) : : "xmm1", "xmm2", "xmm3", "xmm4", "xmm5");
  } else {
    asm volatile(UNORM8_ZERO_XMM1_5
                 "\n\tvxorps %%xmm6, %%xmm6, %%xmm6\n\tvxorps %%xmm7, %%xmm7, %%xmm7"
                 : "+x"(result)
                 :
                 : "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
  }
#undef UNORM8_ZERO_XMM1_5
  return result;
#else
  return v;
#endif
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

// Lane 0 of w in lanes 1-3, 0 in lane 0 (SSE4.1: one byte shuffle), or lane 0 of w in
// every lane (SSE3).
#if UNORM8_HAS_SSE41
alignas(16) inline constexpr std::uint32_t kBroadcast0ButLane0[4] = {0x80808080u, 0x03020100u,
                                                                     0x03020100u, 0x03020100u};
#endif
UNORM8_INLINE f32x4 broadcast0_but_lane0(f32x4 w) {
#if UNORM8_HAS_SSE41
  // Written out: the compiler would make it a broadcast and a blend with zero.
  UNORM8_OP_FROM_MEMORY("pshufb", f32x4, w, *reinterpret_cast<const i32x4*>(kBroadcast0ButLane0))
#else
  return _mm_shuffle_ps(w, w, 0);
#endif
}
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

// Lane 0 of a, lanes 1-3 of b.
UNORM8_INLINE f32x4 with_lane0(f32x4 a, f32x4 b) { return _mm_move_ss(b, a); }
// Where each lane is NaN.
UNORM8_INLINE i32x4 is_nan(f32x4 v) { return as_i32(_mm_cmpunord_ps(v, v)); }

// Lane k in every lane.
template <int k>
UNORM8_INLINE f32x4 broadcast(f32x4 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k));
}

#if UNORM8_HAS_AVX
// Lane k of the 16 aligned bytes at p in every lane, by one shuffle that reads them
// itself (written out, as the compiler loads a vector used twice into a register first
// and shuffles it there).
template <int k>
UNORM8_INLINE i32x4 broadcast_i32_from(const void* p) {
  i32x4 r;
  asm("vpshufd %2, %1, %0" : "=x"(r) : "m"(*static_cast<const i32x4*>(p)), "i"(k * 0x55));
  return r;
}
#endif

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

// floor(v) for |v| < 2^31, the operand of every caller known to be bounded so: the
// same bits as floor_f32 there, without the SSE3 form's guard for values beyond int32.
UNORM8_INLINE f32x4 floor_bounded_f32(f32x4 v) {
#if UNORM8_HAS_SSE41
  return _mm_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#else
  const i32x4 k = trunc_i32(v);
  return to_f32(add_i32(k, cmplt_f32(v, to_f32(k))));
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

// rint(v) for |v| < 2^31 (see floor_bounded_f32).
UNORM8_INLINE f32x4 rint_bounded_f32(f32x4 v) {
#if UNORM8_HAS_SSE41
  return _mm_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
#else
  return to_f32(_mm_cvtps_epi32(v));
#endif
}

// rint(v) for every float, NaN and the infinities included, without a rounding
// instruction: where 0 < |v| < limit, v converted to int32 in the current rounding mode
// (nearest even by default) and back, with v's sign (a negative v that rounds to zero
// gives -0.0); every other v (both zeros, NaN, the infinities, |v| >= limit, all whole
// when limit = 2^23) unchanged. Exact for any limit in [2^23, 2^31]. The array layer
// rule of the SSE3 build uses it with the rintLimit slot.
UNORM8_INLINE f32x4 rint_below_limit_f32(f32x4 v, f32x4 limit) {
  const i32x4 sign = bit_and(as_i32(v), splat_i32(INT32_MIN));
  const i32x4 convert =
      bit_andnot(cmpeq_f32(v, zero_f32()), cmplt_f32(abs_f32(v), limit));  // false on NaN
  const f32x4 rounded = as_f32(bit_or(as_i32(to_f32(_mm_cvtps_epi32(v))), sign));
  return select_f32(convert, rounded, v);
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

// --- groups of four pixels (four- and eight-wide reads) -----------------------------
// A group's 16 floats travel as one 64-byte vector: four pixels (R, G, B, A each) or
// four channel planes (four lanes each). Arithmetic on it is lane-wise; the compiler
// splits it into two 256-bit operations under AVX and four 128-bit ones otherwise, and
// a 64-byte vector result comes back in ymm0-1 or xmm0-3.
using f32x16 = float16;
typedef std::int32_t i32x16 __attribute__((vector_size(64)));
using f32x8 = float8;

// 16 bytes at any address.
UNORM8_INLINE i32x4 load_i32x4_unaligned(std::uintptr_t address) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(address));
}
// Four words into lanes 0-3.
UNORM8_INLINE i32x4 from_words(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                               std::uint32_t w3) {
  return _mm_setr_epi32(static_cast<int>(w0), static_cast<int>(w1), static_cast<int>(w2),
                        static_cast<int>(w3));
}

// Lane k in every lane.
template <int k>
UNORM8_INLINE i32x4 broadcast_i32(i32x4 v) {
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(k, k, k, k));
}
// Whether every lane of a compare mask is set.
UNORM8_INLINE bool all_lanes(i32x4 mask) { return sign_bits(mask) == 0xF; }
// Whether every bit of v is 0 (SSE4.1: one test; SSE3: compare and mask).
UNORM8_INLINE bool all_zero(i32x4 v) {
#if UNORM8_HAS_SSE41
  return _mm_testz_si128(v, v) != 0;
#else
  return sign_bits(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xF;
#endif
}

template <int bits>
UNORM8_INLINE i32x4 shift_right_u32(i32x4 v) {  // logical
  return _mm_srli_epi32(v, bits);
}

// Words 0, 2, 4, 6 and 1, 3, 5, 7 of the eight words lo (0-3) and hi (4-7).
UNORM8_INLINE i32x4 even_words(i32x4 lo, i32x4 hi) {
  return as_i32(_mm_shuffle_ps(as_f32(lo), as_f32(hi), _MM_SHUFFLE(2, 0, 2, 0)));
}
UNORM8_INLINE i32x4 odd_words(i32x4 lo, i32x4 hi) {
  return as_i32(_mm_shuffle_ps(as_f32(lo), as_f32(hi), _MM_SHUFFLE(3, 1, 3, 1)));
}

#if UNORM8_HAS_SSE41
// Byte k of the result is byte selector[k] of v, or 0 where the selector's top bit is
// set (SSSE3 and later only).
UNORM8_INLINE i32x4 byte_shuffle(i32x4 v, i32x4 selector) { return _mm_shuffle_epi8(v, selector); }
// The same with the 16-byte selector read from `selector` by the shuffle itself, at each
// use: the compiler would load it once into a register and hold it (or spill it).
UNORM8_INLINE i32x4 byte_shuffle_from(i32x4 v, const void* selector) {
  UNORM8_OP_FROM_MEMORY("pshufb", i32x4, v, *static_cast<const i32x4*>(selector))
}
#endif

// The four pixels of four texel words (pad, R, G, B in bytes 0-3 of each word) as
// four vectors of 32-bit lanes (R, G, B, pad): one byte shuffle per pixel, or (SSE3)
// each word rotated by one byte and interleaved with zeros.
#if UNORM8_HAS_SSE41
// Selector of pixel k: bytes 4k + 1, 4k + 2, 4k + 3 and 4k into the low bytes of lanes
// 0-3, zeros above.
UNORM8_INLINE i32x4 pixel_selector(int k) {
  const std::int32_t z = static_cast<std::int32_t>(0x80808000u);
  return _mm_setr_epi32(z | (4 * k + 1), z | (4 * k + 2), z | (4 * k + 3), z | (4 * k));
}
#endif
UNORM8_INLINE void pixel_channels(i32x4 words, i32x4& p0, i32x4& p1, i32x4& p2, i32x4& p3) {
#if UNORM8_HAS_SSE41
  p0 = _mm_shuffle_epi8(words, pixel_selector(0));
  p1 = _mm_shuffle_epi8(words, pixel_selector(1));
  p2 = _mm_shuffle_epi8(words, pixel_selector(2));
  p3 = _mm_shuffle_epi8(words, pixel_selector(3));
#else
  const i32x4 rotated = _mm_or_si128(_mm_srli_epi32(words, 8), _mm_slli_epi32(words, 24));
  const i32x4 zero = _mm_setzero_si128();
  const i32x4 low = _mm_unpacklo_epi8(rotated, zero), high = _mm_unpackhi_epi8(rotated, zero);
  p0 = _mm_unpacklo_epi16(low, zero);
  p1 = _mm_unpackhi_epi16(low, zero);
  p2 = _mm_unpacklo_epi16(high, zero);
  p3 = _mm_unpackhi_epi16(high, zero);
#endif
}

#if UNORM8_HAS_SSE41
// The pixel of the texel word in lane 0 of `word` as lanes (R, G, B, pad).
UNORM8_INLINE i32x4 pixel_of_word(i32x4 word) { return _mm_shuffle_epi8(word, pixel_selector(0)); }
#endif
// The four bytes at `address` (no alignment needed) in lane 0, zeros above.
UNORM8_INLINE i32x4 load_word(std::uintptr_t address) {
  return _mm_loadu_si32(reinterpret_cast<const void*>(address));
}
// Lane 3 of v in lane 0, zeros above.
UNORM8_INLINE i32x4 lane3_to_lane0(i32x4 v) { return _mm_srli_si128(v, 12); }

// Four 4-lane vectors as one group, a in lanes 0-3 ... d in lanes 12-15.
UNORM8_INLINE i32x16 join(i32x4 a, i32x4 b, i32x4 c, i32x4 d) {
  typedef std::int32_t v4 __attribute__((vector_size(16)));
  typedef std::int32_t v8 __attribute__((vector_size(32)));
  const v8 ab = __builtin_shufflevector(reinterpret_cast<v4>(a), reinterpret_cast<v4>(b), 0, 1,
                                        2, 3, 4, 5, 6, 7);
  const v8 cd = __builtin_shufflevector(reinterpret_cast<v4>(c), reinterpret_cast<v4>(d), 0, 1,
                                        2, 3, 4, 5, 6, 7);
  return __builtin_shufflevector(ab, cd, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
UNORM8_INLINE f32x16 join(f32x4 a, f32x4 b, f32x4 c, f32x4 d) {
  const f32x8 ab = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
  const f32x8 cd = __builtin_shufflevector(c, d, 0, 1, 2, 3, 4, 5, 6, 7);
  return __builtin_shufflevector(ab, cd, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
// Exact below 2^24.
UNORM8_INLINE f32x16 to_f32(i32x16 v) { return __builtin_convertvector(v, f32x16); }

#if !UNORM8_HAS_AVX
// Lane k of v in every lane, by pshufd (written out: the compiler would turn it into a
// copy and a float shuffle).
template <int k>
UNORM8_INLINE f32x4 lane_everywhere(f32x4 v) {
  f32x4 r;
  asm("pshufd %2, %1, %0" : "=x"(r) : "x"(v), "i"(k * 0x55));
  return r;
}
#endif

// (v, v, v, v) and (v0 x4, v1 x4, v2 x4, v3 x4).
UNORM8_INLINE f32x16 repeat4(f32x4 v) {
  return __builtin_shufflevector(v, v, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3);
}
UNORM8_INLINE f32x16 spread4(f32x4 v) {
#if UNORM8_HAS_AVX
  // (v, v) once, then one in-lane permute per half: three operations instead of six.
  __m256 both = _mm256_insertf128_ps(_mm256_castps128_ps256(v), v, 1);
  asm("" : "+x"(both));  // else the compiler turns the two permutes back into six shuffles
  const f32x8 lo = _mm256_permutevar_ps(both, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
  const f32x8 hi = _mm256_permutevar_ps(both, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
  return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#else
  // One integer shuffle per lane, which writes a register of its own: the compiler's
  // float shuffles would copy v before each of them.
  return join(lane_everywhere<0>(v), lane_everywhere<1>(v), lane_everywhere<2>(v),
              lane_everywhere<3>(v));
#endif
}
// Lanes 0-11 of q, then v.
UNORM8_INLINE f32x16 with_last4(f32x16 q, f32x4 v) {
  const f32x16 w = repeat4(v);
  return __builtin_shufflevector(q, w, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 28, 29, 30, 31);
}

// The 128 bytes at `address` from the groups a (bytes 0-63) and b (64-127), with
// aligned stores of the widest vector: 32 bytes under AVX (32-byte aligned address),
// 16 bytes otherwise (16-byte aligned).
UNORM8_INLINE void store_groups(std::uintptr_t address, f32x16 a, f32x16 b) {
#if UNORM8_HAS_AVX
  float* p = reinterpret_cast<float*>(address);
  _mm256_store_ps(p, __builtin_shufflevector(a, a, 0, 1, 2, 3, 4, 5, 6, 7));
  _mm256_store_ps(p + 8, __builtin_shufflevector(a, a, 8, 9, 10, 11, 12, 13, 14, 15));
  _mm256_store_ps(p + 16, __builtin_shufflevector(b, b, 0, 1, 2, 3, 4, 5, 6, 7));
  _mm256_store_ps(p + 24, __builtin_shufflevector(b, b, 8, 9, 10, 11, 12, 13, 14, 15));
#else
  float* p = reinterpret_cast<float*>(address);
  _mm_store_ps(p, __builtin_shufflevector(a, a, 0, 1, 2, 3));
  _mm_store_ps(p + 4, __builtin_shufflevector(a, a, 4, 5, 6, 7));
  _mm_store_ps(p + 8, __builtin_shufflevector(a, a, 8, 9, 10, 11));
  _mm_store_ps(p + 12, __builtin_shufflevector(a, a, 12, 13, 14, 15));
  _mm_store_ps(p + 16, __builtin_shufflevector(b, b, 0, 1, 2, 3));
  _mm_store_ps(p + 20, __builtin_shufflevector(b, b, 4, 5, 6, 7));
  _mm_store_ps(p + 24, __builtin_shufflevector(b, b, 8, 9, 10, 11));
  _mm_store_ps(p + 28, __builtin_shufflevector(b, b, 12, 13, 14, 15));
#endif
}

// --- four-wide 3D reads: texel offsets, two lanes at a time ----------------------
// The byte offsets of four lanes as two vectors of two 64-bit lanes: lanes 0-1 in
// `lo`, lanes 2-3 in `hi`. Sums wrap modulo 2^64; the 32-bit build uses the low 32 bits
// of each lane, so its offsets wrap modulo 2^32.
struct LaneOffsets {
  i32x4 lo, hi;
};
UNORM8_INLINE LaneOffsets operator+(LaneOffsets a, LaneOffsets b) {
  return {_mm_add_epi64(a.lo, b.lo), _mm_add_epi64(a.hi, b.hi)};
}

// index * pitch with both taken as unsigned 32-bit numbers, each a full 64-bit
// product; `pitch` holds the same 32-bit value in every lane.
UNORM8_INLINE LaneOffsets mul_offsets_u32(i32x4 index, i32x4 pitch) {
  return {_mm_mul_epu32(_mm_unpacklo_epi32(index, index), pitch),
          _mm_mul_epu32(_mm_unpackhi_epi32(index, index), pitch)};
}

// The same offset in the four lanes.
UNORM8_INLINE LaneOffsets splat_offset(std::uintptr_t offset) {
  const i32x4 v = _mm_set1_epi64x(static_cast<long long>(offset));
  return {v, v};
}

// 4 * index with the index sign-extended to 64 bits.
UNORM8_INLINE LaneOffsets column_offsets_i32(i32x4 index) {
#if UNORM8_HAS_SSE41
  const i32x4 lo = _mm_cvtepi32_epi64(index);
  const i32x4 hi = _mm_cvtepi32_epi64(_mm_unpackhi_epi64(index, index));
#else
  const i32x4 sign = _mm_srai_epi32(index, 31);
  const i32x4 lo = _mm_unpacklo_epi32(index, sign);
  const i32x4 hi = _mm_unpackhi_epi32(index, sign);
#endif
  return {_mm_slli_epi64(lo, 2), _mm_slli_epi64(hi, 2)};
}

// The four offsets into out[0..3], lane k in out[k].
UNORM8_INLINE void store_offsets(LaneOffsets o, std::uint64_t* out) {  // 16-byte aligned
  _mm_store_si128(reinterpret_cast<__m128i*>(out), o.lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(out + 2), o.hi);
}

// Makes the compiler keep `object` in memory as stored, and read it from there
// afterwards, instead of carrying its values in registers: for offsets that are used
// one lane at a time, scalar loads cost less than moving lanes out of vectors. No
// instruction is emitted.
template <class T>
UNORM8_INLINE void keep_in_memory(T& object) {
  asm volatile("" : "+m"(object));
}

// v as it is, a value the compiler cannot see through: for a value rebuilt from
// another (x from x + y, say) on a path of its own, so that the compiler does not
// fold it back into the original and keep that live beside the other. No instruction
// is emitted.
UNORM8_INLINE i32x4 opaque(i32x4 v) {
  asm("" : "+x"(v));
  return v;
}

// The offset of lane k as an address-sized integer.
template <int k>
UNORM8_INLINE std::uintptr_t offset_lane(LaneOffsets o) {
  static_assert(k >= 0 && k < 4);
  const i32x4 v = k < 2 ? o.lo : o.hi;
#if defined(__x86_64__)
  if constexpr ((k & 1) == 0) {
    return static_cast<std::uintptr_t>(_mm_cvtsi128_si64(v));
  } else {
#if UNORM8_HAS_SSE41
    return static_cast<std::uintptr_t>(_mm_extract_epi64(v, 1));
#else
    return static_cast<std::uintptr_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
#endif
  }
#else
  if constexpr ((k & 1) == 0) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
  } else {
#if UNORM8_HAS_SSE41
    return static_cast<std::uint32_t>(_mm_extract_epi32(v, 2));
#else
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)));
#endif
  }
#endif
}

}  // namespace simd
UNORM8_NAMESPACE_END
