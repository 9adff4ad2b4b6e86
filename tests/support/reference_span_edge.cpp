/*
 * Models the clamp-to-edge bilinear span read in scalar code, four pixels to a group. edge_plan
 * turns a call into integer taps, weights, step tests and a path; the Model constructor stores
 * that plan, and run sizes the output and hands over to one path method. The integral-step paths
 * find taps in 64-bit integer arithmetic and use kernels where a group lies inside the image,
 * while mixed groups go back to float positions and the four-wide read. Each path labels the
 * groups of the whole call, but computes pixel values only for the requested ones.
 */
#include "support/bits.h"
#include "support/reference_span_edge.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "support/reference.h"
#include "support/reference_channels.h"
#include "support/reference_quad.h"
#include "support/reference_sampling.h"

namespace u8t::ref {
namespace {

using unorm8_1rgb::ImageDescriptor;
using unorm8_1rgb::ReadConstants;
using unorm8_1rgb::WriteConstants;

// Origins are capped here before flooring, so a large positive origin still has a floor that int32
// can hold.
constexpr float kOriginCap = 1073741824.0f;               // 2^30
// Multiplied by the last span index, this gives the margin taken off the stability threshold, so
// longer spans accept fewer fractions.
constexpr float kStableFactor = 1.1920928955078125e-07f;  // 2^-23

float read_float(const ImageDescriptor& d, std::ptrdiff_t offset, int lane) {
  return read_slot<float>(d.readConstants, offset, lane);
}

// Goes through unsigned because signed overflow is undefined: INT32_MAX + 1 must give INT32_MIN
// here.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

bool fits_i32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// t0 + d * s and its second tap (+ b) in int32, computed without overflow.
bool taps_fit(std::int32_t t0, std::int32_t d, std::int64_t s, int b) {
  std::int64_t product, tap;
  // The product can exceed 64 bits: a step of -2^31 times an index near 2^35 is about 2^66 in
  // size, so the builtin's failure result counts as not fitting.
  if (__builtin_mul_overflow(static_cast<std::int64_t>(d), s, &product)) return false;
  if (__builtin_add_overflow(product, static_cast<std::int64_t>(t0), &tap)) return false;
  // tap is tested first, so tap + b is only formed from a value already in int32 and cannot
  // overflow.
  return fits_i32(tap) && fits_i32(tap + b);
}

// The span index of `start` + n as the integral-step paths form it: a 32-bit sum.
float index_of(std::int32_t start, std::int64_t n) {
  // n is cut to 32 bits and the sum wraps, so start INT32_MAX with n = 1 gives -2147483648.0f.
  // Above 2^24 the conversion also rounds: 16777217 becomes 16777216.
  return static_cast<float>(wrap_add(start, static_cast<std::int32_t>(n)));
}

// One pixel's four values in channel order (R, G, B, A).
using Px = Channels;

Px raw_px(Texel t) {  // the pad forced to 0xff
  return Px{{static_cast<float>(t.r), static_cast<float>(t.g), static_cast<float>(t.b), 255.0f}};
}

Lanes4 to_lanes(const Px& p) {
  Lanes4 out;
  for (int c = 0; c < 4; ++c) out.bits[c] = bits_of(p.c[c]);
  return out;
}
Px from_lanes(const Lanes4& l) {
  Px p;
  for (int c = 0; c < 4; ++c) p.c[c] = float_of(l.bits[c]);
  return p;
}

void put(Lanes16& q, bool transposed, int k, const Px& p) {
  // Green (c = 1) of pixel 2 lands in lane 6 when transposed and in lane 9 when pixel-interleaved.
  for (int c = 0; c < 4; ++c) q.bits[transposed ? 4 * c + k : 4 * k + c] = bits_of(p.c[c]);
}

// One evaluation of a span. It keeps references to the descriptor, image and call, so these must
// outlive it.
class Model {
 public:
  Model(const ImageDescriptor& d, const GuardedImage& image, const SpanCall& c, bool transposed,
        Isa isa)
      : d_(d),
        image_(image),
        c_(c),
        transposed_(transposed),
        isa_(isa),
        p_(edge_plan(d, c, isa)),
        groups_(span_groups(c.count)) {}

