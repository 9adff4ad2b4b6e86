// Entries: __read_array_2d_ff_{unnormalized,normalized}_nearest_clamp[_transposed]
// _unorm8_1rgb_<ISA>, the span reads of nearest filtering with the border colour. Every
// pixel gets the colour of the texel (trunc(u), trunc(v)) at its sample point (u, v in
// texels: the point itself, or times the size when normalized), or (0, 0, 0, 0) where
// that lies outside the image. Two paths:
// - the per-group path samples every group inline exactly as the four-wide nearest
//   border read of the same sampler and layout does;
// - the unit-step row shortcut serves a span along one row one column per pixel
//   (step (1, 0)) whose sample points keep their columns: the groups before the image
//   and after it are written as zeros without reading it, the group straddling each
//   edge goes to the four-wide read, and every group in between is one 16-byte load of
//   the row (normalized spans move a whole width per pixel and have no such groups).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/fill.h"
#include "quad2d/nearest.h"
#include "span/entries.h"
#include "span/plan.h"

UNORM8_NAMESPACE_BEGIN
namespace span {
namespace {

using sampling::WriteSlots;

UNORM8_INLINE bool lane0(i32x4 mask) { return (simd::sign_bits(mask) & 1) != 0; }
UNORM8_INLINE bool none_lane(i32x4 mask) { return simd::sign_bits(mask) == 0; }

// Whether no sample point of the call rounds up to the next whole number, which is what
// the row shortcut's columns rest on: its interior reads consecutive columns from the
// first interior group's, and the transposed unnormalized entries test and read the
// edge groups at a carried x (origin.x + index, then whole numbers added).
//
// A point's exact sum w + f (w whole, f the fraction of origin.x) rounds to a value
// below w + 1 when w + 1 - U lies on its grid and f <= 1 - U: rounding to nearest never
// passes a grid value above the sum. Every point of span indices first .. last, and
// every carried x while none has rounded up, is smaller in magnitude than
// P = |origin.x| + max(|first|, |last|) + 1; so its grid has a spacing of at most
// U = 2^(e - 23), 2^e the power of two at or below P (from P rounded up or down: its
// power of two is never below the exact one's), and w + 1 - U lies on it. The test is
// strict because the fraction of an origin between -0.5 and 0 is itself rounded (by at
// most 2^-25): f < 1 - U on the rounded fraction keeps the exact one at or below 1 - U.
UNORM8_INLINE bool points_keep_their_columns(f32x4 x0, std::int64_t first, std::int64_t last) {
  const std::int64_t reach = std::max(std::llabs(first), std::llabs(last));  // below 2^24
  const f32x4 bound = simd::add(
      simd::add(simd::abs_f32(x0), simd::to_f32(simd::splat_i32(static_cast<std::int32_t>(reach)))),
      simd::splat_f32(1.0f));
  const f32x4 power = simd::as_f32(simd::bit_and(simd::as_i32(bound), simd::splat_i32(0x7f800000)));
  const f32x4 spacing = simd::mul(power, simd::splat_f32(0x1p-23f));
  // An infinite spacing (an origin near the float limit) fails.
  return lane0(simd::cmplt_f32(fraction(x0), simd::sub(simd::splat_f32(1.0f), spacing)));
}

// Whether the span takes the row shortcut: step (1, 0), the stable-fraction test, and
// the limits within which its premise holds.
//
// The stable-fraction test of origin.x (stable_fraction, plan.h), n a 32-bit (wrapping)
// threshold index: the last span index requested, startIndex + count - 1, in the AVX10
// build, and count - 1 in the SSE builds. It bounds the fraction by the span indices
// alone. The premise also needs exact index lanes and single-precision columns: the
// shortcut is taken only while every span index of the call (and the image width) stays
// within 2^23 in magnitude, tested in 64-bit arithmetic; and, for the unnormalized
// entries, only where no point rounds up to the next whole number
// (points_keep_their_columns, over every pixel written, the up to three past the count
// included). The normalized entries have no interior: each of their groups is a zero
// run or an edge group read at its own points, and the tests that delimit them (x >= 0,
// width x < width) hold for the points as they are. Beyond these limits the per-group
// path serves the call, which samples every pixel at its own point and never leaves the
// image.
template <bool Normalized>
UNORM8_INLINE bool takes_row_shortcut(const ImageDescriptor* d, const ReadSlots& k,
                                      std::int32_t start_index, std::size_t count,
                                      std::size_t groups, const Line& line) {
  const f32x4 ones = k.alpha_ones();
  if (!lane0(simd::bit_and(simd::cmpeq_f32(line.dy, simd::zero_f32()),
                           simd::cmpeq_f32(line.dx, ones))))
    return false;

  const std::uint32_t low_count = static_cast<std::uint32_t>(count);
#if UNORM8_HAS_AVX
  const std::uint32_t threshold_index = static_cast<std::uint32_t>(start_index) + low_count - 1u;
#else
  const std::uint32_t threshold_index = low_count - 1u;
#endif
  const f32x4 n = simd::to_f32(simd::splat_i32(static_cast<std::int32_t>(threshold_index)));
  if ((stable_fraction(k, WriteSlots(d->writeConstants), line.x0, n) & 1) == 0) return false;

  constexpr std::int64_t kLimit = std::int64_t{1} << 23;
  if (count > static_cast<std::uint64_t>(kLimit) * 2) return false;
  const std::int64_t first = start_index;
  const std::int64_t last = last_index(start_index, count);
  if (!(first > -kLimit && first < kLimit && last > -kLimit && last < kLimit &&
        d->size[0] <= static_cast<float>(kLimit)))
    return false;
  if constexpr (!Normalized) {
    const std::int64_t last_written = first + 4 * static_cast<std::int64_t>(groups) - 1;
    if (!points_keep_their_columns(line.x0, first, last_written)) return false;
  }
  return true;
}

// The lanes' x on the shortcut: recomputed from each group's index vector, or (the
// transposed unnormalized entries) origin.x + index for the first group and advanced
// by 4.0 per group after that.
template <bool Carried>
struct ShortcutX {
  const Line& line;
  f32x4 x;

