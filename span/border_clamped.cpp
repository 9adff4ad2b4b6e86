// Entries: __read_array_2d_ff_unnormalized_linear_clamp[_transposed]_unorm8_1rgb_<ISA>,
// the span read of unnormalized bilinear sampling with the border colour: every pixel
// gets the bilinear colour at its sample point origin + float(i) step, every texel
// outside the image counting as (0, 0, 0, 0), alpha included. The entry tests the span
// once:
// - a span whose two end points lie half a texel or more beyond one edge, in some lane,
//   is written as zero groups without reading the image (the wholly-outside exit);
// - otherwise one path, chosen as the clamp-to-edge span chooses (with the origin as
//   passed): the general path (every group inline: zero runs, border groups whose
//   outside taps load nothing, interior groups), the row path, the stationary span
//   (both steps zero: one sample for every pixel), the horizontal integral-step paths
//   and the sloped ones, whose runs beyond the image are zero groups, whose
//   groups straddling an edge go to the four-wide read of the same sampler and layout,
//   and whose interiors are the kernels with the two-pass vertical blend.
#include "quad2d/linear.h"
#include "single/read_2d_entries.h"
#include "single/read_2d_linear.h"
#include "span/entries.h"
#include "span/plan.h"
#include "span/row_path.h"
#include "span/zones.h"

UNORM8_NAMESPACE_BEGIN
namespace span {
namespace {

// --- the wholly-outside exit --------------------------------------------------------------
// With A and B the points of the first and the last span index requested (every lane),
// a lane is outside when its larger end lies at or below -halfTexel or its smaller end at
// or beyond size + halfTexel. The last index is formed in 64 bits; a span whose last
// index leaves the int32 range is not tested.
UNORM8_INLINE bool wholly_outside(const ImageDescriptor* d, const ReadSlots& k,
                                  std::int32_t start_index, std::size_t count, f32x4 origin,
                                  f32x4 step) {
  const std::int64_t last = last_index(start_index, count);
  if (last < INT32_MIN || last > INT32_MAX) return false;
  const f32x4 a = simd::add(origin, simd::mul(simd::to_f32(simd::splat_i32(start_index)), step));
  const f32x4 b = simd::add(
      origin, simd::mul(simd::to_f32(simd::splat_i32(static_cast<std::int32_t>(last))), step));
  const f32x4 hi = simd::max_f32(a, b), lo = simd::min_f32(a, b);  // unordered: b
  const f32x4 half = k.half_texel();
  const f32x4 minus_half = simd::as_f32(simd::bit_xor(simd::as_i32(half), simd::splat_i32(INT32_MIN)));
  const f32x4 size = simd::load_f32x4(d->size);
  return simd::sign_bits(simd::bit_or(simd::cmple_f32(hi, minus_half),
                                      simd::cmple_f32(size, simd::sub(lo, half)))) != 0;
}

// --- the general path ---------------------------------------------------------------------
// Each lane's own taps from its point (the border rule: a tap above the last index, or
// below 0, is outside). Runs: zero groups while every lane is wholly outside; border
// groups (outside taps load nothing and count as zero) while some lane is not fully
// inside; interior groups (all sixteen taps loaded) while every lane is fully inside;
// border groups while some lane is not wholly outside; then zero groups. Every lane is
// the scaled blend of its four taps, x first, then y, with no tap or blend skipped.
template <class Layout>
UNORM8_INLINE void general_path(const SpanContext<Layout>& s, Cursor& c) {
  const ImageDescriptor* d = s.d;
  const f32x16 scale = sampling::scale_group(s.k);
  struct Lanes {
    quad2d::Taps t;
    int wholly_outside, fully_inside;  // lane masks
  };
  const f32x4 size = simd::load_f32x4(d->size);
  const i32x4 max_index = simd::load_i32x4(d->maxIndex);
  const auto lanes = [&]() UNORM8_LAMBDA_INLINE {
    const f32x4 index = c.index();
    const quad2d::Taps t =
        quad2d::taps_2d<kClamp, false>(size, max_index, s.x_at(index), s.y_at(index));
    // An outside index is negative: the rule marks those above the last one.
    const i32x4 columns_out = simd::bit_and(t.x.i0, t.x.i1), rows_out = simd::bit_and(t.y.i0, t.y.i1);
    const i32x4 any_out = simd::bit_or(simd::bit_or(t.x.i0, t.x.i1), simd::bit_or(t.y.i0, t.y.i1));
    return Lanes{t, simd::sign_bits(simd::bit_or(columns_out, rows_out)), simd::sign_bits(any_out) ^ 0xF};
  };
  const auto sample = [&](const quad2d::Taps& t, auto masked) UNORM8_LAMBDA_INLINE {
    constexpr bool kMasked = decltype(masked)::value;
    const sampling::GatherBase base(d);
    const auto texels = [&](i32x4 column, i32x4 row) UNORM8_LAMBDA_INLINE {
      return Layout::gathered_values(s.k, quad2d::gather<kMasked>(base, column, row)) * scale;
    };
    const f32x16 wx = Layout::weights(t.x.w);
    const f32x16 top = sampling::blend(texels(t.x.i0, t.y.i0), texels(t.x.i1, t.y.i0), wx);
    const f32x16 bottom = sampling::blend(texels(t.x.i0, t.y.i1), texels(t.x.i1, t.y.i1), wx);
    return sampling::blend(top, bottom, Layout::weights(t.y.w));
  };
  const std::integral_constant<bool, true> border;
  const std::integral_constant<bool, false> interior;

  Lanes l = lanes();
  const auto advance = [&]() UNORM8_LAMBDA_INLINE {
    c.next();
    if (!c.done()) l = lanes();
  };
  while (!c.done() && l.wholly_outside == 0xF) {
    c.store_zero();
    advance();
  }
  while (!c.done() && l.fully_inside != 0xF) {
    c.store(sample(l.t, border));
    advance();
  }
  while (!c.done() && l.fully_inside == 0xF) {
    c.store(sample(l.t, interior));
    advance();
  }
  while (!c.done() && l.wholly_outside != 0xF) {
    c.store(sample(l.t, border));
    advance();
  }
  c.zero_rest();
}

// --- the integral-step paths ---------------------------------------------------------
// The runs beyond the image are zero groups; the entry and exit groups are read only in
// an image with columns.
template <class Layout>
struct ZeroRuns {
  using Taps = BorderColourTaps;
  static constexpr bool kRunsAcrossRows = true;
  const SpanContext<Layout>& s;
  UNORM8_INLINE bool calls_fallback() const { return s.d->maxIndex[0] >= 0; }
  UNORM8_INLINE void leading(std::size_t from, std::size_t to) const { s.fill(from, to, f32x16{}); }
  UNORM8_INLINE void trailing(std::size_t from) const { s.fill(from, s.groups, f32x16{}); }
};

// The rows of a horizontal path: y0 and y0 + 1 (where fy is not zero), either of which
// may lie outside: only y0 = -1 or y0 + 1 = height once the wholly-outside exit has
// passed.
template <class Layout, int Dir>
UNORM8_INLINE void horizontal(const SpanContext<Layout>& s, const IntegralSpan& p,
                              const OriginTaps& t) {
  const std::int64_t last_row = p.last_row;
  const std::int64_t y0 = t.y0(), y1 = y0 + t.by();
  const std::uintptr_t top = sampling::pixel_address(s.d, 0, y0);
  const InteriorRows rows{top, top + static_cast<std::uintptr_t>(s.d->rowPitch),
                          y0 >= 0 && y0 <= last_row, y1 >= 0 && y1 <= last_row, t.by() != 0,
                          simd::repeat4(p.fy)};
  horizontal_path<Layout, Dir>(s, p, rows, ZeroRuns<Layout>{s});
}

// --- the stationary span ------------------------------------------------------------------
// One sample at the origin for every pixel: the pixel-interleaved unit samples it
// inline, the transposed unit calls its single-pixel border read; both are the same
// sampling.
template <class Layout>
UNORM8_INLINE f32x4 stationary_sample(const SpanContext<Layout>& s) {
  if constexpr (Layout::kTransposed) {
    return reinterpret_cast<f32x4>(single::read_2d_ff_unnormalized_linear_clamp(
        s.d, reinterpret_cast<float4>(s.origin)));
  } else {
    return single::read_2d_linear<kClamp, false>(s.d, s.k, s.origin, sampling::image_origin(s.d));
  }
}

// --- the entry -----------------------------------------------------------------------------
template <class Layout>
struct BorderPaths {
  const SpanContext<Layout>& s;
  Cursor& c;

