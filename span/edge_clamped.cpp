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
#include "span/kernels.h"
#include "span/plan.h"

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

// The call's arguments and the values every path shares.
template <class Layout>
struct Span {
  const ImageDescriptor* d;
  const ReadSlots& k;
  quad2d::Read4Entry read4;
  std::int32_t start;
  std::size_t groups;
  f32x4 origin;  // O
  f32x4 step;
  const Output& out;

  // The sample points of group g's lanes from their span indices, formed afresh: lane k
  // at float(startIndex + 4g + k), the sum in 32 bits.
  UNORM8_INLINE f32x4 fresh_index(std::size_t g) const {
    const std::uint32_t first = static_cast<std::uint32_t>(start) + 4u * static_cast<std::uint32_t>(g);
    return simd::to_f32(
        simd::add_i32(simd::splat_i32(static_cast<std::int32_t>(first)), k.lane_index()));
  }
  UNORM8_INLINE f32x4 x_at(f32x4 index) const {
    return simd::add(simd::broadcast<0>(origin), simd::mul(simd::broadcast<0>(step), index));
  }
  UNORM8_INLINE f32x4 y_at(f32x4 index) const {
    return simd::add(simd::broadcast<1>(origin), simd::mul(simd::broadcast<1>(step), index));
  }
  UNORM8_INLINE void fallback(std::size_t g, f32x4 x, f32x4 y) const {
    out.store(g, read4(d, reinterpret_cast<float4>(x), reinterpret_cast<float4>(y)));
  }
  // The four-wide read of group g at its fresh points; along a row every y is O.y.
  UNORM8_INLINE void fallback_fresh(std::size_t g, bool along_row) const {
    const f32x4 index = fresh_index(g);
    fallback(g, x_at(index), along_row ? simd::broadcast<1>(origin) : y_at(index));
  }
  // The single-pixel read at pixel 0 of group g, (O.x + step.x float(startIndex + 4g),
  // O.y), lanes 2 and 3 those of O.
  UNORM8_INLINE f32x4 edge_colour(std::size_t g) const {
    const f32x4 point = simd::with_lane0(x_at(simd::broadcast<0>(fresh_index(g))), origin);
    return reinterpret_cast<f32x4>(
        single_read<Layout>()(d, reinterpret_cast<float4>(point)));
  }
  UNORM8_INLINE void fill(std::size_t from, std::size_t to, f32x4 colour) const {
    const f32x16 q = Layout::uniform(colour);
    for (std::size_t g = from; g < to; ++g) out.store(g, q);
  }
};

// --- the general path ---------------------------------------------------------------
// Every group from its carried index vector: the clamp-to-edge taps and weights of each
// lane's own point, both taps clamped to [0, maxIndex], the texels by the unsigned row
// rule, the scaled blend along x and y.
template <class Layout>
UNORM8_INLINE void general_path(const Span<Layout>& s, Cursor& c) {
  const ImageDescriptor* d = s.d;
  const f32x16 scale = sampling::scale_group(s.k);
  for (; !c.done(); c.next()) {
    const f32x4 size = simd::load_f32x4(d->size);
    const i32x4 max_index = simd::load_i32x4(d->maxIndex);
    const f32x4 index = c.index();
    const quad2d::Taps t{sampling::linear_taps<kClampEdge, false>(
                             s.x_at(index), simd::broadcast<0>(size), simd::broadcast_i32<0>(max_index)),
                         sampling::linear_taps<kClampEdge, false>(
                             s.y_at(index), simd::broadcast<1>(size), simd::broadcast_i32<1>(max_index))};
    const bool one_column = simd::all_lanes(simd::cmpeq_i32(t.x.i0, t.x.i1));
    const bool one_row = simd::all_lanes(simd::cmpeq_i32(t.y.i0, t.y.i1));
    const quad2d::Fetch<Layout> f{d, s.k, t, one_column, one_row, scale};
    c.store(f.template gather_path<false>());
  }
}

// --- the row path ------------------------------------------------------------------------
// The largest float not above m: float(m) rounds up for some m of 2^24 and more.
UNORM8_INLINE float float_not_above(std::int32_t m) {
  float f = static_cast<float>(m);
  // f is whole and at most 2^31 (which is above every m).
  if (f >= 2147483648.0f || static_cast<std::int32_t>(f) > m) {
    std::uint32_t bits;
    __builtin_memcpy(&bits, &f, 4);
    --bits;  // m >= 2^24 > 0: the next float down
    __builtin_memcpy(&f, &bits, 4);
  }
  return f;
}

