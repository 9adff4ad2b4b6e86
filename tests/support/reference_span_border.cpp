/*
 * Models the border-clamped bilinear span, where taps outside the image count as zero. border_plan
 * derives the path and its setup values from the call; read_border_span then builds a Walk, which
 * goes through the groups from 0 on, records how each one was produced and keeps values for the
 * requested range. Walk fetches, scales and arranges texels through Reader, or falls back to the
 * four-wide read near the edges. The paths can differ in rounding, since some blend raw bytes and
 * scale once while others blend scaled texels.
 */
#include "support/bits.h"
#include "support/reference_span_border.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "support/reference_channels.h"
#include "support/reference_quad.h"
#include "support/reference_sampling.h"

namespace u8t::ref {
namespace {

using unorm8_1rgb::ImageDescriptor;
using unorm8_1rgb::ReadConstants;
using unorm8_1rgb::WriteConstants;

constexpr float kTwo31 = 2147483648.0f;

// Keeps the low 32 bits, so 2^31 becomes INT32_MIN, the same wrap as a 32-bit lane addition.
std::int32_t wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}
bool fits32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
bool in_i32_range(float v) { return v >= -kTwo31 && v < kTwo31; }  // false for NaN

std::int32_t trunc32(float v) { return in_i32_range(v) ? static_cast<std::int32_t>(v) : INT32_MIN; }
// Float to int32 to nearest even, INT32_MIN for NaN and out of range.
std::int32_t round32(float v) {
  return in_i32_range(v) ? static_cast<std::int32_t>(std::nearbyint(v)) : INT32_MIN;
}

// One axis of one pixel: u = p - 0.5, the taps and the weight.
struct Taps {
  std::int32_t i0, i1;
  float w;
};
// For p = 3.75, u is 3.25, giving taps 3 and 4 and weight 0.25. At a texel centre such as 3.5 both
// taps are 3 and the weight is 0.
Taps taps_of(float p, Isa isa) {
  const float u = p + -0.5f;
  const float f = border_floor(u, isa);
  Taps t;
  t.i0 = border_index(f);
  t.i1 = f != u ? wrap32(std::int64_t{t.i0} + 1) : t.i0;
  t.w = u - f;
  return t;
}
// The limit is the last valid index, not the size, so a limit of -1 makes every index outside.
bool out_of(std::int64_t i, std::int64_t limit) { return i < 0 || i > limit; }

// Holds references, so the descriptor and image have to outlive it.
struct Reader {
  const ImageDescriptor& d;
  const GuardedImage& image;
  bool transposed;

  const float* unorm_scale() const { return slot<float>(d.readConstants, ReadConstants::kUnormScale); }
  float alpha_ones(int k) const { return slot<float>(d.readConstants, ReadConstants::kAlphaOnes)[k]; }
  // The unormScale lane of channel ch of pixel k: the layouts multiply lane by lane.
  float scale(int ch, int k) const { return unorm_scale()[transposed ? k : ch]; }

  // The byte values of texel (x, y), the pad forced: (R, G, B, 255). GuardedImage aborts
  // on a texel outside the image.
  Channels raw(std::int64_t x, std::int64_t y) const {
    // The 64-bit indices are narrowed here, so callers test them against the limits first; a
    // wrapped index could otherwise land on a wrong texel.
    const Texel t = image.texel(static_cast<int>(x), static_cast<int>(y));
    return {{static_cast<float>(t.r), static_cast<float>(t.g), static_cast<float>(t.b), 255.0f}};
  }
  Channels scaled(const Channels& raw, int k) const {
    Channels out;
    for (int ch = 0; ch < 4; ++ch) out.c[ch] = raw.c[ch] * scale(ch, k);
    return out;
  }
  Channels texel(std::int64_t x, std::int64_t y, int k) const { return scaled(raw(x, y), k); }

