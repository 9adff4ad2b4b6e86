// The bilinear read of a 2D plane with float coordinates (float results): the linear
// rules on x and y at once, then one of three paths.
// - In-range path (every mode; clamp when no tap is outside; clamp_repeat when the x
//   pair does not wrap): each row used is the raw blend of its two texels (or its one
//   scaled texel), and the rows are blended scaled.
// - Border path (clamp, some tap outside): scaled blends, outside texels and rows zero.
// - Wrap path (clamp_repeat, x taps M and 0): all four texels, scaled blends.
// Only the texels a sample needs are read: one, two or four (four always on the 2D
// wrap path). 2D-array and 3D reads reuse the pieces with their own planes and taps.
#pragma once

#include "sampling/linear.h"

UNORM8_NAMESPACE_BEGIN
namespace single {

using sampling::blend;
using sampling::ReadSlots;
using simd::f32x4;
using simd::i32x4;

// One row of the in-range path: the raw blend of the texels at `address` and 4 bytes
// further (wx: the pair weight), or, with a single x tap, the scaled texel at `address`.
UNORM8_INLINE f32x4 in_range_row(const ReadSlots& k, std::uintptr_t address, bool x_pair,
                                 f32x4 wx) {
  return x_pair ? sampling::raw_blend_pair(k, address, wx)
                : sampling::scaled_texel(k, address);
}

// One row of the border path: zero when row y is outside; else the scaled texels of
// taps x0 and x1, each zero when outside, blended when the taps differ.
UNORM8_INLINE f32x4 border_row(std::uintptr_t plane, std::int64_t pitch, std::int32_t y,
                               std::int32_t x0, std::int32_t x1, bool x_pair, f32x4 wx,
                               f32x4 scale) {
  const f32x4 zero = simd::zero_f32();
  if (y < 0) return zero;
  const f32x4 t0 =
      x0 < 0 ? zero : sampling::scaled_texel(sampling::plane_address(plane, pitch, x0, y), scale);
  if (!x_pair) return t0;
  const f32x4 t1 =
      x1 < 0 ? zero : sampling::scaled_texel(sampling::plane_address(plane, pitch, x1, y), scale);
  return blend(t0, t1, wx);
}

// One row of the wrap path: the scaled blend of texels x0 = M and x1 = 0 of row y.
UNORM8_INLINE f32x4 wrap_row(std::uintptr_t plane, std::int64_t pitch, std::int32_t y,
                             std::int32_t x0, std::int32_t x1, f32x4 wx, f32x4 scale) {
  return blend(sampling::scaled_texel(sampling::plane_address(plane, pitch, x0, y), scale),
               sampling::scaled_texel(sampling::plane_address(plane, pitch, x1, y), scale), wx);
}

// Whether plane_taps' usual case addresses from first_unclamped (then the other paths
// alone need i0).
#if UNORM8_HAS_SSE41 && defined(__x86_64__)
inline constexpr bool kPairsFromUnclamped = true;
#else
inline constexpr bool kPairsFromUnclamped = false;
#endif

// The x and y taps of one bilinear sample, taken out of the tap vectors once.
struct PlaneTaps {
  std::int32_t x0, x1, y0, y1;
  bool x_pair, y_pair;  // the axis has two different taps
  bool both_pairs;      // x_pair and y_pair, each pair's taps i and i + 1 (see below)
  std::int32_t x0_pairs, y0_pairs;  // x0 and y0 where both_pairs holds
  f32x4 wx, wy;         // weights, broadcast
  f32x4 wx_pair;        // the x weight of the raw pair blends (sampling::pair_weight)
};
UNORM8_INLINE PlaneTaps plane_taps(const sampling::LinearTaps& t) {
  std::int32_t x0, y0, x1, y1;
  simd::lanes01(t.i0, x0, y0);
  simd::lanes01(t.i1, x1, y1);
#if UNORM8_HAS_SSE41
  // The pair tests as scalar tests, not a compare and a sign mask. (SSE3 keeps the
  // vector test: the scalar one measured slower there.)
#if defined(__x86_64__)
  // Lanes 0 and 1 of the taps' differences as one 64-bit number, each half telling its
  // axis' pair (comparing the lanes one by one ran out of scalar registers and saved
  // one). The usual case, two taps i and i + 1 on both axes, is one comparison of the
  // same differences taken from the first taps before their upper clamp: passing, it
  // proves those equal to the clamped ones, so that its addresses wait for no clamp. A
  // pair whose taps are not i and i + 1 (repeat's wraps, the clamped last texel) fails
  // it and goes the general way.
  const std::uint64_t differ =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(simd::sub_i32(t.i1, t.i0)));
  const bool x_pair = static_cast<std::uint32_t>(differ) != 0, y_pair = (differ >> 32) != 0;
  const std::uint64_t steps =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(simd::sub_i32(t.i1, t.first_unclamped)));
  const bool both_pairs = steps == 0x0000000100000001u;
  std::int32_t x0_pairs, y0_pairs;
  simd::lanes01(t.first_unclamped, x0_pairs, y0_pairs);
