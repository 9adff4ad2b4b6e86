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
// - the constant span (both steps zero): one single-pixel read fills every group;
// - the horizontal integral-step paths (both pass, step.y zero): at most five runs,
//   edge-colour run, entry group, interior, exit group, edge-colour run;
// - the integral-step paths across rows (both pass, step.y not zero): leading fallback
//   groups, the interior, trailing fallback groups, by the quadrant of the steps.
// The integral-step paths give each pixel the span's weights fx and fy and integer taps
// advanced by whole steps; where a pixel's own rounded point has another fraction their
// values may differ from the four-wide read's in the last bits, and their pair kernels
// blend raw bytes.
#include "quad2d/linear.h"
#include "single/read_2d_entries.h"
#include "span/entries.h"
#include "span/integral.h"

UNORM8_NAMESPACE_BEGIN
namespace span {
namespace {

using sampling::WriteSlots;

// The single-pixel read of edge colours and the constant span, the layout's own.
template <class Layout>
UNORM8_INLINE single::Read2DEntry single_read() {
  if constexpr (Layout::kTransposed) {
    return &single::read_2d_ff_unnormalized_linear_clamp_edge;
  } else {
    return &single::read_2d_ff_unnormalized_linear_clamp_edge_interleaved;
  }
}

template <class Layout>
using Span = SpanContext<Layout>;

// The single-pixel read at pixel 0 of group g, (O.x + step.x float(startIndex + 4g),
// O.y), lanes 2 and 3 those of O: the colour of an edge-colour run.
template <class Layout>
UNORM8_INLINE f32x4 edge_colour(const Span<Layout>& s, std::size_t g) {
  const f32x4 point = simd::with_lane0(s.x_at(simd::broadcast<0>(s.fresh_index(g))), s.origin);
  return reinterpret_cast<f32x4>(single_read<Layout>()(s.d, reinterpret_cast<float4>(point)));
}

// --- the general path ---------------------------------------------------------------
// Every group from its carried index vector: the clamp-to-edge taps and weights of each
// lane's own point, both taps clamped to [0, maxIndex], the texels by the unsigned row
// rule, the scaled blend along x and y.
template <class Layout>
UNORM8_INLINE void general_path(const Span<Layout>& s, Cursor& c) {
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

// --- the horizontal integral-step paths -------------------------------------------------
// The edge-colour runs: every pixel of a group beyond an edge has both taps on the edge
// column, so one single-pixel read, at the run's first pixel, gives the run's colour.
// The rows: row R blended with R + 1 by fy; a row above the image reads row 0 alone, one
// at or below the last reads the last row alone.
template <class Layout, int Dir>
UNORM8_INLINE void horizontal(const Span<Layout>& s, const IntegralSpan& p) {
  struct Runs {
    const Span<Layout>& s;
    UNORM8_INLINE bool calls_fallback() const { return true; }
    UNORM8_INLINE void leading(std::size_t from, std::size_t to) const {
      s.fill_colour(from, to, edge_colour(s, from));
    }
    UNORM8_INLINE void trailing(std::size_t from) const {
      s.fill_colour(from, s.groups, edge_colour(s, from));
    }
  };
  const std::int32_t last_row = s.d->maxIndex[1];
  const std::int32_t row = p.row < 0 ? 0 : p.row >= last_row ? last_row : p.row;
  const std::uintptr_t top = sampling::pixel_address(s.d, 0, row);
  const InteriorRows rows{top, top + static_cast<std::uintptr_t>(s.d->rowPitch), true, true,
                          p.row >= 0 && p.row < last_row && p.by != 0, simd::repeat4(p.fy)};
  horizontal_path<Layout, ClampToEdgeTaps, Dir>(s, p, rows, Runs{s});
}

// --- the integral-step paths across rows ------------------------------------------------
// Quadrant (dx < 0) + 2 (dy < 0). Leading groups while pixel 0 lies beyond an entry edge
// (left or right, top or bottom by the signs), the interior while pixel 3 lies inside
// both exit edges, every other group by the fallback. The interior's pixels follow one
// another at the byte stride 4 dx + dy rowPitch.
template <class Layout, int Quadrant>
UNORM8_INLINE void diagonal_path(const Span<Layout>& s, const IntegralSpan& p) {
  constexpr bool kLeft = (Quadrant & 1) != 0, kUp = (Quadrant & 2) != 0;
  const std::int64_t dx = p.dx, dy = p.dy, bx = p.bx, by = p.by;
  const std::int64_t width = p.width, height = p.height;
  const auto column = [&](std::size_t g) UNORM8_LAMBDA_INLINE { return p.column_of(g); };
  const auto row = [&](std::size_t g) UNORM8_LAMBDA_INLINE { return p.row_of(g); };
  const auto leading = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    const std::int64_t x = column(g), y = row(g);
    return (kLeft ? x + bx >= width : x < 0) || (kUp ? y + by >= height : y < 0);
  };
  const auto interior = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    const std::int64_t x = column(g) + 3 * dx, y = row(g) + 3 * dy;
    return (kLeft ? x >= 0 : x + bx < width) && (kUp ? y >= 0 : y + by < height);
  };

  std::size_t g = 0;
  while (g < s.groups && leading(g)) s.fallback_fresh(g++, false);
  if (g < s.groups && interior(g)) g = diagonal_interior(s, p, g, column(g), row(g), interior);
  while (g < s.groups) s.fallback_fresh(g++, false);
}

// --- the entry ---------------------------------------------------------------------------
template <class Layout>
struct EdgePaths {
  const Span<Layout>& s;
  Cursor& c;

  UNORM8_INLINE void general() const { general_path(s, c); }
  UNORM8_INLINE void row(const OriginTaps& t) const {
    // Forward when step.x >= 0 (NaN goes backward).
    const bool forward = (simd::sign_bits(simd::cmple_f32(simd::zero_f32(), s.step)) & 1) != 0;
    row_path<Layout, false>(s, c, t, forward);
  }
  UNORM8_INLINE void constant() const {  // every pixel at O
    s.fill_colour(0, s.groups, reinterpret_cast<f32x4>(single_read<Layout>()(
                                   s.d, reinterpret_cast<float4>(s.origin))));
  }
  template <int Dir>
  UNORM8_INLINE void horizontal(const IntegralSpan& p, const OriginTaps&) const {
    span::horizontal<Layout, Dir>(s, p);
  }
  template <int Case>
  UNORM8_INLINE void diagonal(const IntegralSpan& p) const {
    diagonal_path<Layout, Case>(s, p);
  }
};

template <class Layout>
UNORM8_INLINE std::int32_t edge_clamped_span(quad2d::Read4Entry read4, const ImageDescriptor* d,
                                             std::int32_t start_index, std::size_t count,
                                             f32x4 origin, f32x4 step, const Output& out) {
  const std::size_t groups = group_count(count);
  if (groups == 0) return 0;
  const ReadSlots k(d);
  // O: the minimum takes the cap where the origin is NaN.
  const f32x4 o = simd::min_f32(origin, simd::splat_f32(1073741824.0f));
  const Span<Layout> s{d, k, read4, start_index, groups, o, step, out};
  Cursor c(groups, start_index, k, out);
  choose_path(s, count, EdgePaths<Layout>{s, c});
  return 0;
}

}  // namespace

UNORM8_SPAN_ENTRIES(unnormalized_linear_clamp_edge, edge_clamped_span)

}  // namespace span
UNORM8_NAMESPACE_END