  Lanes16 lay_out(const Channels px[4]) const {
    // Channel 1 of pixel 2 goes to slot 6 when transposed and to slot 9 when interleaved.
    Lanes16 q;
    for (int k = 0; k < 4; ++k)
      for (int ch = 0; ch < 4; ++ch) q.bits[transposed ? 4 * ch + k : 4 * k + ch] = bits_of(px[k].c[ch]);
    return q;
  }
};

// A sample of the general path: the scaled blend of four taps, outside taps zero.
Channels sample_at(const Reader& r, const Taps& x, const Taps& y, int k) {
  // These are the last column and row, not the width and height.
  const std::int32_t w = r.d.maxIndex[0], h = r.d.maxIndex[1];
  const auto tap = [&](std::int32_t cx, std::int32_t cy) {
    // An outside tap is zero in alpha too, so alpha fades along with the colour at the edge.
    if (out_of(cx, w) || out_of(cy, h)) return Channels{};
    return r.texel(cx, cy, k);
  };
  const Channels top = blend(tap(x.i0, y.i0), tap(x.i1, y.i0), x.w);
  const Channels bottom = blend(tap(x.i0, y.i1), tap(x.i1, y.i1), x.w);
  return blend(top, bottom, y.w);
}

// The walk over the groups of one call: records every group's source and keeps the
// values of the groups asked for.
struct Walk {
  // The plan and the call are held by reference, so a Walk can't be kept beyond the function that
  // owns them.
  Reader r;
  const SpanCall& c;
  Isa isa;
  const BorderPlan& p;
  std::size_t first, last;
  BorderSpan out;

  Walk(const Reader& reader, const SpanCall& call, Isa variant, const BorderPlan& plan,
       std::size_t from, std::size_t to)
      : r(reader), c(call), isa(variant), p(plan), first(from), last(to) {
    // Values are stored for the requested window, but sources for the whole span. Both start as
    // zero groups, so a path needs to write just what differs.
    out.groups.assign(last - first, Lanes16{});
    out.sources.assign(p.groups, BorderSource::kZero);
  }

  std::int32_t W() const { return r.d.maxIndex[0]; }
  std::int32_t H() const { return r.d.maxIndex[1]; }
  bool wanted(std::size_t g) const { return g >= first && g < last; }
  void put(std::size_t g, BorderSource s, const Lanes16& q) {
    out.sources[g] = s;
    if (wanted(g)) out.groups[g - first] = q;
  }
  void zero(std::size_t g) { put(g, BorderSource::kZero, Lanes16{}); }
  void zeros_from(std::size_t g) {
    for (; g < p.groups; ++g) zero(g);
  }
  void fallback(std::size_t g, const float x[4], const float y[4]) {
    // The source is recorded even for groups whose values weren't requested, so the trace doesn't
    // depend on the window.
    out.sources[g] = BorderSource::kFallback;
    if (wanted(g)) out.groups[g - first] = read4_2d(r.d, r.image, kBorderSpanSampler, r.transposed, x, y, isa).values;
  }
  // The integral-step paths' fallback: the span indices s + 4g + k as 32-bit sums.
  void index_fallback(std::size_t g, bool along_row) {
    float x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      // The index is wrapped to 32 bits before conversion and isn't carried, so in long spans
      // these positions can differ from those of the general path.
      const std::int32_t i = wrap32(std::int64_t{c.start_index} + 4 * static_cast<std::int64_t>(g) + k);
      const float fi = static_cast<float>(i);
      const float px = c.step[0] * fi;
      x[k] = px + c.origin[0];
      if (along_row) {
        // This case is used where step.y is zero, so the lanes share the origin's row coordinate.
        y[k] = c.origin[1];
      } else {
        const float py = c.step[1] * fi;
        y[k] = py + c.origin[1];
      }
    }
    fallback(g, x, y);
  }
  // Span index of lane k of group g, unwrapped.
  std::int64_t index(std::size_t g, int k) const {
    // Stays 64-bit so the column and row arithmetic built on it doesn't wrap before the edge
    // tests.
    return std::int64_t{c.start_index} + 4 * static_cast<std::int64_t>(g) + k;
  }

  void general();
  void row();
  void horizontal(bool rightward);
  void sloped(int sign_case);
  void stationary();

  // Fixed-weight kernels on row y for lane k.
  Channels single_tap(std::int64_t x, std::int64_t y, int k) const { return r.texel(x, y, k); }
  Channels pair(std::int64_t x, std::int64_t y, int k) const {
    // Column x + 1 is read whatever the weight, so the callers use this kernel for a non-zero x
    // weight and count the extra column in their range tests.
    const Channels a = r.raw(x, y), b = r.raw(x + 1, y);
    const float fx = p.weight[0];
    Channels out;
    for (int ch = 0; ch < 4; ++ch) {
      const float difference = b.c[ch] - a.c[ch];
      const float product = difference * fx;
      const float sum = a.c[ch] + product;
      // Scaling comes last, on the blended bytes, unlike slide, whose taps are already scaled. The
      // two orders can round to different bits.
      out.c[ch] = sum * r.scale(ch, k);
    }
    if (r.transposed) out.c[3] = r.alpha_ones(k);  // the pad is not read
    return out;
  }
  // The sliding row kernel's scaled blend of two scaled taps, (a1 - a0) * fx + a0.
  Channels slide(const Channels& a0, const Channels& a1) const {
    Channels out;
    for (int ch = 0; ch < 4; ++ch) {
      const float difference = a1.c[ch] - a0.c[ch];
      const float product = difference * p.weight[0];
      out.c[ch] = product + a0.c[ch];
    }
    return out;
  }
};