#else
  const bool x_pair = x0 != x1, y_pair = y0 != y1;
  const bool both_pairs = x_pair && y_pair;
  const std::int32_t x0_pairs = x0, y0_pairs = y0;
#endif
#else
  const int single_tap = simd::sign_bits(simd::cmpeq_i32(t.i0, t.i1));
  const bool x_pair = (single_tap & 1) == 0, y_pair = (single_tap & 2) == 0;
  const bool both_pairs = (single_tap & 3) == 0;
  const std::int32_t x0_pairs = x0, y0_pairs = y0;
#endif
  return {x0,
          x1,
          y0,
          y1,
          x_pair,
          y_pair,
          both_pairs,
          x0_pairs,
          y0_pairs,
          simd::broadcast<0>(t.w),
          simd::shuffle_into<_MM_SHUFFLE(1, 1, 1, 1)>(t.w),
          sampling::pair_weight(t.w)};
}

// The plane of one sample on each path, in memory lane order (not yet rotated to
// R, G, B, A). `plane`: address of the plane's pixel (0, 0).

// Two taps on both axes: the raw pair blends of the rows at `top` and `bottom`, blended
// scaled.
UNORM8_INLINE f32x4 pairs_plane(const ReadSlots& k, std::uintptr_t top, std::uintptr_t bottom,
                                f32x4 wx_pair, f32x4 wy) {
  return blend(sampling::raw_blend_pair(k, top, wx_pair),
               sampling::raw_blend_pair(k, bottom, wx_pair), wy);
}

// clamp_edge's usual case, two taps i and i + 1 on both axes, taken from the coordinate
// clamped below only (unnormalized max(s, 0), normalized S * max(s, 0)), so that the
// upper bound of the pre-clamp is off the path to the loads. (The lower bound keeps the
// truncated tap from -1, whose second tap 0 would pass the test where M is 0.) Where the
// upper-clamped second taps are the first plus one, 0 <= i < M and u lies in (i, i + 1)
// on both axes: the coordinate lies below the upper bound (S, or 1 normalized), which
// therefore changes nothing, and the taps and weights are those of the full rule.
// Elsewhere false, and the general way decides (also for NaN, which the full rule takes
// to S: here it gives u = -0.5, which fails).
#if UNORM8_HAS_SSE41 && defined(__x86_64__)
template <bool Normalized>
UNORM8_INLINE bool edge_pairs_early(const ImageDescriptor* d, const ReadSlots& k, f32x4 coord,
                                    std::uintptr_t plane, f32x4& result) {
  const f32x4 lower = simd::max_f32(coord, simd::zero_f32());
  const f32x4 n = Normalized ? simd::mul_from(lower, d->size) : lower;
  const f32x4 u = simd::add(n, simd::splat_f32(-0.5f));
  const i32x4 first = simd::trunc_i32(u);
  const f32x4 f = simd::to_f32(first);
  const i32x4 second = simd::min_nonnegative_i32(simd::sub_i32(first, simd::cmplt_f32(f, u)),
                                                 simd::InMemory{d->maxIndex});
  const std::uint64_t steps =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(simd::sub_i32(second, first)));
  if (steps != 0x0000000100000001u) return false;
  const f32x4 w = simd::sub(u, f);
  std::int32_t x0, y0;
  simd::lanes01(first, x0, y0);
  const std::uintptr_t top = sampling::plane_address(plane, d->rowPitch, x0, y0);
  result = pairs_plane(k, top, top + static_cast<std::uintptr_t>(d->rowPitch),
                       sampling::pair_weight(w), simd::shuffle_into<_MM_SHUFFLE(1, 1, 1, 1)>(w));
  return true;
}
#endif

