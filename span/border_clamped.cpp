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
//   and the paths across rows, whose runs beyond the image are zero groups, whose
//   groups straddling an edge go to the four-wide read of the same sampler and layout,
//   and whose interiors are the kernels with the two-pass vertical blend.
#include "quad2d/linear.h"
#include "single/read_2d_entries.h"
#include "single/read_2d_linear.h"
#include "span/entries.h"
#include "span/integral.h"

UNORM8_NAMESPACE_BEGIN
namespace span {
namespace {

using sampling::WriteSlots;

template <class Layout>
using Span = SpanContext<Layout>;

// --- the wholly-outside exit --------------------------------------------------------------
// With A and B the points of the first and the last span index requested (every lane),
// a lane is outside when its larger end lies at or below -halfTexel or its smaller end at
// or beyond size + halfTexel. The last index is formed in 64 bits; a span whose last
// index leaves the int32 range is not tested.
UNORM8_INLINE bool wholly_outside(const ImageDescriptor* d, const ReadSlots& k,
                                  std::int32_t start_index, std::size_t count, f32x4 origin,
                                  f32x4 step) {
  const std::int64_t last = static_cast<std::int64_t>(start_index) +
                            static_cast<std::int64_t>(static_cast<std::uint64_t>(count)) - 1;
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
UNORM8_INLINE void general_path(const Span<Layout>& s, Cursor& c) {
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

// --- the horizontal integral-step paths ---------------------------------------------------
// The runs beyond the image are zero groups; the entry and exit groups are read only in
// an image with columns. The rows y0 and y0 + 1 (where fy is not zero) may lie outside:
// only y0 = -1 or y0 + 1 = height once the wholly-outside exit has passed.
template <class Layout, int Dir>
UNORM8_INLINE void horizontal(const Span<Layout>& s, const IntegralSpan& p, const OriginTaps& t) {
  struct Runs {
    const Span<Layout>& s;
    UNORM8_INLINE bool calls_fallback() const { return s.d->maxIndex[0] >= 0; }
    UNORM8_INLINE void leading(std::size_t from, std::size_t to) const { s.fill(from, to, f32x16{}); }
    UNORM8_INLINE void trailing(std::size_t from) const { s.fill(from, s.groups, f32x16{}); }
  };
  const std::int64_t last_row = s.d->maxIndex[1];
  const std::int64_t y0 = t.y0(), y1 = y0 + t.by();
  const std::uintptr_t top = sampling::pixel_address(s.d, 0, y0);
  const InteriorRows rows{top, top + static_cast<std::uintptr_t>(s.d->rowPitch),
                          y0 >= 0 && y0 <= last_row, y1 >= 0 && y1 <= last_row, t.by() != 0,
                          simd::repeat4(p.fy)};
  horizontal_path<Layout, BorderColourTaps, Dir>(s, p, rows, Runs{s});
}

// --- the sloped integral-step paths -------------------------------------------------------
// Sign case (dx < 0) + 2 (dy < 0). With c, r the first taps of lane 0 of the group at
// hand, ax, ay the second-tap offsets, W, H the last column and row, and lane 3 at
// c + 3 dx, r + 3 dy:
//   1. zero groups while lane 3's last row lies above row 0 (downward) or its first row
//      below row H (upward);
//   2. zero groups while lane 3 lies wholly beyond the side entry edge;
//   3. entry groups (the four-wide read) while lane 0 has a tap beyond an entry edge: a
//      loop for dx >= 0, one group for dx < 0;
//   4. the interior while lane 3 lies inside both exit edges;
//   5. exit groups (the four-wide read) until lane 0 lies wholly beyond both exit edges:
//      a loop for dx >= 0, one group for dx < 0;
//   6. zero groups to the end.
// Runs 3 and 5 are skipped in an image without columns.
template <class Layout, int Case>
UNORM8_INLINE void sloped(const Span<Layout>& s, const IntegralSpan& p) {
  constexpr bool kLeft = (Case & 1) != 0, kUp = (Case & 2) != 0;
  const std::int64_t dx = p.dx, dy = p.dy, ax = p.bx, ay = p.by;
  const std::int64_t w = static_cast<std::int64_t>(p.width) - 1, h = static_cast<std::int64_t>(p.height) - 1;
  const auto column = [&](std::size_t g) UNORM8_LAMBDA_INLINE { return p.column_of(g); };
  const auto row = [&](std::size_t g) UNORM8_LAMBDA_INLINE { return p.row_of(g); };
  const auto beyond_row_entry = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    return kUp ? row(g) + 3 * dy > h : row(g) + 3 * dy + ay < 0;
  };
  const auto beyond_side_entry = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    return kLeft ? column(g) + 3 * dx > w : column(g) + 3 * dx + ax < 0;
  };
  const auto entering = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    const std::int64_t c = column(g), r = row(g);
    return (kLeft ? c + ax > w : c < 0) || (kUp ? r + ay > h : r < 0);
  };
  const auto interior = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    const std::int64_t c = column(g) + 3 * dx, r = row(g) + 3 * dy;
    return (kLeft ? c >= 0 : c + ax <= w) && (kUp ? r >= 0 : r + ay <= h);
  };
  const auto gone = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    const std::int64_t c = column(g), r = row(g);
    return (kUp ? r + ay < 0 : r > h) && (kLeft ? c + ax < 0 : c > w);
  };
  const bool columns = w >= 0;

  std::size_t g = 0;
  const std::size_t groups = s.groups;
  while (g < groups && beyond_row_entry(g)) ++g;
  while (g < groups && beyond_side_entry(g)) ++g;
  s.fill(0, g, f32x16{});
  if (columns) {
    if constexpr (kLeft) {
      if (g < groups && entering(g)) s.fallback_fresh(g++, false);
    } else {
      while (g < groups && entering(g)) s.fallback_fresh(g++, false);
    }
  }
  if (g < groups && interior(g)) g = diagonal_interior(s, p, g, column(g), row(g), interior);
  if (columns) {
    if constexpr (kLeft) {
      if (g < groups && !gone(g)) s.fallback_fresh(g++, false);
    } else {
      while (g < groups && !gone(g)) s.fallback_fresh(g++, false);
    }
  }
  s.fill(g, groups, f32x16{});
}