// Pass 2 of the vertical blend on a stored value v: the bottom row's value b, or the
// border colour when that row lies outside.
float blend_below(float v, float b, bool inside, float fy) {
  // With the bottom row outside, the stored value just fades: v = 8 and fy = 0.25 give 8 - 2 = 6.
  if (!inside) {
    const float product = v * fy;
    return v - product;
  }
  const float difference = b - v;
  const float product = difference * fy;
  return product + v;
}

void Walk::general() {
  float index[4];
  first_index_vector(c.start_index, index);
  // The run moves forward through these states and never back. The tests below cascade, so one
  // group can go from leading through entry to interior at once.
  enum { kLeading, kEntry, kInterior, kExit, kTrailing } run = kLeading;
  for (std::size_t g = 0; g < p.groups; ++g, next_index_vector(index)) {
    // After the first wholly outside group past the interior, the rest are zero without looking at
    // their positions.
    if (run == kTrailing) {
      zeros_from(g);
      return;
    }
    Taps tx[4], ty[4];
    bool all_wholly_outside = true, all_fully_inside = true;
    for (int k = 0; k < 4; ++k) {
      const float sx = c.step[0] * index[k], sy = c.step[1] * index[k];
      tx[k] = taps_of(c.origin[0] + sx, isa);
      ty[k] = taps_of(c.origin[1] + sy, isa);
      const bool c0 = out_of(tx[k].i0, W()), c1 = out_of(tx[k].i1, W());
      const bool r0 = out_of(ty[k].i0, H()), r1 = out_of(ty[k].i1, H());
      // A lane contributes nothing when both its columns or both its rows are outside; one tap of
      // each inside is enough to need sampling.
      all_wholly_outside = all_wholly_outside && ((c0 && c1) || (r0 && r1));
      all_fully_inside = all_fully_inside && !(c0 || c1 || r0 || r1);
    }
    if (run == kLeading && !all_wholly_outside) run = kEntry;
    if (run == kEntry && all_fully_inside) run = kInterior;
    if (run == kInterior && !all_fully_inside) run = kExit;
    // Trailing is reached through the exit state. A span that crosses a corner without one fully
    // inside group stays in the entry state, so its later outside groups still count as sampled,
    // with blends of zeros.
    if (run == kExit && all_wholly_outside) run = kTrailing;
    if (run == kLeading || run == kTrailing) {
      zero(g);
      continue;
    }
    out.sources[g] = BorderSource::kSampled;
    if (!wanted(g)) continue;
    Channels px[4];
    for (int k = 0; k < 4; ++k) px[k] = sample_at(r, tx[k], ty[k], k);
    out.groups[g - first] = r.lay_out(px);
  }
}

