// What the two bilinear span fast paths share beyond the entry tests: the call's
// context (its sample points, the edge-straddle fallback, group fills), the horizontal
// integral-step paths with their five runs, and the interior of the paths across rows.
//
// The horizontal paths (step.y zero; Dir +1 for dx > 0, -1 for dx < 0) cut the span into
// runs, each tested on one pixel of the group at hand (X its pixel 0's first tap, pixel
// 3 at X + 3 dx, bx the second-tap offset, W the last column):
//                        rightward              leftward
//   leading run          X + 3 dx + bx < 0      X + 3 dx > W
//   entry group          X < 0                  X + bx > W
//   interior             X + 3 dx + bx <= W     X + 3 dx >= 0
//   exit group           X <= W                 X + bx >= 0
//   trailing run         every group left
// The leading and trailing runs are the read's own (the edge colour of the clamp-to-edge
// span, zeros of the border-colour span); the entry and exit groups go to the four-wide
// read of the same sampler and layout; the interior to the kernels and the two-pass
// vertical blend.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quad2d/read4_2d.h"
#include "span/cursor.h"
#include "span/kernels.h"
#include "span/plan.h"

UNORM8_NAMESPACE_BEGIN
namespace span {

// The call's arguments and the values every path shares.
template <class Layout>
struct SpanContext {
  const ImageDescriptor* d;
  const ReadSlots& k;
  quad2d::Read4Entry read4;
  std::int32_t start;
  std::size_t groups;
  f32x4 origin;  // the origin the read samples from (capped by the clamp-to-edge span)
  f32x4 step;
  const Output& out;