  EdgeSpan run(std::size_t first, std::size_t last) {
    first_ = first;
    last_ = std::min(last, groups_);
    // The test comes before the subtraction because the sizes are unsigned: first 5 with last 3
    // must give no groups, not a huge count.
    out_.groups.assign(first_ < last_ ? last_ - first_ : 0, Lanes16{});
    out_.sources.assign(groups_, EdgeSource::kFallback);
    switch (p_.path) {
      case SpanPath::kEdgeGeneral:
        general();
        break;
      case SpanPath::kEdgeRow:
        row();
        break;
      case SpanPath::kEdgeStationary:
        stationary();
        break;
      case SpanPath::kEdgeRightward:
      case SpanPath::kEdgeLeftward:
        horizontal();
        break;
      default:
        sloped();
        break;
    }
    // A member is not moved implicitly on return; without std::move both vectors would be copied.
    return std::move(out_);
  }

 private:
  // Must hold before slot(g) is used: slot subtracts first_, so a group below the range would wrap
  // to a huge index.
  bool wanted(std::size_t g) const { return g >= first_ && g < last_; }
  Lanes16& slot(std::size_t g) { return out_.groups[g - first_]; }

  // The scale lane of channel c of pixel k: the layouts multiply lane by lane.
  float scale(int c, int k) const {
    return read_float(d_, ReadConstants::kUnormScale, transposed_ ? k : c);
  }
  float alpha_ones(int k) const { return read_float(d_, ReadConstants::kAlphaOnes, k); }
  // Alpha as the product of the forced 255 and the scale lane, as opposed to the alphaOnes
  // constant. The kernels choose between the two by case, and they need not agree to the last bit,
  // so do not merge them.
  float pad_alpha(int k) const { return 255.0f * scale(3, k); }

  Px scaled(const Px& raw, int k) const {
    Px out;
    for (int c = 0; c < 4; ++c) out.c[c] = raw.c[c] * scale(c, k);
    return out;
  }
  Px texel(std::int64_t x, std::int64_t y) const {
    return raw_px(image_.texel(static_cast<int>(x), static_cast<int>(y)));
  }

  // Store helpers.
  void fill(std::size_t g, const Lanes4& colour) {
    if (!wanted(g)) return;
    for (int k = 0; k < 4; ++k) put(slot(g), transposed_, k, from_lanes(colour));
  }
  void fallback(std::size_t g, const float x[4], const float y[4]) {
    // The label is written even for an unwanted group, because sources covers the whole call.
    out_.sources[g] = EdgeSource::kFallback;
    if (wanted(g)) slot(g) = read4_2d(d_, image_, kEdgeSpanSampler, transposed_, x, y, isa_).values;
  }
  Lanes4 single(float x, float y) const {
    const float coord[4] = {x, y, p_.origin[2], p_.origin[3]};
    return read_2d_linear(d_, image_, kEdgeSpanSampler, coord, isa_);
  }

  // --- the general path ---------------------------------------------------------------
  void general() {
    float index[4];
    first_index_vector(c_.start_index, index);
    // The index vector advances in the loop header, so the continue for an unwanted group still
    // moves it on.
    for (std::size_t g = 0; g < groups_; ++g, next_index_vector(index)) {
      out_.sources[g] = EdgeSource::kSampled;
      if (!wanted(g)) continue;
      for (int k = 0; k < 4; ++k) {
        const float px = c_.step[0] * index[k], py = c_.step[1] * index[k];
        const float x = p_.origin[0] + px, y = p_.origin[1] + py;
        put(slot(g), transposed_, k,
            from_lanes(edge_sample(d_, image_, x, y, transposed_, k, isa_)));
      }
    }
  }

