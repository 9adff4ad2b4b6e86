// The entry tests of the bilinear span fast paths and the quantities their
// integral-step paths share, computed once per call:
// - the integral-step test of each step lane: a whole number in the int32 range;
// - the stable-fraction test of each origin lane: frac(o - halfTexel) < 1 - |N| 2^-23,
//   N the last span index requested, startIndex + count - 1 (formed in 64 bits), so that
//   every pixel of the span keeps the origin's fraction and its taps follow from the
//   origin's by whole steps;
// - the first taps, weights and second-tap offsets of the origin, the taps of span
//   index startIndex, and the image extents;
// - the range guard of the integral-step paths: every tap they can form, from the first
//   to the last pixel written, second taps included, is an int32 value, and the first
//   taps of the origin are exact. A span outside it goes to the general path, which
//   samples every pixel at its own point;
// - the choice of path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sampling/constants.h"
#include "simd/simd.h"
#include "span/context.h"
#include "span/cursor.h"

UNORM8_NAMESPACE_BEGIN
namespace span {

using sampling::ReadSlots;
using sampling::WriteSlots;
using simd::f32x4;
using simd::i32x4;

// The two entry tests, on lanes 0 (x) and 1 (y) of `origin` (the capped origin of the
// clamp-to-edge span, the origin as passed of the border-colour one) and `step`.
struct AxisTests {
  bool x, y;  // the axis passes both tests
};

// The fraction of each lane of v: v - floor(v).
UNORM8_INLINE f32x4 fraction(f32x4 v) { return simd::sub(v, simd::floor_f32(v)); }

// The stable-fraction test of each lane of v, as a lane mask: frac(v) < alphaOnes -
// |n| 2^-23, n a span index in every lane. Where it holds and v is small beside n,
// v + i rounded keeps the integer part of the exact sum for every whole i with |i| <= |n|,
// so that points one whole step apart fall one texel apart with v's fraction. (The bound
// does not see the magnitude of v: a point in a higher power-of-two range than n can
// still round up to the next whole number.)
UNORM8_INLINE int stable_fraction(const ReadSlots& k, const WriteSlots& w, f32x4 v, f32x4 n) {
  const f32x4 magnitude = simd::as_f32(
      simd::bit_and(simd::as_i32(simd::mul(n, simd::splat_f32(0x1p-23f))), w.sign_clear_mask()));
  const f32x4 bound = simd::sub(k.alpha_ones(), magnitude);
  return simd::sign_bits(simd::cmplt_f32(fraction(v), bound));
}

UNORM8_INLINE AxisTests entry_tests(const ReadSlots& k, const WriteSlots& w, f32x4 origin,
                                    f32x4 step, std::int32_t start_index, std::size_t count) {
  const int integral =
      simd::sign_bits(simd::cmpeq_f32(simd::to_f32(simd::to_i32_current_rounding(step)), step)) & 3;
  if (integral == 0) return {false, false};
  // N in 64 bits: a span of 2^31 pixels or more has |N| >= 2^23, which no lane passes.
  const std::int64_t last = last_index(start_index, count);
  // (Converted from int32: every |N| of 2^23 or more fails, so a wider one is any large
  // value.)
  const f32x4 n = simd::splat_f32(
      last >= INT32_MIN && last <= INT32_MAX ? static_cast<float>(static_cast<std::int32_t>(last))
                                             : 4294967296.0f);
  const int passes = integral & stable_fraction(k, w, simd::sub(origin, k.half_texel()), n);
  return {(passes & 1) != 0, (passes & 2) != 0};
}

// The taps and weights of the origin, per axis in lanes 0 (x) and 1 (y): u = origin
// - 0.5 (a constant of its own, not halfTexel), first tap floor(u), weight u - floor(u),
// second tap one further where the weight is not zero.
struct OriginTaps {
  i32x4 first;    // x0, y0
  i32x4 offset;   // bx, by: 1 where the weight is not zero
  f32x4 weight;   // fx, fy
  bool exact;     // both first taps are the whole floors (no floor below -2^31)

  UNORM8_INLINE explicit OriginTaps(f32x4 origin) {
    const f32x4 u = simd::add(origin, simd::splat_f32(-0.5f));
    const f32x4 f = simd::floor_f32(u);
    first = simd::to_i32_current_rounding(f);  // whole: exact, or INT32_MIN
    offset = simd::sub_i32(simd::zero_i32(), simd::cmpneq_f32(f, u));
    weight = simd::sub(u, f);
    // A floor in [-2^31, 2^31) converts exactly; beyond, the conversion gives INT32_MIN.
    const i32x4 in_range = simd::bit_and(simd::cmple_f32(simd::splat_f32(-2147483648.0f), f),
                                         simd::cmplt_f32(f, simd::splat_f32(2147483648.0f)));
    exact = (simd::sign_bits(in_range) & 3) == 3;
  }
  UNORM8_INLINE std::int32_t x0() const { return simd::lane<0>(first); }
  UNORM8_INLINE std::int32_t y0() const { return simd::lane<1>(first); }
  UNORM8_INLINE std::int32_t bx() const { return simd::lane<0>(offset); }
  UNORM8_INLINE std::int32_t by() const { return simd::lane<1>(offset); }
  UNORM8_INLINE f32x4 fx() const { return simd::broadcast<0>(weight); }
  UNORM8_INLINE f32x4 fy() const { return simd::broadcast<1>(weight); }
};

// The integer steps of an axis that passed the integral-step test (exact).
UNORM8_INLINE i32x4 integer_steps(f32x4 step) { return simd::to_i32_current_rounding(step); }

// What the integral-step paths work with: per axis, the integer step, the first tap of
// span index startIndex, the second-tap offset, and the last index of the image.
struct IntegralSpan {
  std::int32_t dx, dy;
  std::int32_t column, row;  // first taps of span index startIndex: x0 + dx s, y0 + dy s
  std::int32_t bx, by;
  std::int32_t last_column, last_row;  // W, H: maxIndex
  f32x4 fx, fy;

