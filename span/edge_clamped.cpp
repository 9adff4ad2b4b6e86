// Entries: __read_array_2d_ff_unnormalized_linear_clamp_edge[_transposed]_unorm8_1rgb_<ISA>,
// the span read of unnormalized bilinear sampling with clamp-to-edge. Every pixel gets
// the clamp-to-edge bilinear colour at its sample point, taken from the capped origin O
// (the origin with each lane lowered to at most 2^30, NaN giving 2^30). The entry tests
// the span once and hands it to one path:
// - the general path: every group sampled inline as the four-wide read's gather path
//   does, with the scaled blend (y fails the entry tests, or no other path applies);
// - the row path: y passes with a zero step and both rows of O inside, x fails: the
//   groups wholly inside are sampled directly from the two fixed rows, the others go to
//   the four-wide read (the edge-straddle fallback);
// - the stationary span (both steps zero): one single-pixel read fills every group;
// - the horizontal integral-step paths (both pass, step.y zero): at most five runs,
//   edge-colour run, entry group, interior, exit group, edge-colour run;
// - the sloped integral-step paths (both pass, step.y not zero): leading fallback
//   groups, the interior, trailing fallback groups, by the sign case of the steps.
// The integral-step paths give each pixel the span's weights fx and fy and integer taps
// advanced by whole steps; where a pixel's own rounded point has another fraction their
// values may differ from the four-wide read's in the last bits, and their pair kernels
// blend raw bytes.
#include "quad2d/linear.h"
#include "single/read_2d_entries.h"
#include "span/entries.h"
#include "span/plan.h"
#include "span/row_path.h"
#include "span/zones.h"

UNORM8_NAMESPACE_BEGIN
namespace span {
namespace {

// The single-pixel read of edge colours and the stationary span, the layout's own.
template <class Layout>
UNORM8_INLINE single::Read2DEntry single_read() {
  if constexpr (Layout::kTransposed) {
    return &single::read_2d_ff_unnormalized_linear_clamp_edge;
  } else {
    return &single::read_2d_ff_unnormalized_linear_clamp_edge_interleaved;
  }
}

// The single-pixel read at pixel 0 of group g, (O.x + step.x float(startIndex + 4g),
// O.y), lanes 2 and 3 those of O: the colour of an edge-colour run.
template <class Layout>
UNORM8_INLINE f32x4 edge_colour(const SpanContext<Layout>& s, std::size_t g) {
  const f32x4 point = simd::with_lane0(s.x_at(simd::broadcast<0>(s.fresh_index(g))), s.origin);
  return reinterpret_cast<f32x4>(single_read<Layout>()(s.d, reinterpret_cast<float4>(point)));
}

// --- the general path ---------------------------------------------------------------
// Every group from its carried index vector: the clamp-to-edge taps and weights of each
// lane's own point, both taps clamped to [0, maxIndex], the texels by the unsigned row
// rule, the scaled blend along x and y.
template <class Layout>
UNORM8_INLINE void general_path(const SpanContext<Layout>& s, Cursor& c) {
  const ImageDescriptor* d = s.d;
  const f32x4 size = simd::load_f32x4(d->size);
  const i32x4 max_index = simd::load_i32x4(d->maxIndex);
  for (; !c.done(); c.next()) {
    const f32x4 index = c.index();
    const quad2d::Taps t =
        quad2d::taps_2d<kClampEdge, false>(size, max_index, s.x_at(index), s.y_at(index));
    c.store(quad2d::gather_with_skips<Layout, false>(d, s.k, t));
  }
}

// --- the integral-step paths ---------------------------------------------------------
// The runs beyond the image along a row are edge-colour runs: every pixel of a group
// beyond an edge has both taps on the edge column, so one single-pixel read, at the
// run's first pixel, gives the run's colour. Across rows every group outside the
// interior goes to the four-wide read.
template <class Layout>
struct EdgeColourRuns {
  using Taps = ClampToEdgeTaps;
  static constexpr bool kRunsAcrossRows = false;
  const SpanContext<Layout>& s;
  UNORM8_INLINE bool calls_fallback() const { return true; }
  UNORM8_INLINE void leading(std::size_t from, std::size_t to) const {
    s.fill_colour(from, to, edge_colour(s, from));
  }
  UNORM8_INLINE void trailing(std::size_t from) const {
    s.fill_colour(from, s.groups, edge_colour(s, from));
  }
};

// The rows of a horizontal path: row R blended with R + 1 by fy; a row above the image
// reads row 0 alone, one at or below the last reads the last row alone.
template <class Layout, int Dir>
UNORM8_INLINE void horizontal(const SpanContext<Layout>& s, const IntegralSpan& p) {
  const std::int32_t last_row = p.last_row;
  const std::int32_t row = p.row < 0 ? 0 : p.row >= last_row ? last_row : p.row;
  const std::uintptr_t top = sampling::pixel_address(s.d, 0, row);
  const InteriorRows rows{top, top + static_cast<std::uintptr_t>(s.d->rowPitch), true, true,
                          p.row >= 0 && p.row < last_row && p.by != 0, simd::repeat4(p.fy)};
  horizontal_path<Layout, Dir>(s, p, rows, EdgeColourRuns<Layout>{s});
}

// --- the entry ---------------------------------------------------------------------------
template <class Layout>
struct EdgePaths {
  const SpanContext<Layout>& s;
  Cursor& c;

  UNORM8_INLINE void general() const { general_path(s, c); }
  UNORM8_INLINE void row(const OriginTaps& t) const { row_path<Layout, false>(s, c, t); }
  UNORM8_INLINE void stationary() const {  // every pixel at O
    s.fill_colour(0, s.groups, reinterpret_cast<f32x4>(single_read<Layout>()(
                                   s.d, reinterpret_cast<float4>(s.origin))));
  }
  template <int Dir>
  UNORM8_INLINE void horizontal(const IntegralSpan& p, const OriginTaps&) const {
    span::horizontal<Layout, Dir>(s, p);
  }
  template <int Case>
  UNORM8_INLINE void sloped(const IntegralSpan& p) const {
    sloped_path<Layout, Case>(s, p, EdgeColourRuns<Layout>{s});
  }
};

template <class Layout>
UNORM8_INLINE void edge_clamped_span(const SpanArgs& a) {
  // O: the minimum takes the cap where the origin is NaN.
  const SpanContext<Layout> s(a, simd::min_f32(a.origin, simd::splat_f32(1073741824.0f)));
  Cursor c(a.groups, a.start, a.k, a.out);
  choose_path(s, a.count, EdgePaths<Layout>{s, c});
}

}  // namespace

UNORM8_SPAN_ENTRIES(unnormalized_linear_clamp_edge, edge_clamped_span)

}  // namespace span
UNORM8_NAMESPACE_END
