// The zones of the integral-step paths of the two bilinear span fast paths: the
// horizontal paths (step.y zero) and the sloped ones (step.y not zero), each a walk over
// runs of groups that the span's policy, `Runs`, fills where they are its own:
//   Taps              the kernels' policy (kernels.h);
//   kRunsAcrossRows   whether the sloped paths have leading and trailing runs (the
//                     border-colour span's zero groups); without them every group
//                     outside the interior goes to the four-wide read;
//   calls_fallback()  whether the entry and exit groups may be read (an image with
//                     columns);
//   leading(g0, g1)   fills the leading run, groups [g0, g1);
//   trailing(g)       fills groups g .. groups - 1.
//
// The horizontal paths (Dir +1 for dx > 0, -1 for dx < 0) cut the span into runs, each
// tested on one pixel of the group at hand (X its pixel 0's first tap, pixel 3 at
// X + 3 dx, bx the second-tap offset, W the last column):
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

#include "sampling/address.h"
#include "span/context.h"
#include "span/kernels.h"
#include "span/plan.h"

UNORM8_NAMESPACE_BEGIN
namespace span {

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
  const std::int32_t w = p.last_column;
  std::size_t end =
      rows.top_inside
          ? row_kernel<Layout, Taps, Dir, false>(s.k, top, p.dx, pair, w, interior, store)
          : row_kernel<Layout, Taps, Dir, true>(s.k, top, p.dx, pair, w, interior, store);
  if (rows.blend) {
    const BlendPut blend{s.out, rows.fy};
    if (rows.bottom_inside) {
      RowPass bottom = top;
      bottom.row = rows.bottom;
      row_kernel<Layout, Taps, Dir, false>(s.k, bottom, p.dx, pair, w, interior, blend);
    } else {
      end = strided_kernel<Layout, false, true>(s.k, 0, 0, g, s.groups, top.fx, interior, blend);
    }
  }
  return end;
}

// A horizontal integral-step path over the span's Runs policy.
template <class Layout, int Dir, class Runs>
UNORM8_INLINE void horizontal_path(const SpanContext<Layout>& s, const IntegralSpan& p,
                                   const InteriorRows& rows, const Runs& runs) {
  using Taps = typename Runs::Taps;
  const std::int64_t dx = p.dx, bx = p.bx, last = p.last_column;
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

// The interior of a sloped path from group g (found inside): the strided kernels at the
// byte stride 4 dx + dy rowPitch from pixel to pixel, pass two one row further. Every
// row of the interior lies inside the image. Returns the first group after it.
template <class Layout, class Interior>
UNORM8_INLINE std::size_t sloped_interior(const SpanContext<Layout>& s, const IntegralSpan& p,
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

// A sloped integral-step path (step.y not zero) over the span's Runs policy, by sign
// case (dx < 0) + 2 (dy < 0). With X, Y the first taps of pixel 0 of the group at hand
// (pixel 3 at X + 3 dx, Y + 3 dy), bx, by the second-tap offsets and W, H the last
// column and row, the zones in order:
//   1. with kRunsAcrossRows, the leading run: groups while pixel 3 lies wholly beyond
//      the row entry edge (its last row above row 0 going down, its first row below
//      row H going up), then while it lies wholly beyond the side entry edge;
//   2. entry groups (the four-wide read) while pixel 0 has a tap beyond an entry edge;
//      after a leading run a leftward span has at most one;
//   3. the interior while pixel 3 lies inside both exit edges;
//   4. exit groups (the four-wide read): with kRunsAcrossRows until pixel 0 lies wholly
//      beyond both exit edges (one group leftward), else every group left;
//   5. with kRunsAcrossRows, the trailing run.
// Zones 2 and 4 are skipped where the policy calls no fallback (an image without
// columns).
template <class Layout, int Case, class Runs>
UNORM8_INLINE void sloped_path(const SpanContext<Layout>& s, const IntegralSpan& p,
                               const Runs& runs) {
  constexpr bool kLeftward = (Case & 1) != 0, kUpward = (Case & 2) != 0;
  constexpr bool kRuns = Runs::kRunsAcrossRows;
  const std::int64_t dx = p.dx, dy = p.dy, bx = p.bx, by = p.by;
  const std::int64_t w = p.last_column, h = p.last_row;
  const auto column = [&](std::size_t g) UNORM8_LAMBDA_INLINE { return p.column_of(g); };
  const auto row = [&](std::size_t g) UNORM8_LAMBDA_INLINE { return p.row_of(g); };
  const auto beyond_row_entry = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    return kUpward ? row(g) + 3 * dy > h : row(g) + 3 * dy + by < 0;
  };
  const auto beyond_side_entry = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    return kLeftward ? column(g) + 3 * dx > w : column(g) + 3 * dx + bx < 0;
  };
  const auto entering = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    const std::int64_t x = column(g), y = row(g);
    return (kLeftward ? x + bx > w : x < 0) || (kUpward ? y + by > h : y < 0);
  };
  const auto interior = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    const std::int64_t x = column(g) + 3 * dx, y = row(g) + 3 * dy;
    return (kLeftward ? x >= 0 : x + bx <= w) && (kUpward ? y >= 0 : y + by <= h);
  };
  const auto gone = [&](std::size_t g) UNORM8_LAMBDA_INLINE {
    const std::int64_t x = column(g), y = row(g);
    return (kUpward ? y + by < 0 : y > h) && (kLeftward ? x + bx < 0 : x > w);
  };
  constexpr bool kOneEdgeGroup = kRuns && kLeftward;

  std::size_t g = 0;
  const std::size_t groups = s.groups;
  if constexpr (kRuns) {
    while (g < groups && beyond_row_entry(g)) ++g;
    while (g < groups && beyond_side_entry(g)) ++g;
    runs.leading(0, g);
  }
  const bool edge_groups = runs.calls_fallback();
  if (edge_groups) {
    if constexpr (kOneEdgeGroup) {
      if (g < groups && entering(g)) s.fallback_fresh(g++, false);
    } else {
      while (g < groups && entering(g)) s.fallback_fresh(g++, false);
    }
  }
  if (g < groups && interior(g)) g = sloped_interior(s, p, g, column(g), row(g), interior);
  if (edge_groups) {
    if constexpr (kOneEdgeGroup) {
      if (g < groups && !gone(g)) s.fallback_fresh(g++, false);
    } else {
      while (g < groups && !(kRuns && gone(g))) s.fallback_fresh(g++, false);
    }
  }
  if constexpr (kRuns) runs.trailing(g);
}

}  // namespace span
UNORM8_NAMESPACE_END