// Rightward where step.x >= 0 (-0 included), leftward otherwise, a NaN step.x included
// (its positions are all NaN: every group is the four-wide read's either way).
void Walk::row() {
  const bool rightward = c.step[0] >= 0.0f;
  const float* half = slot<float>(r.d.readConstants, ReadConstants::kHalfTexel);
  // The last column is rounded down as a float, so a position beyond it isn't taken for inside
  // where the conversion would round up.
  const float wf = float_not_above(W());
  const float sx = r.d.size[0];
  const std::int32_t y0 = p.tap0[1];
  const float fy = p.weight[1];
  float index[4], x[4];
  std::size_t g = 0;
  first_index_vector(c.start_index, index);
  const auto recompute = [&] {
    for (int k = 0; k < 4; ++k) {
      const float product = c.step[0] * index[k];
      x[k] = product + c.origin[0];
    }
  };
  recompute();
  const auto advance = [&] {
    ++g;
    next_index_vector(index);
    recompute();
  };
  // With half = 0.5, a position of -0.5 has u = -1 and both taps at column -1, so equality counts
  // as wholly outside here.
  const auto wholly_left = [&](int k) { return x[k] <= -half[k]; };
  const auto wholly_right = [&](int k) { return sx <= x[k] - half[k]; };
  const auto left = [&](int k) { return x[k] < half[k]; };
  const auto right = [&](int k) { return wf < x[k] - half[k]; };
  // NaN fails both edge comparisons and has to be tested for by itself, or its lanes would reach
  // the unguarded texel reads.
  const auto outside = [&](int k) { return left(k) || right(k) || std::isnan(x[k]); };
  const auto all = [](auto pred) {
    for (int k = 0; k < 4; ++k)
      if (!pred(k)) return false;
    return true;
  };
  const auto any = [](auto pred) {
    for (int k = 0; k < 4; ++k)
      if (pred(k)) return true;
    return false;
  };
  const auto fallback_here = [&] {
    const float y[4] = {c.origin[1], c.origin[1], c.origin[1], c.origin[1]};
    fallback(g, x, y);
  };

  const auto beyond_entry = [&](int k) { return rightward ? wholly_left(k) : wholly_right(k); };
  while (g < p.groups && all(beyond_entry)) {
    zero(g);
    advance();
  }
  // Groups with some lane outside take the four-wide read until one has its four lanes inside.
  while (g < p.groups && any(outside)) {
    fallback_here();
    advance();
  }
  if (g < p.groups) {
    // The loop above tested both edges for the first group. Positions move one way from there, so
    // the loop condition tests just the exit edge and NaN.
    do {
      out.sources[g] = BorderSource::kRowInterior;
      if (wanted(g)) {
        Channels px[4];
        for (int k = 0; k < 4; ++k) {
          const Taps t = taps_of(x[k], isa);
          const Channels top = blend(r.texel(t.i0, y0, k), r.texel(t.i1, y0, k), t.w);
          // With a zero weight the row below isn't touched. It may be H + 1, because the plan
          // checked the second tap, which equals the first in that case.
          if (fy == 0.0f) {
            px[k] = top;
          } else {
            const Channels bottom = blend(r.texel(t.i0, y0 + 1, k), r.texel(t.i1, y0 + 1, k), t.w);
            px[k] = blend(top, bottom, fy);
          }
        }
        out.groups[g - first] = r.lay_out(px);
      }
      advance();
    } while (g < p.groups &&
             !any([&](int k) { return (rightward ? right(k) : left(k)) || std::isnan(x[k]); }));
  }
  // Ends at the first group whose lanes are each wholly beyond an edge. A NaN lane satisfies
  // neither test, so such groups keep falling back.
  while (g < p.groups && any([&](int k) { return !wholly_left(k) && !wholly_right(k); })) {
    fallback_here();
    advance();
  }
  zeros_from(g);
}