  UNORM8_INLINE ShortcutX(const Line& l, const Cursor& c)
      : line(l), x(Carried ? simd::add(l.x0, c.index()) : l.x(c.index())) {}
  // After the cursor moved on by one group.
  UNORM8_INLINE void next(const Cursor& c) {
    x = Carried ? simd::add(x, simd::splat_f32(4.0f)) : line.x(c.index());
  }
};

// Every group the border colour: the transposed entries fill their planes with the C
// library (all G groups of each, the alpha plane with the pattern of 0.0).
template <class Layout>
UNORM8_INLINE void zero_span(Cursor& c, const Output& out, std::size_t groups) {
  if constexpr (Layout::kTransposed) {
    const std::size_t bytes = 16 * groups;
    bzero(out.quarter[0], bytes);
    bzero(out.quarter[1], bytes);
    bzero(out.quarter[2], bytes);
    const float zero = 0.0f;
    fill_pattern4(out.quarter[3], &zero, bytes);
  } else {
    c.zero_rest();
  }
}

template <class Layout, bool Normalized>
UNORM8_INLINE void row_shortcut(quad2d::Read4Entry read4, const ImageDescriptor* d,
                                const ReadSlots& k, const Line& line, Cursor& c,
                                const Output& out, std::size_t groups) {
  constexpr bool kCarried = Layout::kTransposed && !Normalized;
  const f32x4 zero = simd::zero_f32();
  const f32x4 size = simd::load_f32x4(d->size);
  const f32x4 width = simd::broadcast<0>(size), height = simd::broadcast<1>(size);

  // The row test on origin.y as passed (unscaled when normalized).
  if (!lane0(simd::bit_and(simd::cmple_f32(zero, line.y0), simd::cmplt_f32(line.y0, height)))) {
    zero_span<Layout>(c, out, groups);
    return;
  }
  const std::int32_t row =
      simd::lane<0>(simd::trunc_i32(Normalized ? simd::mul(height, line.y0) : line.y0));
  const float4 y = reinterpret_cast<float4>(line.y0);
  // Lanes inside horizontally: 0 <= x and n.x < width.
  const auto inside = [&](f32x4 x) UNORM8_LAMBDA_INLINE {
    const f32x4 n = Normalized ? simd::mul(width, x) : x;
    return simd::bit_and(simd::cmple_f32(zero, x), simd::cmplt_f32(n, width));
  };

  ShortcutX<kCarried> sx(line, c);
  const auto advance = [&]() UNORM8_LAMBDA_INLINE {
    c.next();
    sx.next(c);
  };
  // Left of the image: no lane has x >= 0 (NaN counts as not).
  while (!c.done() && none_lane(simd::cmple_f32(zero, sx.x))) {
    c.store_zero();
    advance();
  }
  // The group straddling the left edge.
  if (!c.done() && !none_lane(simd::cmplt_f32(sx.x, zero))) {
    c.store(read4(d, reinterpret_cast<float4>(sx.x), y));
    advance();
  }

  bool exit_group = true;  // whether a group after the interior may straddle the right edge
  if constexpr (!Normalized) {
    const f32x16 scale = sampling::scale_group(k);
    const auto read_interior = [&](std::uintptr_t address) UNORM8_LAMBDA_INLINE {
      const i32x4 words = simd::load_i32x4_unaligned(address);
      c.store(Layout::finish_row_wise(k, Layout::row_values(k, words, false) * scale));
    };
    if constexpr (kCarried) {
      // Count the interior groups once: m = trunc((width + 0.5 - min x) / 4), at most
      // the groups left; with fewer left than that the interior reaches the last group.
      if (!c.done()) {
        const f32x4 pairs = simd::min_f32(sx.x, simd::rotate_lanes_down(sx.x));
        const f32x4 least = simd::min_f32(pairs, simd::broadcast<2>(pairs));  // lane 0
        const f32x4 room = simd::mul(simd::sub(simd::add(width, simd::splat_f32(0.5f)), least),
                                     simd::splat_f32(0.25f));
        const std::int32_t m32 = std::max(simd::lane<0>(simd::trunc_i32(room)), 0);
        std::size_t m = static_cast<std::size_t>(m32);
        std::uintptr_t address =
            sampling::pixel_address(d, simd::lane<0>(simd::trunc_i32(sx.x)), row);
        if (c.left() > m) {
          sx.x = simd::add(
              sx.x, simd::mul(simd::to_f32(simd::splat_i32(m32)), simd::splat_f32(4.0f)));
          exit_group = !none_lane(simd::cmplt_f32(sx.x, width));
        } else {
          m = c.left();
          exit_group = false;
        }
        for (; m != 0; --m, address += 16) {
          read_interior(address);
          c.next();
        }
      }
    } else {
      // Every lane inside: one 16-byte load per group from the first one's column on;
      // the later groups are tested on their right edge only.
      if (!c.done() && simd::all_lanes(inside(sx.x))) {
        std::uintptr_t address =
            sampling::pixel_address(d, simd::lane<0>(simd::trunc_i32(sx.x)), row);
        do {
          read_interior(address);
          address += 16;
          advance();
        } while (!c.done() && simd::all_lanes(simd::cmplt_f32(sx.x, width)));
      }
    }
  }
  // The group straddling the right edge, then nothing but the border colour.
  if (!c.done() && exit_group && !none_lane(inside(sx.x))) {
    c.store(read4(d, reinterpret_cast<float4>(sx.x), y));
    advance();
  }
  c.zero_rest();
}

template <class Layout, bool Normalized>
UNORM8_INLINE void nearest_border_span(const SpanArgs& a) {
  const Line line(a.origin, a.step);
  Cursor c(a.groups, a.start, a.k, a.out);
  if (takes_row_shortcut<Normalized>(a.d, a.k, a.start, a.count, a.groups, line)) {
    row_shortcut<Layout, Normalized>(a.read4, a.d, a.k, line, c, a.out, a.groups);
  } else {
    // The per-group path: the four-wide read's own sampling, inline.
    for (; !c.done(); c.next()) {
      const f32x4 index = c.index();
      c.store(quad2d::read4_nearest<Layout, kClamp, Normalized>(a.d, a.k, line.x(index),
                                                                line.y(index)));
    }
  }
}

template <class Layout>
UNORM8_INLINE void unnormalized(const SpanArgs& a) {
  nearest_border_span<Layout, false>(a);
}
template <class Layout>
UNORM8_INLINE void normalized(const SpanArgs& a) {
  nearest_border_span<Layout, true>(a);
}

}  // namespace

UNORM8_SPAN_ENTRIES(unnormalized_nearest_clamp, unnormalized)
UNORM8_SPAN_ENTRIES(normalized_nearest_clamp, normalized)

}  // namespace span
UNORM8_NAMESPACE_END