  UNORM8_INLINE void general() const { general_path(s, c); }
  UNORM8_INLINE void row(const OriginTaps& t) const { row_path<Layout, true>(s, c, t); }
  UNORM8_INLINE void stationary() const { s.fill_colour(0, s.groups, stationary_sample(s)); }
  template <int Dir>
  UNORM8_INLINE void horizontal(const IntegralSpan& p, const OriginTaps& t) const {
    span::horizontal<Layout, Dir>(s, p, t);
  }
  template <int Case>
  UNORM8_INLINE void sloped(const IntegralSpan& p) const {
    sloped_path<Layout, Case>(s, p, ZeroRuns<Layout>{s});
  }
};

template <class Layout>
UNORM8_INLINE void border_clamped_span(const SpanArgs& a) {
  const SpanContext<Layout> s(a, a.origin);
  if (wholly_outside(a.d, a.k, a.start, a.count, a.origin, a.step)) {
    s.fill(0, a.groups, f32x16{});
    return;
  }
  Cursor c(a.groups, a.start, a.k, a.out);
  choose_path(s, a.count, BorderPaths<Layout>{s, c});
}

}  // namespace

UNORM8_SPAN_ENTRIES(unnormalized_linear_clamp, border_clamped_span)

}  // namespace span
UNORM8_NAMESPACE_END