void Walk::horizontal(bool rightward) {
  const std::int64_t x0 = p.tap0[0], dx = p.step[0], w = W(), h = H();
  // bx is 1 when the second column has weight, and widens the edge tests by that column.
  const std::int64_t bx = p.weight[0] != 0.0f ? 1 : 0;
  const std::int32_t y0 = p.tap0[1];
  const float fy = p.weight[1];
  const bool top_inside = y0 >= 0 && y0 <= h;
  const bool bottom_inside = y0 + 1 >= 0 && y0 + 1 <= h;
  const auto col = [&](std::size_t g) { return x0 + dx * index(g, 0); };
  // The group's first and last tap columns.
  const auto lo = [&](std::size_t g) { return rightward ? col(g) : col(g) + 3 * dx; };
  const auto hi = [&](std::size_t g) { return rightward ? col(g) + 3 * dx + bx : col(g) + bx; };
  const std::size_t G = p.groups;
  // One entry group and one exit group are enough, as columns move by at least 1 per pixel. With
  // x0 = -6, dx = 1, start 0 and a non-zero weight, group 0 spans columns -6 to -2 and is zero,
  // group 1 spans -2 to 2 and is the entry group, and group 2 starts inside at column 2.
  std::size_t g = 0;

  // Leading zero groups, wholly beyond the entry edge.
  while (g < G && (rightward ? hi(g) < 0 : lo(g) > w)) zero(g++);
  // The entry group.
  if (g < G && w >= 0 && (rightward ? lo(g) < 0 : hi(g) > w)) index_fallback(g++, true);
  // The interior: groups with every tap inside the row.
  const std::size_t begin = g;
  while (g < G && (rightward ? hi(g) <= w : lo(g) >= 0)) ++g;
  std::size_t end = g;
  // The transposed sliding row kernels take in one group more: rightward the group whose
  // last tap is column W + 1; leftward the group at columns 2, 1, 0, -1 when two-group
  // iterations lead up to it (a first column of 10, 18, 26, ...). Not when pass 2 meets
  // a bottom row outside: that group is the exit group then.
  const bool sliding = bx != 0 && (dx == 1 || dx == -1);
  if (r.transposed && sliding && end > begin && end < G && (fy == 0.0f || bottom_inside)) {
    const std::int64_t c0 = col(begin);
    if (rightward ? hi(end) == w + 1 : (c0 >= 10 && c0 % 8 == 2)) ++end;
  }
  const std::int64_t run_column = col(begin);
  // The sliding kernel's tap of column j: the border colour one past either edge; the
  // transposed rightward kernel takes alphaOnes for its first group's own four texels.
  const auto slide_tap = [&](std::int64_t j, std::int64_t y, int k) {
    // The extra group taken in above can ask for column -1 or W + 1; reading it from the image
    // would abort.
    if (j < 0 || j > w) return Channels{};
    Channels t = r.texel(j, y, k);
    if (r.transposed && rightward && j >= run_column && j < run_column + 4) t.c[3] = r.alpha_ones(k);
    return t;
  };
  const auto kernel = [&](std::size_t gi, int k, std::int64_t y) {
    const std::int64_t j = col(gi) + k * dx;
    // The choice affects rounding: one scaled texel for a zero weight, scaled taps blended for
    // steps of 1 or -1, raw bytes blended and then scaled for longer steps.
    if (bx == 0) return single_tap(j, y, k);
    if (sliding) return slide(slide_tap(j, y, k), slide_tap(j + 1, y, k));
    return pair(j, y, k);
  };
  for (g = begin; g < end; ++g) {
    out.sources[g] = BorderSource::kKernel;
    if (!wanted(g)) continue;
    Channels px[4];
    for (int k = 0; k < 4; ++k) {
      // The top row may lie outside while the bottom one is inside; zeros then stand in for it and
      // the vertical blend still runs.
      px[k] = top_inside ? kernel(g, k, y0) : Channels{};
      if (fy == 0.0f) continue;
      const Channels b = bottom_inside ? kernel(g, k, y0 + 1) : Channels{};
      for (int ch = 0; ch < 4; ++ch) px[k].c[ch] = blend_below(px[k].c[ch], b.c[ch], bottom_inside, fy);
    }
    out.groups[g - first] = r.lay_out(px);
  }
  // The exit group, still reaching the row.
  if (g < G && w >= 0 && (rightward ? lo(g) <= w : hi(g) >= 0)) index_fallback(g++, true);
  zeros_from(g);
}

void Walk::sloped(int sign_case) {
  const std::int64_t x0 = p.tap0[0], y0 = p.tap0[1], dx = p.step[0], dy = p.step[1];
  const std::int64_t w = W(), h = H();
  const std::int64_t bx = p.weight[0] != 0.0f ? 1 : 0, by = p.weight[1] != 0.0f ? 1 : 0;
  const std::size_t G = p.groups;
  const auto col = [&](std::size_t g) { return x0 + dx * index(g, 0); };
  const auto row = [&](std::size_t g) { return y0 + dy * index(g, 0); };
  // Bit 0 of the sign case is a negative dx, bit 1 a negative dy. A dx of 0 counts as rightward.
  const bool leftward = sign_case & 1, upward = sign_case & 2;
  std::size_t g = 0;
  // Lane 0 leads towards the entry edges, lane 3 towards the exit edges.
  const auto c0 = [&] { return col(g); };
  const auto r0 = [&] { return row(g); };
  const auto c3 = [&] { return col(g) + 3 * dx; };
  const auto r3 = [&] { return row(g) + 3 * dy; };

  if (!upward) {
    while (g < G && r3() + by < 0) zero(g++);
    while (g < G && (leftward ? c3() > w : c3() + bx < 0)) zero(g++);
    if (w >= 0) {
      // Rightward includes dx = 0, where a first tap at column -1 never moves inside, so fallback
      // may go on to the span's end. Leftward both coordinates move by at least 1 per pixel, so
      // after one fallback group the next is clear of the entry edges.
      if (!leftward) {
        while (g < G && (c0() < 0 || r0() < 0)) index_fallback(g++, false);
      } else if (g < G && (c0() + bx > w || r0() < 0)) {
        index_fallback(g++, false);
      }
    }
  } else {
    while (g < G && r3() > h) zero(g++);  // T1
    while (g < G && (leftward ? c3() > w : c3() + bx < 0)) zero(g++);  // T2
    if (w >= 0) {
      const auto t3 = [&] { return (leftward ? c0() + bx > w : c0() < 0) || r0() + by > h; };
      if (!leftward) {
        while (g < G && t3()) index_fallback(g++, false);
      } else if (g < G && t3()) {
        index_fallback(g++, false);
      }
    }
  }
  const auto interior = [&] {
    // Lane 3 is the furthest along, so testing it against the exit edges covers the group. The
    // entry edges were cleared by the runs before.
    const bool side = leftward ? c3() >= 0 : c3() + bx <= w;
    return side && (upward ? r3() >= 0 : r3() + by <= h);
  };
  for (; g < G && interior(); ++g) {
    out.sources[g] = BorderSource::kKernel;
    if (!wanted(g)) continue;
    Channels px[4];
    for (int k = 0; k < 4; ++k) {
      const std::int64_t i = index(g, k);
      const std::int64_t x = x0 + dx * i, y = y0 + dy * i;
      px[k] = bx ? pair(x, y, k) : single_tap(x, y, k);
      if (!by) continue;
      const Channels b = bx ? pair(x, y + 1, k) : single_tap(x, y + 1, k);
      // The bottom row is passed as inside because interior() already counted it through by.
      for (int ch = 0; ch < 4; ++ch) px[k].c[ch] = blend_below(px[k].c[ch], b.c[ch], true, p.weight[1]);
    }
    out.groups[g - first] = r.lay_out(px);
  }
  if (w >= 0) {
    // Lane 0 wholly beyond both exit edges (T5 going up).
    const auto beyond = [&] {
      const bool side = leftward ? c0() + bx < 0 : c0() > w;
      // Both edges have to be passed, so a group beyond just one of them is still read by the
      // fallback, which gives zeros for its outside taps.
      return side && (upward ? r0() + by < 0 : r0() > h);
    };
    // The loop serves dx = 0, where the side edge may never be passed. Leftward, the group after
    // the exit group is already wholly outside.
    if (!leftward) {
      while (g < G && !beyond()) index_fallback(g++, false);
    } else if (g < G && !beyond()) {
      index_fallback(g++, false);
    }
  }
  zeros_from(g);
}