  // --- the row path -------------------------------------------------------------------
  // Rightward where step.x >= 0 (-0 included), leftward otherwise, a NaN step.x included
  // (its positions are all NaN: every group is the four-wide read's either way).
  void row() {
    const float limit = float_not_above(d_.maxIndex[0]);
    const bool rightward = c_.step[0] >= 0.0f;
    float index[4], x[4];
    const auto positions = [&] {
      for (int k = 0; k < 4; ++k) {
        const float p = c_.step[0] * index[k];
        x[k] = p_.origin[0] + p;
      }
    };
    const auto half = [&](int k) { return read_float(d_, ReadConstants::kHalfTexel, k); };
    const auto left_of = [&](int k) { return x[k] < half(k); };
    const auto right_of = [&](int k) {
      // With a half lane of 0.5 and a last column of 9, x = 9.5 gives 9 and stays inside with one
      // tap; x = 9.75 gives 9.25 and counts as right, since its second tap would be column 10.
      const float m = x[k] - half(k);
      return limit < m;
    };
    const auto any = [&](auto pred) {
      for (int k = 0; k < 4; ++k)
        if (pred(k)) return true;
      return false;
    };
    // NaN compares false in both side tests, so it needs its own check to be kept out of the
    // kernel.
    const auto outside = [&](int k) { return left_of(k) || right_of(k) || std::isnan(x[k]); };
    // Only the far side is tested: positions move one way, so once a group is inside, the near
    // side cannot be crossed again.
    const auto leaving = [&](int k) {
      return (rightward ? right_of(k) : left_of(k)) || std::isnan(x[k]);
    };
    const float ys[4] = {p_.origin[1], p_.origin[1], p_.origin[1], p_.origin[1]};
    std::size_t g = 0;
    first_index_vector(c_.start_index, index);
    positions();
    const auto advance = [&] {
      ++g;
      next_index_vector(index);
      positions();
    };
    // A span that never gets inside, for example one with step zero beside the image, spends all
    // its groups here.
    while (g < groups_ && any(outside)) {
      fallback(g, x, ys);
      advance();
    }
    if (g < groups_) {
      for (;;) {
        // The first kernel group has already passed the outside test, so the loop runs the kernel
        // before it tests again.
        row_kernel(g, x);
        advance();
        // The group count is checked first; the positions just formed may belong to a group past
        // the end.
        if (g == groups_ || any(leaving)) break;
      }
    }
    for (; g < groups_; advance()) fallback(g, x, ys);
  }

  void row_kernel(std::size_t g, const float x[4]) {
    out_.sources[g] = EdgeSource::kRowKernel;
    if (!wanted(g)) return;
    // The plan picks this path only when both rows lie in the image, so the rows need no clamping
    // here.
    const std::int32_t r0 = p_.tap0[1];
    const float fy = p_.weight[1];
    for (int k = 0; k < 4; ++k) {
      const float u = x[k] + -0.5f;
      const float f = floor_of(u, isa_);
      const std::int32_t c0 = round_i32(f);
      const float fx = u - f;
      // When u is integral the second tap stays on c0, so a pixel exactly on the last column never
      // reads the one after it.
      const std::int32_t c1 = f != u ? c0 + 1 : c0;
      const auto row_value = [&](std::int32_t r) {
        return blend(scaled(texel(c0, r), k), scaled(texel(c1, r), k), fx);
      };
      const Px top = row_value(r0);
      // With zero weight the second row is not read at all; r0 could be the last row, and r0 + 1
      // would then be outside.
      put(slot(g), transposed_, k, fy == 0.0f ? top : blend(top, row_value(r0 + 1), fy));
    }
  }

  // --- the stationary span ------------------------------------------------------------
  void stationary() {
    // A zero step puts each pixel at the origin, so one sample serves the whole span.
    const Lanes4 colour = single(p_.origin[0], p_.origin[1]);
    for (std::size_t g = 0; g < groups_; ++g) {
      out_.sources[g] = EdgeSource::kStationary;
      fill(g, colour);
    }
  }

  // --- integral steps -----------------------------------------------------------------
  std::int64_t x0(std::size_t g, int k) const {
    // Uses 64 bits so no tap wraps. With first tap 4 and step 2, pixel 2 of group 1 is at 4 + 2 *
    // 6 = 16. This matches the true position only because the range guard proved that first_tap
    // itself did not wrap.
    return static_cast<std::int64_t>(p_.first_tap[0]) +
           static_cast<std::int64_t>(p_.step[0]) * static_cast<std::int64_t>(4 * g + k);
  }
  std::int64_t y0(std::size_t g, int k) const {
    return static_cast<std::int64_t>(p_.first_tap[1]) +
           static_cast<std::int64_t>(p_.step[1]) * static_cast<std::int64_t>(4 * g + k);
  }
  // 1 when the pixel blends two columns, 0 when the weight is zero and a single tap is enough.
  int bx() const { return p_.tap1[0] != p_.tap0[0] ? 1 : 0; }
  int by() const { return p_.tap1[1] != p_.tap0[1] ? 1 : 0; }
  std::int64_t x1(std::size_t g, int k) const { return x0(g, k) + bx(); }
  // The last column and row.
  std::int64_t W() const { return d_.maxIndex[0]; }
  std::int64_t H() const { return d_.maxIndex[1]; }