// In-range path: raw blends along x, the rows blended scaled along y.
template <AddressMode M, bool kPairsTaken = false>
UNORM8_INLINE f32x4 in_range_plane(const ImageDescriptor* d, const ReadSlots& k,
                                   std::uintptr_t plane, const PlaneTaps& t) {
  const std::int64_t pitch = d->rowPitch;
  // The rows of first x tap x0 and first y tap y0. Repeat addresses each row from its
  // own wrapped index (a y pair may wrap to row 0); elsewhere the second row is the next
  // one.
  const auto rows = [&](std::int32_t x0, std::int32_t y0, std::uintptr_t& top,
                        std::uintptr_t& bottom) UNORM8_LAMBDA_INLINE {
    top = sampling::plane_address(plane, pitch, x0, y0);
    bottom = M == kClampRepeat ? sampling::plane_address(plane, pitch, x0, t.y1)
                               : top + static_cast<std::uintptr_t>(pitch);
  };
  std::uintptr_t top_address, bottom_address;
  // Two taps on both axes, the usual case, tested first and by itself, unless the caller
  // has taken it already (kPairsTaken; the lines below give such a sample the same bits).
  if (!kPairsTaken && t.both_pairs) [[likely]] {
    rows(t.x0_pairs, t.y0_pairs, top_address, bottom_address);
    return pairs_plane(k, top_address, bottom_address, t.wx_pair, t.wy);
  }
  rows(t.x0, t.y0, top_address, bottom_address);
  const f32x4 top = in_range_row(k, top_address, t.x_pair, t.wx_pair);
  if (!t.y_pair) return top;
  return blend(top, in_range_row(k, bottom_address, t.x_pair, t.wx_pair), t.wy);
}

// Border path: scaled blends, every outside texel or row zero.
UNORM8_INLINE f32x4 border_plane(const ImageDescriptor* d, std::uintptr_t plane,
                                 const PlaneTaps& t, f32x4 scale) {
  const std::int64_t pitch = d->rowPitch;
  const f32x4 top = border_row(plane, pitch, t.y0, t.x0, t.x1, t.x_pair, t.wx, scale);
  if (!t.y_pair) return top;
  return blend(top, border_row(plane, pitch, t.y1, t.x0, t.x1, t.x_pair, t.wx, scale), t.wy);
}

// Wrap path (x taps M and 0): scaled blends. With kBothRows the second row is read and
// blended even when the y taps are equal (it is then the first row, and the blend with
// itself gives the first row's value: the weight is finite under repeat); otherwise a
// single y tap reads one row.
template <bool kBothRows>
UNORM8_INLINE f32x4 wrap_plane(const ImageDescriptor* d, std::uintptr_t plane,
                               const PlaneTaps& t, f32x4 scale) {
  const std::int64_t pitch = d->rowPitch;
  const f32x4 top = wrap_row(plane, pitch, t.y0, t.x0, t.x1, t.wx, scale);
  if (!kBothRows && !t.y_pair) return top;
  return blend(top, wrap_row(plane, pitch, t.y1, t.x0, t.x1, t.wx, scale), t.wy);
}

// Whether a sample takes the border path (clamp: some x or y tap outside) or the wrap
// path (clamp_repeat: the x taps are M and 0).
template <AddressMode M>
UNORM8_INLINE bool border_path(const sampling::LinearTaps& t, int lanes) {
  if constexpr (M == kClamp) {
    return (simd::sign_bits(simd::bit_or(t.i0, t.i1)) & lanes) != 0;
  } else {
    (void)t;
    (void)lanes;
    return false;
  }
}
template <AddressMode M>
UNORM8_INLINE bool wrap_path(const PlaneTaps& t) {
  return M == kClampRepeat && t.x_pair && t.x1 < t.x0;
}

// coord: lanes (x, y); lanes 2 and 3 are ignored. `plane`: address of pixel (0, 0).
// The result in (R, G, B, A) order. The wrap path reads its second row even when the y
// taps are equal unless kWrapRowsAsNeeded (the 2D-array reads).
template <AddressMode M, bool Normalized, bool kWrapRowsAsNeeded = false>
UNORM8_INLINE f32x4 read_2d_linear(const ImageDescriptor* d, const ReadSlots& k, f32x4 coord,
                                   std::uintptr_t plane) {
#if UNORM8_HAS_SSE41 && defined(__x86_64__)
  if constexpr (M == kClampEdge) {
    f32x4 usual;
    if (edge_pairs_early<Normalized>(d, k, coord, plane, usual)) [[likely]]
      return simd::rotate_lanes_down_own(usual);
  }
#endif
  const sampling::LinearTaps taps = sampling::linear_taps<M, Normalized, kPairsFromUnclamped>(
      coord, simd::load_f32x4(d->size), simd::InMemory{d->maxIndex});
  const f32x4 scale = k.unorm_scale();
  const PlaneTaps t = plane_taps(taps);
  if (border_path<M>(taps, 0b11)) return simd::rotate_lanes_down(border_plane(d, plane, t, scale));
  if (wrap_path<M>(t))
    return simd::rotate_lanes_down(wrap_plane<!kWrapRowsAsNeeded>(d, plane, t, scale));
  constexpr bool kPairsTaken = M == kClampEdge && kPairsFromUnclamped;  // by edge_pairs_early
  return simd::rotate_lanes_down_into(in_range_plane<M, kPairsTaken>(d, k, plane, t));
}

}  // namespace single
UNORM8_NAMESPACE_END