void Walk::stationary() {
  Lanes4 s;
  // The transposed layout takes its sample from the 2D linear read, the interleaved one from the
  // plan's taps. Either way one sample is copied to each lane of each group.
  if (r.transposed) {
    s = read_2d_linear(r.d, r.image, kBorderSpanSampler, c.origin, isa);
  } else {
    s = border_stationary_sample(r.d, r.image, p);
  }
  Lanes16 q;
  for (int k = 0; k < 4; ++k)
    for (int ch = 0; ch < 4; ++ch) q.bits[r.transposed ? 4 * ch + k : 4 * k + ch] = s.bits[ch];
  for (std::size_t g = 0; g < p.groups; ++g) put(g, BorderSource::kStationary, q);
}

}  // namespace

float border_floor(float v, Isa isa) {
  if (isa != Isa::kSSE3) return std::floor(v);
  // Unlike floor_of, this has no exception for large finite values: 3e9 gives -2^31, and -3e9
  // wraps to 2^31.
  const std::int32_t t = trunc32(v);
  const std::int32_t c = v < static_cast<float>(t) ? 1 : 0;
  return static_cast<float>(wrap32(std::int64_t{t} - c));
}

float border_fraction_floor(float v, Isa isa) {
  if (isa != Isa::kSSE3) return std::floor(v);
  const std::int32_t t = trunc32(v);
  const float c = v < static_cast<float>(t) ? 1.0f : 0.0f;
  // The correction is subtracted as a float, so it can't wrap: -3e9 stays at -2^31 here. For
  // values within int32 range both floors agree apart from rounding.
  return static_cast<float>(t) - c;
}

std::int32_t border_index(float f) { return round32(f); }