template <class Layout>
UNORM8_INLINE void row_path(const Span<Layout>& s, Cursor& c, const OriginTaps& t) {
  const ImageDescriptor* d = s.d;
  const ReadSlots& k = s.k;
  const f32x4 half = k.half_texel();
  const f32x4 last = simd::splat_f32(float_not_above(d->maxIndex[0]));
  const bool forward = (simd::sign_bits(simd::cmple_f32(simd::zero_f32(), s.step)) & 1) != 0;
  const f32x4 y = simd::broadcast<1>(s.origin);
  const auto x_of = [&]() UNORM8_LAMBDA_INLINE { return s.x_at(c.index()); };
  // A lane outside: its first tap left of column 0, its second right of the last, or NaN.
  const auto left = [&](f32x4 x) UNORM8_LAMBDA_INLINE { return simd::cmplt_f32(x, half); };
  const auto right = [&](f32x4 x) UNORM8_LAMBDA_INLINE {
    return simd::cmplt_f32(last, simd::sub(x, half));
  };

  f32x4 x = x_of();
  while (!c.done() &&
         simd::sign_bits(simd::bit_or(simd::bit_or(left(x), right(x)), simd::is_nan(x))) != 0) {
    s.fallback(c.group(), x, y);
    c.next();
    x = x_of();
  }
  if (!c.done()) {
    const std::uintptr_t top = sampling::pixel_address(d, 0, t.y0());
    const std::uintptr_t bottom = top + static_cast<std::uintptr_t>(d->rowPitch);
    const bool two_rows = t.by() != 0;
    const f32x16 scale = sampling::scale_group(k);
    const f32x16 fy = simd::repeat4(t.fy());
    for (;;) {
      const f32x4 u = simd::add(x, simd::splat_f32(-0.5f));
      const f32x4 floor_u = simd::floor_f32(u);
      const i32x4 c0 = simd::trunc_i32(floor_u);  // whole and inside: exact
      const i32x4 c1 = simd::sub_i32(c0, simd::cmpneq_f32(floor_u, u));
      const f32x16 wx = Layout::weights(simd::sub(u, floor_u));
      const bool one_column = simd::all_lanes(simd::cmpeq_i32(c0, c1));
      const auto texels = [&](std::uintptr_t row, i32x4 column) UNORM8_LAMBDA_INLINE {
        const i32x4 words = sampling::fetch_words<false>(
            [&](auto lane) {
              return row + sampling::address_index(simd::lane<decltype(lane)::value>(column)) * 4u;
            },
            0);
        return Layout::gathered_values(k, words) * scale;
      };
      const auto row_value = [&](std::uintptr_t row) UNORM8_LAMBDA_INLINE {
        const f32x16 a = texels(row, c0);
        if (one_column) return a;
        return sampling::blend(a, texels(row, c1), wx);
      };
      const f32x16 top_value = row_value(top);
      c.store(two_rows ? sampling::blend(top_value, row_value(bottom), fy) : top_value);
      c.next();
      if (c.done()) break;
      x = x_of();
      const i32x4 leaves = simd::bit_or(forward ? right(x) : left(x), simd::is_nan(x));
      if (simd::sign_bits(leaves) != 0) break;
    }
  }
  for (; !c.done(); c.next()) s.fallback(c.group(), x_of(), y);
}