// --- the stationary span ------------------------------------------------------------------
// One sample at the origin for every pixel: the pixel-interleaved unit samples it
// inline, the transposed unit calls its single-pixel border read; both are the same
// sampling.
template <class Layout>
UNORM8_INLINE f32x4 stationary_sample(const Span<Layout>& s) {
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
  const Span<Layout>& s;
  Cursor& c;

  UNORM8_INLINE void general() const { general_path(s, c); }
  UNORM8_INLINE void row(const OriginTaps& t) const {
    // Leftward when step.x < 0 (NaN goes rightward).
    const bool leftward = (simd::sign_bits(simd::cmplt_f32(s.step, simd::zero_f32())) & 1) != 0;
    row_path<Layout, true>(s, c, t, !leftward);
  }
  UNORM8_INLINE void constant() const { s.fill_colour(0, s.groups, stationary_sample(s)); }
  template <int Dir>
  UNORM8_INLINE void horizontal(const IntegralSpan& p, const OriginTaps& t) const {
    span::horizontal<Layout, Dir>(s, p, t);
  }
  template <int Case>
  UNORM8_INLINE void diagonal(const IntegralSpan& p) const {
    sloped<Layout, Case>(s, p);
  }
};

template <class Layout>
UNORM8_INLINE std::int32_t border_clamped_span(quad2d::Read4Entry read4, const ImageDescriptor* d,
                                               std::int32_t start_index, std::size_t count,
                                               f32x4 origin, f32x4 step, const Output& out) {
  const std::size_t groups = group_count(count);
  if (groups == 0) return 0;
  const ReadSlots k(d);
  const Span<Layout> s{d, k, read4, start_index, groups, origin, step, out};
  if (wholly_outside(d, k, start_index, count, origin, step)) {
    s.fill(0, groups, f32x16{});
    return 0;
  }
  Cursor c(groups, start_index, k, out);
  choose_path(s, count, BorderPaths<Layout>{s, c});
  return 0;
}

}  // namespace

UNORM8_SPAN_ENTRIES(unnormalized_linear_clamp, border_clamped_span)

}  // namespace span
UNORM8_NAMESPACE_END