// Decides in a fixed order: wholly outside, general, row, stationary, range guard, then the
// integral-step paths. The plan starts zeroed, and an early return leaves the later fields at
// zero, so taps and weights mean something just for the paths that reach their setup.
BorderPlan border_plan(const ImageDescriptor& d, const SpanCall& c, Isa isa) {
  const float* half = slot<float>(d.readConstants, ReadConstants::kHalfTexel);
  const float* ones = slot<float>(d.readConstants, ReadConstants::kAlphaOnes);
  const std::uint32_t sign_clear =
      static_cast<std::uint32_t>(slot<std::int32_t>(d.writeConstants, WriteConstants::kSignClearMask)[0]);
  BorderPlan p{};
  p.groups = span_groups(c.count);
  p.last_index = std::int64_t{c.start_index} + static_cast<std::int64_t>(static_cast<std::uint64_t>(c.count)) - 1;
  // When the last index doesn't fit in int32 the early exit is skipped, and e is converted from
  // the 64-bit value instead.
  p.exit_tested = fits32(p.last_index);
  const float e = p.exit_tested ? static_cast<float>(static_cast<std::int32_t>(p.last_index))
                                : static_cast<float>(p.last_index);

  // The wholly-outside early exit, over all four lanes.
  if (p.exit_tested) {
    const float fs = static_cast<float>(c.start_index);
    for (int k = 0; k < 4; ++k) {
      const float pa = fs * c.step[k], pb = e * c.step[k];
      const float a = c.origin[k] + pa, b = c.origin[k] + pb;
      // Positions are linear in the index, so the span's two ends bound it. With half = 0.5,
      // origin 20, step 1, start 0 and 5 samples on a width of 16, lo is 20 and the margin 19.5,
      // so the span is outside.
      const float hi = a > b ? a : b, lo = a < b ? a : b;
      const float neg_half = float_of(bits_of(half[k]) ^ 0x80000000u);
      const float margin = lo - half[k];
      if (hi <= neg_half || d.size[k] <= margin) p.wholly_outside = true;
    }
  }
  if (p.wholly_outside) {
    p.path = SpanPath::kBorderExit;
    return p;
  }

  // The integral-step and stable-fraction tests.
  for (int a = 0; a < 2; ++a) p.integral[a] = static_cast<float>(round32(c.step[a])) == c.step[a];
  const float scaled_e = e * 0x1p-23f;
  p.bound = ones[0] - float_of(bits_of(scaled_e) & sign_clear);
  for (int a = 0; a < 2; ++a) {
    const float v = c.origin[a] - half[a];
    p.fraction[a] = v - border_fraction_floor(v, isa);
    const float bound = ones[a] - float_of(bits_of(scaled_e) & sign_clear);
    // The allowed fraction shrinks with the last index, leaving room for rounding in long spans.
    // Neither axis counts as stable unless at least one step is whole.
    p.stable[a] = (p.integral[0] || p.integral[1]) && p.fraction[a] < bound;
    p.steady[a] = p.integral[a] && p.stable[a];
  }
  if (!p.steady[1]) {
    p.path = SpanPath::kBorderGeneral;
    return p;
  }

  // The span setup values.
  for (int a = 0; a < 2; ++a) {
    const float u = c.origin[a] + -0.5f;
    const float f = border_floor(u, isa);
    p.floor_u[a] = f;
    p.tap0[a] = border_index(f);
    // The second tap differs from the first exactly when the origin isn't on a texel centre; the
    // range guard and the row test rely on that.
    p.tap1[a] = f != u ? wrap32(std::int64_t{p.tap0[a]} + 1) : p.tap0[a];
    p.weight[a] = u - f;
    p.step[a] = round32(c.step[a]);
  }
  if (!p.steady[0]) {
    // The row path reads its rows without edge tests, so both taps have to lie inside the image
    // here.
    const bool rows_inside = c.step[1] == 0.0f && p.tap0[1] >= 0 && p.tap1[1] <= d.maxIndex[1];
    p.path = rows_inside ? SpanPath::kBorderRow : SpanPath::kBorderGeneral;
    return p;
  }

  // The range guard: exact origin floors, and the taps of the first and the last written
  // span index, second taps included, within int32.
  p.in_range = in_i32_range(p.floor_u[0]) && in_i32_range(p.floor_u[1]);
  // The guard covers the indices written, not just those counted: 5 samples from 0 fill 2 groups
  // and end at index 7. Taps are linear in the index, so checking both ends is enough.
  const std::int64_t ends[2] = {c.start_index,
                                std::int64_t{c.start_index} + 4 * static_cast<std::int64_t>(p.groups) - 1};
  for (std::int64_t i : ends)
    for (int a = 0; a < 2; ++a) {
      const std::int64_t t = p.tap0[a] + std::int64_t{p.step[a]} * i;
      const std::int64_t second = t + (p.tap1[a] != p.tap0[a] ? 1 : 0);
      if (!fits32(t) || !fits32(second)) p.in_range = false;
    }

  const std::int32_t dx = p.step[0], dy = p.step[1];
  // Tested before the range guard because a zero step leaves the taps the same at each index.
  if (c.step[1] == 0.0f && dx == 0) {
    p.path = SpanPath::kBorderStationary;
  } else if (!p.in_range) {
    p.path = SpanPath::kBorderGeneral;
  } else if (c.step[1] != 0.0f) {
    constexpr SpanPath kSloped[4] = {SpanPath::kBorderSloped0, SpanPath::kBorderSloped1,
                                     SpanPath::kBorderSloped2, SpanPath::kBorderSloped3};
    // dx = -2 and dy = -1 select case 1 + 2 = 3.
    p.path = kSloped[(dx < 0 ? 1 : 0) + (dy < 0 ? 2 : 0)];
  } else {
    p.path = dx > 0 ? SpanPath::kBorderRightward : SpanPath::kBorderLeftward;
  }
  return p;
}