  // The points of group g for the four-wide read: indices formed afresh in 32 bits.
  void points(std::size_t g, float x[4], float y[4], bool along_row) const {
    // Needs no running vector, so any group can be computed on its own, unlike in the general and
    // row paths.
    for (int k = 0; k < 4; ++k) {
      const float index = index_of(c_.start_index, static_cast<std::int64_t>(4 * g + k));
      const float px = c_.step[0] * index;
      x[k] = p_.origin[0] + px;
      if (along_row) {
        y[k] = p_.origin[1];
      } else {
        const float py = c_.step[1] * index;
        y[k] = p_.origin[1] + py;
      }
    }
  }
  void fallback_group(std::size_t g, bool along_row) {
    float x[4], y[4];
    points(g, x, y, along_row);
    fallback(g, x, y);
  }
  // The single-pixel read of the edge-colour run starting at group g, at its pixel 0.
  Lanes4 run_colour(std::size_t g) const {
    const float index = index_of(c_.start_index, static_cast<std::int64_t>(4 * g));
    const float px = c_.step[0] * index;
    return single(p_.origin[0] + px, p_.origin[1]);
  }

  // The kernels' x result of one row for one pixel: single tap, the scaled blend of the
  // sliding kernels or the raw blend of the pair kernels. `alpha` is the transposed
  // unit's A of the two taps (the pixel-interleaved unit computes A as a channel).
  enum class Form { kSingle, kScaled, kRaw };
  // kScaled scales both texels and then blends; kRaw blends the integers and scales once, so 10
  // and 30 at weight 0.25 give 15 before scaling. The two round differently and cannot be swapped.
  // b_col is not read in the single form.
  Px x_result(Form form, std::int64_t a_col, std::int64_t b_col, std::int64_t r, int k,
              const float* alpha_taps) const {
    const Px a = texel(a_col, r);
    Px out;
    switch (form) {
      case Form::kSingle:
        out = scaled(a, k);
        break;
      case Form::kScaled:
        out = blend(scaled(a, k), scaled(texel(b_col, r), k), fx());
        break;
      case Form::kRaw: {
        const Px b = texel(b_col, r);
        for (int ch = 0; ch < 4; ++ch) {
          const float difference = b.c[ch] - a.c[ch];  // exact
          const float product = fx() * difference;
          const float sum = a.c[ch] + product;
          out.c[ch] = sum * scale(ch, k);
        }
        break;
      }
    }
    // Replaces only A, and only when transposed; in the interleaved layout alpha stays the forced
    // 255 run through the same arithmetic as the colours.
    if (transposed_ && alpha_taps) {
      if (form == Form::kScaled) {
        const float difference = alpha_taps[1] - alpha_taps[0];
        const float product = fx() * difference;
        out.c[3] = alpha_taps[0] + product;
      } else {
        out.c[3] = alpha_taps[0];
      }
    }
    return out;
  }
  float fx() const { return p_.weight[0]; }
  float fy() const { return p_.weight[1]; }

  void store_vertical(std::size_t g, int k, const Px& top, const Px* bottom) {
    // A null bottom means one row only: top is stored as it is, with no blend by a zero weight.
    put(slot(g), transposed_, k, bottom ? blend(top, *bottom, fy()) : top);
  }