// --- the horizontal integral-step paths -------------------------------------------------
// Dir +1: the span moves right (dx > 0); -1: left (dx < 0). X is the first tap of pixel
// 0 of the group at hand; pixel 3 has X + 3 dx. The runs, tested on one pixel each:
//                        rightward              leftward
//   leading edge colour  x1 of pixel 3 < 0      x0 of pixel 3 >= width
//   entry group          x0 of pixel 0 < 0      x1 of pixel 0 >= width
//   interior             x1 of pixel 3 < width  x0 of pixel 3 >= 0
//   exit group           x0 of pixel 0 < width  x1 of pixel 0 >= 0
// then the trailing edge colour for every group left.
template <class Layout, int Dir>
UNORM8_INLINE void horizontal_path(const Span<Layout>& s, const IntegralSpan& p) {
  const std::int64_t dx = p.dx, bx = p.bx, width = p.width;
  const auto column = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    return static_cast<std::int64_t>(p.column) + 4 * dx * static_cast<std::int64_t>(g);
  };
  const auto leading = [&](std::int64_t x) UNORM8_LAMBDA_INLINE {
    return Dir > 0 ? x + 3 * dx + bx < 0 : x + 3 * dx >= width;
  };
  const auto entry = [&](std::int64_t x) UNORM8_LAMBDA_INLINE {
    return Dir > 0 ? x < 0 : x + bx >= width;
  };
  const auto interior = [&](std::int64_t x) UNORM8_LAMBDA_INLINE {
    return Dir > 0 ? x + 3 * dx + bx < width : x + 3 * dx >= 0;
  };
  const auto exit = [&](std::int64_t x) UNORM8_LAMBDA_INLINE {
    return Dir > 0 ? x < width : x + bx >= 0;
  };

  std::size_t g = 0;
  if (leading(column(0))) {
    const f32x4 colour = s.edge_colour(0);
    do s.out.store(g++, Layout::uniform(colour));
    while (g < s.groups && leading(column(g)));
  }
  if (g < s.groups && entry(column(g))) s.fallback_fresh(g++, true);
  if (g < s.groups && interior(column(g))) {
    // The rows: row R blended with R + 1 by fy; a row above the image reads row 0 alone,
    // one at or below the last reads the last row alone.
    const std::int32_t last_row = s.d->maxIndex[1];
    const std::int32_t row = p.row < 0 ? 0 : p.row >= last_row ? last_row : p.row;
    const bool blend = p.row >= 0 && p.row < last_row && p.by != 0;
    const RowPass top{sampling::pixel_address(s.d, 0, row), static_cast<std::int32_t>(column(g)),
                      g, s.groups, p.dx, simd::repeat4(p.fx)};
    const auto more = [&](std::size_t h) UNORM8_LAMBDA_INLINE { return interior(column(h)); };
    const auto pass = [&](const RowPass& r, const auto& put) UNORM8_LAMBDA_INLINE {
      if (p.dx == Dir) {
        if (p.bx == 0) return unit_single_kernel<Layout, Dir>(s.k, r, more, put);
        return Sliding<Layout, Dir>::run(s.k, r, p.width, put);
      }
      const std::uintptr_t first = r.at(r.x0), stride = sampling::address_index(4 * dx);
      if (p.bx == 0)
        return strided_kernel<Layout, false>(s.k, first, stride, r.g0, r.groups, r.fx, more, put);
      return strided_kernel<Layout, true>(s.k, first, stride, r.g0, r.groups, r.fx, more, put);
    };
    const std::size_t end = pass(top, StorePut{s.out});
    if (blend) {
      RowPass bottom = top;
      bottom.row += static_cast<std::uintptr_t>(s.d->rowPitch);
      pass(bottom, BlendPut{s.out, simd::repeat4(p.fy)});
    }
    g = end;
  }
  if (g < s.groups && exit(column(g))) s.fallback_fresh(g++, true);
  if (g < s.groups) s.fill(g, s.groups, s.edge_colour(g));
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
  const auto column = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    return static_cast<std::int64_t>(p.column) + 4 * dx * static_cast<std::int64_t>(g);
  };
  const auto row = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    return static_cast<std::int64_t>(p.row) + 4 * dy * static_cast<std::int64_t>(g);
  };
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
  if (g < s.groups && interior(g)) {
    const std::uintptr_t first = sampling::pixel_address(s.d, column(g), row(g));
    const std::uintptr_t stride = sampling::address_index(4 * dx) +
                                  sampling::address_index(dy) * static_cast<std::uintptr_t>(s.d->rowPitch);
    const f32x16 fx = simd::repeat4(p.fx);
    const auto pass = [&](std::uintptr_t at, const auto& put) UNORM8_LAMBDA_INLINE {
      if (p.bx == 0) return strided_kernel<Layout, false>(s.k, at, stride, g, s.groups, fx, interior, put);
      return strided_kernel<Layout, true>(s.k, at, stride, g, s.groups, fx, interior, put);
    };
    const std::size_t end = pass(first, StorePut{s.out});
    if (p.by != 0)
      pass(first + static_cast<std::uintptr_t>(s.d->rowPitch), BlendPut{s.out, simd::repeat4(p.fy)});
    g = end;
  }
  while (g < s.groups) s.fallback_fresh(g++, false);
}

// --- the entry ---------------------------------------------------------------------------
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

  const AxisTests passes = entry_tests(k, WriteSlots(d->writeConstants), o, step, start_index, count);
  if (!passes.y) {
    general_path(s, c);
    return 0;
  }
  const OriginTaps taps(o);
  const bool along_row = (simd::sign_bits(simd::cmpeq_f32(step, simd::zero_f32())) & 2) != 0;
  if (!passes.x) {
    if (along_row && taps.y0() >= 0 && taps.y0() + taps.by() <= d->maxIndex[1]) {
      row_path(s, c, taps);
    } else {
      general_path(s, c);
    }
    return 0;
  }
  const std::int32_t dx = simd::lane<0>(integer_steps(step));
  if (along_row && dx == 0) {  // every pixel at O
    s.fill(0, groups, reinterpret_cast<f32x4>(single_read<Layout>()(d, reinterpret_cast<float4>(o))));
    return 0;
  }
  IntegralSpan p;
  if (!integral_span(d, taps, step, start_index, groups, p)) {
    general_path(s, c);
    return 0;
  }
  if (along_row) {
    if (dx > 0) {
      horizontal_path<Layout, +1>(s, p);
    } else {
      horizontal_path<Layout, -1>(s, p);
    }
    return 0;
  }
  switch ((p.dx < 0 ? 1 : 0) + (p.dy < 0 ? 2 : 0)) {
    case 0:
      diagonal_path<Layout, 0>(s, p);
      break;
    case 1:
      diagonal_path<Layout, 1>(s, p);
      break;
    case 2:
      diagonal_path<Layout, 2>(s, p);
      break;
    default:
      diagonal_path<Layout, 3>(s, p);
      break;
  }
  return 0;
}

}  // namespace

UNORM8_SPAN_ENTRIES(unnormalized_linear_clamp_edge, edge_clamped_span)

}  // namespace span
UNORM8_NAMESPACE_END