BorderSpan read_border_span(const ImageDescriptor& d, const GuardedImage& image, const SpanCall& c,
                            bool transposed, Isa isa, std::size_t first, std::size_t last) {
  const BorderPlan p = border_plan(d, c, isa);
  last = std::min(last, p.groups);
  // Keeps first from passing last, since Walk sizes its output by last - first and an unsigned
  // underflow would ask for a huge vector.
  first = std::min(first, last);
  Walk walk(Reader{d, image, transposed}, c, isa, p, first, last);
  switch (p.path) {
    case SpanPath::kBorderGeneral:
      walk.general();
      break;
    case SpanPath::kBorderRow:
      walk.row();
      break;
    case SpanPath::kBorderRightward:
      walk.horizontal(true);
      break;
    case SpanPath::kBorderLeftward:
      walk.horizontal(false);
      break;
    case SpanPath::kBorderSloped0:
    case SpanPath::kBorderSloped1:
    case SpanPath::kBorderSloped2:
    case SpanPath::kBorderSloped3:
      // Relies on the four sloped enumerators being consecutive and in sign-case order.
      walk.sloped(static_cast<int>(p.path) - static_cast<int>(SpanPath::kBorderSloped0));
      break;
    case SpanPath::kBorderStationary:
      walk.stationary();
      break;
    default:  // the early exit
      walk.zeros_from(0);
      break;
  }
  // The result is a member of walk, so it would be copied without the explicit move.
  return std::move(walk.out);
}

std::string border_sources(const std::vector<BorderSource>& sources) {
  std::string s;
  // Each source's enumerator value is used as its character, giving one letter per group.
  for (BorderSource b : sources) s.push_back(static_cast<char>(b));
  return s;
}

Lanes4 border_stationary_sample(const ImageDescriptor& d, const GuardedImage& image, const BorderPlan& p) {
  const Reader r{d, image, false};
  const std::int32_t x0 = p.tap0[0], x1 = p.tap1[0], y0 = p.tap0[1], y1 = p.tap1[1];
  const float fx = p.weight[0], fy = p.weight[1];
  const auto col_in = [&](std::int32_t x) { return !out_of(x, d.maxIndex[0]); };
  const auto row_in = [&](std::int32_t y) { return !out_of(y, d.maxIndex[1]); };
  // Chooses the rounding order for the whole sample: with the four taps inside, raw bytes are
  // blended and then scaled; with any outside, scaled texels are blended with zeros.
  const bool all_inside = col_in(x0) && col_in(x1) && row_in(y0) && row_in(y1);
  const auto row = [&](std::int32_t y) {
    Channels v{};
    if (all_inside) {
      const Channels a = r.raw(x0, y);
      if (fx == 0.0f) return r.scaled(a, 0);
      const Channels b = r.raw(x1, y);
      for (int ch = 0; ch < 4; ++ch) {
        const float difference = b.c[ch] - a.c[ch];
        const float product = fx * difference;
        const float sum = a.c[ch] + product;
        v.c[ch] = sum * r.scale(ch, 0);
      }
      return v;
    }
    if (!row_in(y)) return v;
    const Channels a = col_in(x0) ? r.texel(x0, y, 0) : Channels{};
    if (fx == 0.0f) return a;
    const Channels b = col_in(x1) ? r.texel(x1, y, 0) : Channels{};
    return blend(a, b, fx);
  };
  const Channels top = row(y0);
  // With a zero weight the second row isn't evaluated, and the top row is returned without a
  // blend.
  const Channels s = fy == 0.0f ? top : blend(top, row(y1), fy);
  Lanes4 out;
  for (int ch = 0; ch < 4; ++ch) out.bits[ch] = bits_of(s.c[ch]);
  return out;
}

Lanes4 border_sample(const ImageDescriptor& d, const GuardedImage& image, float x, float y,
                     bool transposed, int k, Isa isa) {
  const Reader r{d, image, transposed};
  // Samples one position as the general path does; k selects the scale lane, which matters in the
  // transposed layout.
  const Channels s = sample_at(r, taps_of(x, isa), taps_of(y, isa), k);
  Lanes4 out;
  for (int ch = 0; ch < 4; ++ch) out.bits[ch] = bits_of(s.c[ch]);
  return out;
}

}  // namespace u8t::ref
