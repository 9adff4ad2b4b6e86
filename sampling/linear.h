// The linear rules: per lane (one axis per lane), the two taps and the weight of every
// address mode, and the blend with its two forms.
#pragma once

#include "sampling/coords.h"
#include "sampling/texel.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

struct LinearTaps {
  i32x4 i0;  // first tap of each axis
  i32x4 i1;  // second tap: equal to i0 when the axis has a single tap
  f32x4 w;   // weight of the second tap
  // The first tap before its upper clamp: under clamp_edge and clamp_mirrored_repeat the
  // truncated tap, which equals i0 wherever i1 - first_unclamped is 1 (the usual pair
  // i, i + 1 with i below M) and may lie above M or be INT32_MIN elsewhere; i0 under the
  // other modes. A read that has tested i1 - first_unclamped for 1 can address from it,
  // with the clamp off the path to its loads.
  i32x4 first_unclamped;
  // The second tap before its upper clamp: under clamp_edge and clamp_mirrored_repeat
  // first_unclamped plus 1 where the truncated tap lies below u, else first_unclamped
  // (so i1 wherever it is at most M); i1 under the other modes.
  i32x4 second_unclamped;
};

// Tap handling of clamp_edge and the like: i clamped to [0, M].
UNORM8_INLINE i32x4 clamp_tap(i32x4 i, i32x4 max_index) {
  return simd::max_i32(simd::min_i32(i, max_index), simd::zero_i32());
}
// Tap handling of clamp_repeat: P = M + 1 added below 0, subtracted above M (both
// tests on the unwrapped tap).
UNORM8_INLINE i32x4 wrap_tap(i32x4 i, i32x4 max_index) {
  const i32x4 period = simd::add_i32(max_index, simd::splat_i32(1));
  const i32x4 up = simd::bit_and(simd::cmplt_i32(i, simd::zero_i32()), period);
  const i32x4 down = simd::bit_and(simd::cmpgt_i32(i, max_index), period);
  return simd::sub_i32(simd::add_i32(i, up), down);
}

// Per axis: n in texel space (per mode), u = n - 0.5, F = floor(u), w = u - F, i0 = F,
// i1 = i0 + 1 where F != u (also where u is NaN), then the mode's tap handling:
// - clamp_none, clamp_edge, clamp_mirrored_repeat: both taps clamped to [0, M]. Where
//   the modes' own limits hold, the first tap is never above M nor the second below 0,
//   so this is the usual first-tap-up, second-tap-down clamp; the two other bounds keep
//   every read inside the image for clamp_none coordinates outside [0.5, S - 0.5]
//   (the edge texel alone; no integer index, as for NaN, gives texel 0) and for even
//   extents of 2^23 and more, where u = S - 0.5 rounds up to S.
// - clamp (border colour): a tap above M becomes -1; a negative tap is outside.
// - clamp_repeat: a tap below 0 gains the period P = M + 1, one above M loses it.
// max_index: the last index of each axis, as a vector or left in memory
// (simd::InMemory). kFirstFromSecond (clamp_edge, clamp_mirrored_repeat; SSE4.1 and
// AVX): the first tap's upper clamp taken against the clamped second tap instead of M,
// for the reads whose usual case addresses from first_unclamped: a register operation
// that the compiler keeps off that path.
template <AddressMode M, bool Normalized, bool kFirstFromSecond = false,
          class MaxIndex = i32x4>
UNORM8_INLINE LinearTaps linear_taps(f32x4 s, f32x4 size, MaxIndex max_index) {
  static_assert(Normalized || M == kClampNone || M == kClamp || M == kClampEdge);
  f32x4 n;
  if constexpr (M == kClampNone || M == kClamp) {
    n = to_texel_space<Normalized>(s, size);
  } else if constexpr (M == kClampEdge) {
    n = edge_preclamp<Normalized>(s, size);
  } else if constexpr (M == kClampRepeat) {
    n = simd::mul(repeat_fraction(s), size);
  } else {
    static_assert(M == kClampMirroredRepeat);
    n = simd::mul(mirror_fold(s), size);
  }
  const f32x4 u = simd::add(n, simd::splat_f32(-0.5f));
  if constexpr (M == kClampEdge || M == kClampMirroredRepeat) {
    // Here n lies in [0, S] and u in [-0.5, S - 0.5], so the floor is taken by
    // truncation: i0 = trunc(u), i1 = i0 + 1 where float(i0) < u, w = u - float(i0).
    // The clamped taps are those of the rule everywhere: for 0 <= u < 2^31 the two
    // forms are the same numbers; for -0.5 <= u < 0 the rule's taps -1 and 0 clamp to
    // (0, 0), as these do. Only with one tap can the weight differ (u instead of
    // u + 1), and a lane with one tap blends its texel with itself, which gives the
    // texel for every finite weight. Both truncated taps are therefore never negative
    // but at u = 2^31 (S = 2^31 only), where they are INT32_MIN and one more: the
    // upper clamp alone, taken unsigned, keeps them in [0, M] (both M there, or 0 in
    // SSE3). The upper clamp of the first tap is kept for extents above 2^23, where
    // u = S - 0.5 can round up to S.
    const i32x4 i0 = simd::trunc_i32(u);
    const f32x4 f = simd::to_f32(i0);
    const i32x4 i1 = simd::sub_i32(i0, simd::cmplt_f32(f, u));
#if UNORM8_HAS_SSE41
    if constexpr (kFirstFromSecond) {
      // min(i0, M) = min(i0, min(i1, M)) unsigned: i1 is i0 or i0 + 1, never below i0,
      // which is never 0xFFFFFFFF.
      const i32x4 second = simd::min_nonnegative_i32(i1, max_index);
      return {_mm_min_epu32(i0, second), second, simd::sub(u, f), i0, i1};
    }
#endif
    return {simd::min_nonnegative_i32(i0, max_index), simd::min_nonnegative_i32(i1, max_index),
            simd::sub(u, f), i0, i1};
  } else {
    const i32x4 last = simd::value(max_index);
    const f32x4 f = simd::floor_f32(u);
    const i32x4 i0 = simd::trunc_i32(f);  // f is whole: exact, or INT32_MIN
    const i32x4 i1 = simd::sub_i32(i0, simd::cmpneq_f32(f, u));
    const f32x4 w = simd::sub(u, f);

    const auto taps = [&](i32x4 first, i32x4 second) UNORM8_LAMBDA_INLINE {
      return LinearTaps{first, second, w, first, second};
    };
    if constexpr (M == kClamp) {
      return taps(simd::bit_or(i0, simd::cmpgt_i32(i0, last)),
                  simd::bit_or(i1, simd::cmpgt_i32(i1, last)));
    } else if constexpr (M == kClampRepeat) {
      return taps(wrap_tap(i0, last), wrap_tap(i1, last));
    } else {
      static_assert(M == kClampNone);
      return taps(clamp_tap(i0, last), clamp_tap(i1, last));
    }
  }
}