  // The span indices of group g's lanes formed afresh: float(startIndex + 4g + k), the
  // sum in 32 bits.
  UNORM8_INLINE f32x4 fresh_index(std::size_t g) const {
    const std::uint32_t first =
        static_cast<std::uint32_t>(start) + 4u * static_cast<std::uint32_t>(g);
    return simd::to_f32(
        simd::add_i32(simd::splat_i32(static_cast<std::int32_t>(first)), k.lane_index()));
  }
  UNORM8_INLINE f32x4 x_at(f32x4 index) const { return Line(origin, step).x(index); }
  UNORM8_INLINE f32x4 y_at(f32x4 index) const { return Line(origin, step).y(index); }
  UNORM8_INLINE void fallback(std::size_t g, f32x4 x, f32x4 y) const {
    out.store(g, read4(d, reinterpret_cast<float4>(x), reinterpret_cast<float4>(y)));
  }
  // The four-wide read of group g at its fresh points; along a row every y is origin.y.
  UNORM8_INLINE void fallback_fresh(std::size_t g, bool along_row) const {
    const f32x4 index = fresh_index(g);
    fallback(g, x_at(index), along_row ? simd::broadcast<1>(origin) : y_at(index));
  }
  UNORM8_INLINE void fill(std::size_t from, std::size_t to, f32x16 q) const {
    for (std::size_t g = from; g < to; ++g) out.store(g, q);
  }
  UNORM8_INLINE void fill_colour(std::size_t from, std::size_t to, f32x4 colour) const {
    fill(from, to, Layout::uniform(colour));
  }
};

// --- the row path -----------------------------------------------------------------------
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

// The row path: every pixel on the one or two rows of the origin (y0, and y0 + 1 where
// fy is not zero, both inside the image), x from the carried index vector. A lane is
// outside when its first tap lies left of column 0 (x < halfTexel), its second right of
// the last column (x - halfTexel above the largest float not above maxIndex.x), or x is
// NaN. Groups with a lane outside go to the four-wide read until the first group
// wholly inside; then the interior, each lane's own taps and weight on the fixed rows
// (the scaled blend), until a lane of the next group leaves through the exit edge (the
// right edge going forward, the left going backward) or is NaN; then the four-wide read
// for the rest. With Border (the border-colour span) groups before the image whose
// every lane lies wholly beyond the entry edge (x <= -halfTexel forward, size.x <= x -
// halfTexel backward) are zero groups, and after the interior the four-wide read serves
// only until a group whose every lane is wholly left or right of the image: it and every
// later group are zero groups.
template <class Layout, bool Border>
UNORM8_INLINE void row_path(const SpanContext<Layout>& s, Cursor& c, const OriginTaps& t,
                            bool forward) {
  const ImageDescriptor* d = s.d;
  const ReadSlots& k = s.k;
  const f32x4 half = k.half_texel();
  const f32x4 last = simd::splat_f32(float_not_above(d->maxIndex[0]));
  const f32x4 y = simd::broadcast<1>(s.origin);
  const auto x_of = [&]() UNORM8_LAMBDA_INLINE { return s.x_at(c.index()); };
  const auto left = [&](f32x4 x) UNORM8_LAMBDA_INLINE { return simd::cmplt_f32(x, half); };
  const auto right = [&](f32x4 x) UNORM8_LAMBDA_INLINE {
    return simd::cmplt_f32(last, simd::sub(x, half));
  };
  // Both taps beyond an edge.
  const f32x4 minus_half = simd::sub(simd::zero_f32(), half);
  const f32x4 width = simd::broadcast<0>(simd::load_f32x4(d->size));
  const auto wholly_left = [&](f32x4 x) UNORM8_LAMBDA_INLINE {
    return simd::cmple_f32(x, minus_half);
  };
  const auto wholly_right = [&](f32x4 x) UNORM8_LAMBDA_INLINE {
    return simd::cmple_f32(width, simd::sub(x, half));
  };

  f32x4 x = x_of();
  if constexpr (Border) {
    while (!c.done() && simd::all_lanes(forward ? wholly_left(x) : wholly_right(x))) {
      c.store_zero();
      c.next();
      x = x_of();
    }
  }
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
  for (; !c.done(); c.next()) {
    x = x_of();
    if constexpr (Border) {
      if (simd::all_lanes(simd::bit_or(wholly_left(x), wholly_right(x)))) break;
    }
    s.fallback(c.group(), x, y);
  }
  c.zero_rest();
}

// The rows of a horizontal interior: the top row and, when blended, the row below. A row
// outside the image is never read: with the top row outside pass one writes zeros over
// the groups its kernel walks; with the row below outside pass two blends zero in,
// out - fy out, over the groups the interior test admits.
struct InteriorRows {
  std::uintptr_t top, bottom;
  bool top_inside, bottom_inside, blend;
  f32x16 fy;
};

// The interior of a horizontal path from group g (found inside): pass one, then pass
// two. Returns the first group after the interior.
template <class Layout, class Taps, int Dir, class Interior>
UNORM8_INLINE std::size_t horizontal_interior(const SpanContext<Layout>& s, const IntegralSpan& p,
                                              const InteriorRows& rows, std::size_t g,
                                              std::int32_t x, const Interior& interior) {
  const RowPass top{rows.top, x, g, s.groups, simd::repeat4(p.fx)};
  const bool pair = p.bx != 0;
  const StorePut store{s.out};
  std::size_t end =
      rows.top_inside
          ? row_kernel<Layout, Taps, Dir, false>(s.k, top, p.dx, pair, p.width, interior, store)
          : row_kernel<Layout, Taps, Dir, true>(s.k, top, p.dx, pair, p.width, interior, store);
  if (rows.blend) {
    const BlendPut blend{s.out, rows.fy};
    if (rows.bottom_inside) {
      RowPass bottom = top;
      bottom.row = rows.bottom;
      row_kernel<Layout, Taps, Dir, false>(s.k, bottom, p.dx, pair, p.width, interior, blend);
    } else {
      end = strided_kernel<Layout, false, true>(s.k, 0, 0, g, s.groups, top.fx, interior, blend);
    }
  }
  return end;
}

// A horizontal integral-step path. `runs` supplies what is the read's own:
//   calls_fallback   whether the entry and exit groups may be read (an image with columns);
//   leading(g0, g1)  fills the leading run, groups [g0, g1);
//   trailing(g)      fills groups g .. groups - 1.
template <class Layout, class Taps, int Dir, class Runs>
UNORM8_INLINE void horizontal_path(const SpanContext<Layout>& s, const IntegralSpan& p,
                                   const InteriorRows& rows, const Runs& runs) {
  const std::int64_t dx = p.dx, bx = p.bx, last = static_cast<std::int64_t>(p.width) - 1;
  const auto column = [&](std::size_t g) UNORM8_LAMBDA_INLINE { return p.column_of(g); };
  const auto leading = [&](std::int64_t x) UNORM8_LAMBDA_INLINE {
    return Dir > 0 ? x + 3 * dx + bx < 0 : x + 3 * dx > last;
  };
  const auto entry = [&](std::int64_t x) UNORM8_LAMBDA_INLINE {
    return Dir > 0 ? x < 0 : x + bx > last;
  };
  const auto inside = [&](std::int64_t x) UNORM8_LAMBDA_INLINE {
    return Dir > 0 ? x + 3 * dx + bx <= last : x + 3 * dx >= 0;
  };
  const auto exit = [&](std::int64_t x) UNORM8_LAMBDA_INLINE {
    return Dir > 0 ? x <= last : x + bx >= 0;
  };

  std::size_t g = 0;
  while (g < s.groups && leading(column(g))) ++g;
  if (g > 0) runs.leading(0, g);
  if (g < s.groups && runs.calls_fallback() && entry(column(g))) s.fallback_fresh(g++, true);
  if (g < s.groups && inside(column(g))) {
    const auto interior = [&](std::size_t h) UNORM8_LAMBDA_INLINE { return inside(column(h)); };
    g = horizontal_interior<Layout, Taps, Dir>(s, p, rows, g, static_cast<std::int32_t>(column(g)),
                                               interior);
  }
  if (g < s.groups && runs.calls_fallback() && exit(column(g))) s.fallback_fresh(g++, true);
  if (g < s.groups) runs.trailing(g);
}

// The interior of a path across rows from group g (found inside): the strided kernels
// at the byte stride 4 dx + dy rowPitch from pixel to pixel, pass two one row further.
// Every row of the interior lies inside the image. Returns the first group after it.
template <class Layout, class Interior>
UNORM8_INLINE std::size_t diagonal_interior(const SpanContext<Layout>& s, const IntegralSpan& p,
                                            std::size_t g, std::int64_t x, std::int64_t y,
                                            const Interior& interior) {
  const std::uintptr_t pitch = static_cast<std::uintptr_t>(s.d->rowPitch);
  const std::uintptr_t first = sampling::pixel_address(s.d, x, y);
  const std::uintptr_t stride = sampling::address_index(4 * static_cast<std::int64_t>(p.dx)) +
                                sampling::address_index(p.dy) * pitch;
  const f32x16 fx = simd::repeat4(p.fx);
  const auto pass = [&](std::uintptr_t at, const auto& put) UNORM8_LAMBDA_INLINE {
    if (p.bx == 0)
      return strided_kernel<Layout, false, false>(s.k, at, stride, g, s.groups, fx, interior, put);
    return strided_kernel<Layout, true, false>(s.k, at, stride, g, s.groups, fx, interior, put);
  };
  const std::size_t end = pass(first, StorePut{s.out});
  if (p.by != 0) pass(first + pitch, BlendPut{s.out, simd::repeat4(p.fy)});
  return end;
}

// --- the path choice ---------------------------------------------------------------------
// The choice of path both bilinear fast paths make once per call, after their own
// preliminaries (the clamp-to-edge span caps the origin, the border-colour span may
// already have written every group as zero):
//   y fails the entry tests                                 general
//   y passes, x fails: step.y zero, both origin rows inside row, else general
//   both pass: step.y zero, dx zero                          constant
//   both pass, the range guard fails                         general
//   both pass: step.y zero                                   horizontal<+1 or -1>
//   both pass: step.y not zero                               diagonal<(dx < 0) + 2 (dy < 0)>
// `paths` holds them: general(), row(taps), constant(), horizontal<Dir>(span, taps) and
// diagonal<Case>(span).
template <class Layout, class Paths>
UNORM8_INLINE void choose_path(const SpanContext<Layout>& s, std::size_t count, const Paths& paths) {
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
  if (along_row && dx == 0) return paths.constant();
  IntegralSpan p;
  if (!integral_span(s.d, taps, s.step, s.start, s.groups, p)) return paths.general();
  if (along_row) {
    if (dx > 0) return paths.template horizontal<+1>(p, taps);
    return paths.template horizontal<-1>(p, taps);
  }
  switch ((p.dx < 0 ? 1 : 0) + (p.dy < 0 ? 2 : 0)) {
    case 0:
      return paths.template diagonal<0>(p);
    case 1:
      return paths.template diagonal<1>(p);
    case 2:
      return paths.template diagonal<2>(p);
    default:
      return paths.template diagonal<3>(p);
  }
}

}  // namespace span
UNORM8_NAMESPACE_END