  // --- horizontal integral steps ------------------------------------------------------
  // Pass one's extent from the first interior group g0: the groups [g0, end) the kernels
  // fill. `tail` receives the last group of a transposed sliding kernel's finish. With X
  // the first tap of group g, two rightward sliding groups fit while X + 8 <= W (X + 11
  // <= W transposed, whose look-ahead reads X + 11), one while X + 4 <= W (X + 7 <= W).
  std::size_t interior_end(std::size_t g0, std::size_t* tail) const {
    const std::int32_t dx = p_.step[0];
    std::size_t g = g0;
    std::int64_t x = x0(g0, 0);
    *tail = SIZE_MAX;
    if (bx() && dx == 1) {
      if (transposed_) {
        while (g + 3 <= groups_ && x + 11 <= W()) g += 2, x += 8;
        // The last one or two groups may put a second tap one past the row. With x = 0, W = 19 and
        // ten groups, the loop reaches g = 4 at x = 16; group 4 then covers columns 16 to 19 and
        // its last second tap would be 20.
        g += (g + 1 < groups_ && x + 7 <= W()) ? 2 : 1;
        *tail = g - 1;
      } else {
        while (g + 2 <= groups_ && x + 8 <= W()) g += 2, x += 8;
        // For the same numbers (x = 0, W = 19) this layout stops at g = 4, because 16 + 4 > 19,
        // and group 4 is left to the exit read.
        if (g < groups_ && x + 4 <= W()) ++g;
      }
      return g;
    }
    if (bx() && dx == -1) {
      if (transposed_) {
        while (g + 3 <= groups_ && x >= 10) g += 2, x -= 8;
        // The loop leaves x at 2 or more, so the last group may reach column -1, which the kernel
        // clamps to 0.
        g += (g + 1 < groups_ && x >= 7) ? 2 : 1;
        *tail = g - 1;
      } else {
        while (g + 2 <= groups_ && x >= 7) g += 2, x -= 8;
        // The last single group: AVX10 computes it down to X = 3, the SSE builds leave
        // X = 3 to the exit group.
        if (g < groups_ && x >= (isa_ == Isa::kAVX10 ? 3 : 4)) ++g;
      }
      return g;
    }
    // The caller has already found g0 interior, so it is taken without a test and the loop checks
    // the groups after it.
    ++g;
    while (g < groups_ && (dx > 0 ? x1(g, 3) <= W() : x0(g, 3) >= 0)) ++g;
    return g;
  }

  // Fills one interior group from `row`, and from row + 1 when vertical is set. The caller has
  // clamped the row, so neither read leaves the image.
  void horizontal_kernel(std::size_t g, std::size_t tail, std::int64_t row, bool vertical) {
    out_.sources[g] = EdgeSource::kKernel;
    if (!wanted(g)) return;
    const std::int32_t dx = p_.step[0];
    // Sliding needs both a second tap and a step of one column, where neighbouring pixels share
    // taps; any other step with two taps is a raw pair.
    const Form form = !bx() ? Form::kSingle : (dx == 1 || dx == -1) ? Form::kScaled : Form::kRaw;
    const bool sliding = form == Form::kScaled;
    for (int k = 0; k < 4; ++k) {
      std::int64_t a = x0(g, k), b = x1(g, k);
      float alpha[2];
      if (sliding) {
        // The transposed finish replaces a tap one column beyond the row by the edge
        // column, as clamp to edge reads it.
        if (transposed_) a = std::max<std::int64_t>(a, 0), b = std::min(b, W());
        if (dx == 1) {
          alpha[0] = alpha_ones(k);
          // Only the final pixel of the tail group takes its second alpha from the product. tail
          // is SIZE_MAX when there is no such finish, so no group matches it then.
          alpha[1] = (g == tail && k == 3) ? pad_alpha(k) : alpha_ones(k);
        } else {
          alpha[0] = alpha[1] = pad_alpha(k);
        }
      } else if (form == Form::kSingle) {
        alpha[0] = alpha[1] = dx == 1 ? alpha_ones(k) : pad_alpha(k);
      } else {
        alpha[0] = alpha[1] = alpha_ones(k);
      }
      const Px top = x_result(form, a, b, row, k, alpha);
      if (vertical) {
        const Px bottom = x_result(form, a, b, row + 1, k, alpha);
        store_vertical(g, k, top, &bottom);
      } else {
        store_vertical(g, k, top, nullptr);
      }
    }
  }