  // The first taps of pixel 0 of group g, in 64 bits.
  UNORM8_INLINE std::int64_t column_of(std::size_t g) const { return tap_of(column, dx, g); }
  UNORM8_INLINE std::int64_t row_of(std::size_t g) const { return tap_of(row, dy, g); }

 private:
  UNORM8_INLINE static std::int64_t tap_of(std::int32_t tap, std::int32_t step, std::size_t g) {
    return static_cast<std::int64_t>(tap) +
           4 * static_cast<std::int64_t>(step) * static_cast<std::int64_t>(g);
  }
};

// Whether every tap of span indices first .. last (second taps included) along an axis
// with first tap `tap0` of index 0, step `step` and offset `offset` is an int32 value.
UNORM8_INLINE bool taps_in_range(std::int32_t tap0, std::int32_t step, std::int32_t offset,
                                 std::int64_t first, std::int64_t last) {
  const std::int64_t a = tap0 + static_cast<std::int64_t>(step) * first;
  const std::int64_t b = tap0 + static_cast<std::int64_t>(step) * last;
  const std::int64_t lo = a < b ? a : b, hi = (a < b ? b : a) + offset;
  return lo >= INT32_MIN && hi <= INT32_MAX;
}

// The integral-step quantities of a span whose axes both passed, or false when the span
// leaves the range guard (its taps from startIndex to the last pixel written, startIndex
// + 4 groups - 1, or the origin's first taps).
UNORM8_INLINE bool integral_span(const ImageDescriptor* d, const OriginTaps& t, f32x4 step,
                                 std::int32_t start_index, std::size_t groups,
                                 IntegralSpan& s) {
  if (!t.exact) return false;
  const i32x4 steps = integer_steps(step);
  s.dx = simd::lane<0>(steps);
  s.dy = simd::lane<1>(steps);
  s.bx = t.bx();
  s.by = t.by();
  const std::int64_t first = start_index;
  const std::int64_t last = first + 4 * static_cast<std::int64_t>(groups) - 1;
  if (static_cast<std::uint64_t>(groups) > (std::uint64_t{1} << 32) ||
      !taps_in_range(t.x0(), s.dx, s.bx, first, last) ||
      !taps_in_range(t.y0(), s.dy, s.by, first, last))
    return false;
  s.column = static_cast<std::int32_t>(t.x0() + static_cast<std::int64_t>(s.dx) * first);
  s.row = static_cast<std::int32_t>(t.y0() + static_cast<std::int64_t>(s.dy) * first);
  s.last_column = d->maxIndex[0];
  s.last_row = d->maxIndex[1];
  s.fx = t.fx();
  s.fy = t.fy();
  return true;
}

// The choice of path both bilinear fast paths make once per call, after their own
// preliminaries (the clamp-to-edge span caps the origin, the border-colour span may
// already have written every group as zero):
//   y fails the entry tests                                 general
//   y passes, x fails: step.y zero, both origin rows inside row, else general
//   both pass: step.y zero, dx zero                          stationary
//   both pass, the range guard fails                         general
//   both pass: step.y zero                                   horizontal<+1 or -1>
//   both pass: step.y not zero                               sloped<(dx < 0) + 2 (dy < 0)>
// `paths` holds them: general(), row(taps), stationary(), horizontal<Dir>(span, taps) and
// sloped<Case>(span).
template <class Layout, class Paths>
UNORM8_INLINE void choose_path(const SpanContext<Layout>& s, std::size_t count,
                               const Paths& paths) {
  const AxisTests passes =
      entry_tests(s.k, WriteSlots(s.d->writeConstants), s.origin, s.step, s.start, count);
  if (!passes.y) return paths.general();
  const OriginTaps taps(s.origin);
  const bool along_row = (simd::sign_bits(simd::cmpeq_f32(s.step, simd::zero_f32())) & 2) != 0;
  if (!passes.x) {
    if (along_row && taps.y0() >= 0 && taps.y0() + taps.by() <= s.d->maxIndex[1])
      return paths.row(taps);
    return paths.general();
  }
  const std::int32_t dx = simd::lane<0>(integer_steps(s.step));
  if (along_row && dx == 0) return paths.stationary();
  IntegralSpan p;
  if (!integral_span(s.d, taps, s.step, s.start, s.groups, p)) return paths.general();
  if (along_row) {
    if (dx > 0) return paths.template horizontal<+1>(p, taps);
    return paths.template horizontal<-1>(p, taps);
  }
  switch ((p.dx < 0 ? 1 : 0) + (p.dy < 0 ? 2 : 0)) {
    case 0:
      return paths.template sloped<0>(p);
    case 1:
      return paths.template sloped<1>(p);
    case 2:
      return paths.template sloped<2>(p);
    default:
      return paths.template sloped<3>(p);
  }
}

}  // namespace span
UNORM8_NAMESPACE_END