// a + w * (b - a): subtract, multiply, add, each rounded, in this order.
UNORM8_INLINE f32x4 blend(f32x4 a, f32x4 b, f32x4 w) {
  return simd::add(a, simd::mul(w, simd::sub(b, a)));
}

// A raw texel: the fetched texel's four lanes (pad = 255, R, G, B) as floats 0..255,
// in memory order.
UNORM8_INLINE f32x4 raw_texel(std::uintptr_t address) { return simd::to_f32(fetch_texel(address)); }
// A scaled texel: each raw lane times the matching lane of unormScale.
UNORM8_INLINE f32x4 scaled_texel(std::uintptr_t address, f32x4 scale) {
  return simd::mul(raw_texel(address), scale);
}
// The same with unormScale read from the constant block by the multiplication itself
// (SSE4.1 and AVX), so that no register holds it.
UNORM8_INLINE f32x4 scaled_texel(const ReadSlots& k, std::uintptr_t address) {
#if UNORM8_HAS_SSE41
  return simd::mul_from(raw_texel(address), k.unorm_scale_slot());
#else
  return scaled_texel(address, k.unorm_scale());
#endif
}

// The raw texel at `address` (pad forced) and its difference from the one 4 bytes
// further, both as int32 lanes in memory order. SSE3 loads both with one 8-byte load and
// forces both pads with the byteMask slot, so the difference's pad lane is 0; the other
// variants load each texel by itself and take the difference of the texels as they lie
// in memory, so that the pad force is off its path: its pad lane is then any whole
// number in [-255, 255], which the pair's weight (pair_weight) multiplies by 0.
UNORM8_INLINE void raw_texel_pair(const ReadSlots& k, std::uintptr_t address, i32x4& t0,
                                  i32x4& difference) {
#if UNORM8_HAS_SSE41
  (void)k;
  const i32x4 first = simd::load_texel_raw(address);
  difference = simd::sub_i32(simd::load_texel_raw(address + 4), first);
  // Forced after the difference, in first's own register (SSE4.1: no copy of it).
  t0 = simd::or_from(first, simd::kPadLane);
#else
  i32x4 t1;
  simd::widen_pixel_pair(simd::bit_or(simd::load_pixel_pair(address), k.byte_mask()), t0, t1);
  difference = simd::sub_i32(t1, t0);
#endif
}

// The weight of a raw pair blend: lane 0 of w in the R, G and B lanes and, where the
// pair's difference carries the unforced pads (not SSE3), 0 in the pad lane. Both give
// the pad lane the first texel's 255: 255 + 0 * d is 255 for every whole d.
UNORM8_INLINE f32x4 pair_weight(f32x4 w) { return simd::broadcast0_but_lane0(w); }

// The raw blend of the pair at `address` with weight wx (pair_weight), then scaled:
// (p0 + wx * (p1 - p0)) * scale. The difference of the byte values is taken before the
// conversion, which gives the same float (both values are whole and below 2^24) one
// float operation sooner.
UNORM8_INLINE f32x4 raw_blend_pair(const ReadSlots& k, std::uintptr_t address, f32x4 wx) {
  i32x4 t0, difference;
  raw_texel_pair(k, address, t0, difference);
  const f32x4 raw = simd::add(simd::to_f32(t0), simd::mul(wx, simd::to_f32(difference)));
#if UNORM8_HAS_SSE41
  return simd::mul_from(raw, k.unorm_scale_slot());
#else
  return simd::mul(raw, k.unorm_scale());
#endif
}

}  // namespace sampling
UNORM8_NAMESPACE_END