  // The phases follow the span across the row: an edge-colour run, at most one mixed entry group,
  // the kernels, at most one mixed exit group, then edge colour to the end. Each phase relies on
  // the ones before it having moved g on, so their order matters.
  void horizontal() {
    const bool rightward = p_.step[0] > 0;
    // Tests of the runs (pixel 0 is the first in span order, pixel 3 the last).
    const auto leading = [&](std::size_t g) { return rightward ? x1(g, 3) < 0 : x0(g, 3) > W(); };
    const auto entry = [&](std::size_t g) { return rightward ? x0(g, 0) < 0 : x1(g, 0) > W(); };
    const auto interior = [&](std::size_t g) {
      return rightward ? x1(g, 3) <= W() : x0(g, 3) >= 0;
    };
    const auto exit = [&](std::size_t g) { return rightward ? x0(g, 0) <= W() : x1(g, 0) >= 0; };
    std::size_t g = 0;
    // An edge-colour run from group g: one single-pixel read at its pixel 0.
    const auto colour_run = [&](auto more) {
      const Lanes4 colour = run_colour(g);
      // Whoever starts the run has already established that group g belongs to it, so the
      // condition is tested only from the next group on.
      do {
        out_.sources[g] = EdgeSource::kEdgeColour;
        fill(g, colour);
        ++g;
      } while (g < groups_ && more(g));
    };
    if (groups_ > 0 && leading(0)) colour_run(leading);
    // One entry group is enough. After the leading run, pixel 3 has a tap on the row, so the next
    // group starts inside. With W = 9, step 1, two taps and first tap -6, group 0 is edge colour,
    // group 1 (-2 to 1) is mixed and group 2 starts at column 2.
    if (g < groups_ && W() >= 0 && entry(g)) fallback_group(g++, true);
    if (g < groups_ && interior(g)) {
      // Row taps are clamped once for the whole span. Below 0, rows r and r + 1 both clamp to row
      // 0, and from H on both clamp to H, so the vertical blend would mix a row with itself and is
      // dropped.
      std::int64_t r = p_.first_tap[1];
      bool vertical = by() != 0;
      if (r < 0) {
        r = 0, vertical = false;
      } else if (r >= H()) {
        r = H(), vertical = false;
      }
      std::size_t tail;
      const std::size_t end = interior_end(g, &tail);
      for (; g < end; ++g) horizontal_kernel(g, tail, r, vertical);
    }
    // With an empty row (W < 0) no mixed group is made and the whole span consists of edge-colour
    // runs.
    if (g < groups_ && W() >= 0 && exit(g)) fallback_group(g++, true);
    // Whatever is left clamps to a single column, so one read covers it and no further test is
    // needed.
    if (g < groups_) colour_run([](std::size_t) { return true; });
  }

  // --- the sloped paths: integral steps across rows, by sign case ----------------------
  void sloped() {
    // Bit 0 means x decreases and bit 1 means y decreases, matching how edge_plan adds the signs
    // to kEdgeSloped0.
    const int sign_case = static_cast<int>(p_.path) - static_cast<int>(SpanPath::kEdgeSloped0);
    const bool leftward = sign_case & 1, upward = sign_case & 2;
    const auto taps = [&](std::size_t g, int k, std::int64_t t[4]) {
      t[0] = x0(g, k), t[1] = t[0] + bx(), t[2] = y0(g, k), t[3] = t[2] + by();
    };
    // Tests pixel 0 against the sides the span comes from, while interior tests pixel 3 against
    // the sides it heads for. Taps move one way on each axis, so passing both puts the whole group
    // inside.
    const auto leading = [&](std::size_t g) {
      std::int64_t t[4];
      taps(g, 0, t);
      return (leftward ? t[1] > W() : t[0] < 0) || (upward ? t[3] > H() : t[2] < 0);
    };
    const auto interior = [&](std::size_t g) {
      std::int64_t t[4];
      taps(g, 3, t);
      return (leftward ? t[0] >= 0 : t[1] <= W()) && (upward ? t[2] >= 0 : t[3] <= H());
    };
    std::size_t g = 0;
    for (; g < groups_ && leading(g); ++g) fallback_group(g, false);
    if (g < groups_ && interior(g)) {
      do {
        sloped_kernel(g);
        ++g;
      } while (g < groups_ && interior(g));
    }
    // Once a group has crossed a far side, later ones cannot return, so the rest fall back
    // untested. With W = H = 9, step (1, -1), single taps and a start at (0, 12), group 0 falls
    // back, group 1 uses the kernel, and group 2 reaches column 11 and falls back.
    for (; g < groups_; ++g) fallback_group(g, false);
  }

  void sloped_kernel(std::size_t g) {
    out_.sources[g] = EdgeSource::kKernel;
    if (!wanted(g)) return;
    const Form form = bx() ? Form::kRaw : Form::kSingle;
    for (int k = 0; k < 4; ++k) {
      const std::int64_t a = x0(g, k), r = y0(g, k);
      // Here the single form uses the product whichever way x moves, unlike the horizontal kernel,
      // which chooses by direction.
      const float alpha_value = form == Form::kRaw ? alpha_ones(k) : pad_alpha(k);
      const float alpha[2] = {alpha_value, alpha_value};
      // a + 1 is passed even for the single form, where it may be past the last column; x_result
      // does not read it then.
      const Px top = x_result(form, a, a + 1, r, k, alpha);
      if (by()) {
        const Px bottom = x_result(form, a, a + 1, r + 1, k, alpha);
        store_vertical(g, k, top, &bottom);
      } else {
        store_vertical(g, k, top, nullptr);
      }
    }
  }

  const ImageDescriptor& d_;
  const GuardedImage& image_;
  const SpanCall& c_;
  bool transposed_;
  Isa isa_;
  EdgePlan p_;
  std::size_t groups_;
  std::size_t first_ = 0, last_ = 0;
  // groups is indexed from first_, sources by the group's number in the call.
  EdgeSpan out_;
};

}  // namespace

// Derives the taps, weights and tests for both axes and then picks the path. All fields are filled
// whichever path results, but first_tap is meaningful only when in_range is set, since it is
// formed with wrapping arithmetic.
EdgePlan edge_plan(const ImageDescriptor& d, const SpanCall& c, Isa isa) {
  EdgePlan p{};
  for (int i = 0; i < 4; ++i) p.origin[i] = min_rule(c.origin[i], kOriginCap);

  // The stable-fraction test's index: startIndex + count - 1 in 64 bits.
  const std::int64_t n = static_cast<std::int64_t>(c.start_index) +
                         static_cast<std::int64_t>(static_cast<std::uint64_t>(c.count)) - 1;
  float m = static_cast<float>(n) * kStableFactor;
  // Clearing the sign bit takes the absolute value, so negative indices tighten the threshold as
  // well. A last index of 1024 gives about 0.000122, and an alphaOnes lane of 1 then leaves a
  // threshold near 0.999878.
  m = float_of(bits_of(m) &
               read_slot<std::uint32_t>(d.writeConstants, WriteConstants::kSignClearMask, 0));
  const std::size_t groups = span_groups(c.count);
  const std::int64_t first = c.start_index;
  // The limit keeps 4 * groups at or below 2^35, so the sum below cannot overflow. A longer span
  // fails the guard, and its last is never relied on.
  const bool few_groups = static_cast<std::uint64_t>(groups) <= (std::uint64_t{1} << 33);
  // Counts whole groups rather than the pixels asked for, since the kernels compute all four
  // pixels: two groups from start 0 end at index 7.
  const std::int64_t last = few_groups ? first + 4 * static_cast<std::int64_t>(groups) - 1 : 0;

  bool guard = few_groups;
  for (int i = 0; i < 2; ++i) {
    p.step[i] = round_i32(c.step[i]);
    // The round trip rejects fractional steps, NaN and values outside int32: 2.5 rounds to an
    // integer that no longer equals it.
    p.integral[i] = static_cast<float>(p.step[i]) == c.step[i];
    const float t = read_float(d, ReadConstants::kAlphaOnes, i) - m;
    if (i == 0) p.threshold = t;
    const float v = p.origin[i] - read_float(d, ReadConstants::kHalfTexel, i);
    p.fraction_test[i] = v - floor_of(v, isa);
    // A fraction just below 1 fails, because over a long span rounding could carry the position
    // onto the next texel.
    p.stable[i] = p.fraction_test[i] < t;

    const float u = p.origin[i] + -0.5f;
    const float f = floor_of(u, isa);
    p.tap0[i] = round_i32(f);
    p.weight[i] = u - f;
    p.tap1[i] = f != u ? wrap_add(p.tap0[i], 1) : p.tap0[i];
    p.first_tap[i] = wrap_add(p.tap0[i], wrap_mul(p.step[i], c.start_index));
    const int b = p.tap1[i] != p.tap0[i] ? 1 : 0;
    // The float comparison catches an origin whose floor does not fit int32. A tap is linear in
    // the index, so checking the first and last index covers all those between.
    guard = guard && static_cast<float>(p.tap0[i]) == f &&
            taps_fit(p.tap0[i], p.step[i], first, b) && taps_fit(p.tap0[i], p.step[i], last, b);
  }
  // Affects only the reported stable flags; passes is false for both axes here anyway, as it also
  // requires an integral step.
  if (!p.integral[0] && !p.integral[1]) p.stable[0] = p.stable[1] = false;
  for (int i = 0; i < 2; ++i) p.passes[i] = p.integral[i] && p.stable[i];
  p.in_range = guard;

  const bool flat = c.step[1] == 0.0f;
  if (!p.passes[1]) {
    p.path = SpanPath::kEdgeGeneral;
  } else if (!p.passes[0]) {
    // The row kernel reads its rows unclamped, so a row tap outside the image sends the span to
    // the general path instead.
    p.path = flat && p.tap0[1] >= 0 && p.tap1[1] <= d.maxIndex[1] ? SpanPath::kEdgeRow
                                                                  : SpanPath::kEdgeGeneral;
  } else if (flat && p.step[0] == 0) {
    // Chosen before the range guard is consulted, because the stationary sample works from the
    // float origin and uses no integer taps.
    p.path = SpanPath::kEdgeStationary;
  } else if (!p.in_range) {
    p.path = SpanPath::kEdgeGeneral;
  } else if (flat) {
    p.path = p.step[0] > 0 ? SpanPath::kEdgeRightward : SpanPath::kEdgeLeftward;
  } else {
    // Steps (-2, 3) give case 1 and (2, -3) give case 2. A zero x step counts as not negative.
    const int sign_case = (p.step[0] < 0 ? 1 : 0) + (p.step[1] < 0 ? 2 : 0);
    p.path = static_cast<SpanPath>(static_cast<int>(SpanPath::kEdgeSloped0) + sign_case);
  }
  return p;
}

Lanes4 edge_sample(const ImageDescriptor& d, const GuardedImage& image, float x, float y,
                   bool transposed, int k, Isa isa) {
  struct Axis {
    std::int32_t i0, i1;
    float w;
  };
  // Clamps the coordinate first and the taps after. With size 10 and last index 9, 12.25 becomes
  // 10, u is 9.5 and the taps 9 and 10 end up as 9 and 9. The weight stays 0.5, harmless because
  // both taps are the same texel.
  const auto axis = [&](float v, float size, std::int32_t max_index) {
    const float clamped = max_rule(min_rule(v, size), 0.0f);
    const float u = clamped + -0.5f;
    const float f = floor_of(u, isa);
    Axis a;
    a.i0 = round_i32(f);
    a.i1 = f != u ? a.i0 + 1 : a.i0;
    a.w = u - f;
    a.i0 = std::min(std::max(a.i0, 0), max_index);
    a.i1 = std::min(std::max(a.i1, 0), max_index);
    return a;
  };
  const Axis column = axis(x, d.size[0], d.maxIndex[0]);
  const Axis row = axis(y, d.size[1], d.maxIndex[1]);
  const auto t = [&](std::int32_t tx, std::int32_t ty) {
    const Px raw = raw_px(image.texel(tx, ty));
    Px out;
    for (int c = 0; c < 4; ++c)
      out.c[c] = raw.c[c] * read_float(d, ReadConstants::kUnormScale, transposed ? k : c);
    return out;
  };
  // Reads all four taps even at zero weight, and blends along x before y; the order affects
  // rounding.
  const Px top = blend(t(column.i0, row.i0), t(column.i1, row.i0), column.w);
  const Px bottom = blend(t(column.i0, row.i1), t(column.i1, row.i1), column.w);
  return to_lanes(blend(top, bottom, row.w));
}

EdgeSpan read_edge_span(const ImageDescriptor& d, const GuardedImage& image, const SpanCall& c,
                        bool transposed, Isa isa, std::size_t first, std::size_t last) {
  return Model(d, image, c, transposed, isa).run(first, last);
}

std::string sources_string(const std::vector<EdgeSource>& sources) {
  std::string s;
  // The enumerator values are the letters themselves, so a cast is the whole conversion.
  for (EdgeSource e : sources) s.push_back(static_cast<char>(e));
  return s;
}

}  // namespace u8t::ref
