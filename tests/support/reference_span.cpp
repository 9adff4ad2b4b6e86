/*
 * Computes span reads in groups of four samples. span_path picks a path from the sampler, step,
 * origin and count; read_span clips the requested group range and hands the two special bilinear
 * samplers to their own models, while other calls go to per_group or shortcut. Both of these step
 * through the groups before the requested range too, because the index vector is carried from
 * group to group. The row shortcut runs through zero groups, an entry group, an interior run and
 * an exit group, leaving the rest zero.
 */
#include "support/bits.h"
#include "support/reference_span.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/reference_quad.h"
#include "support/reference_sampling.h"
#include "support/reference_span_edge.h"
#include "support/reference_span_border.h"

namespace u8t::ref {
namespace {

using unorm8_1rgb::ImageDescriptor;
using unorm8_1rgb::ReadConstants;
using unorm8_1rgb::WriteConstants;

// Unsigned arithmetic lets span indices wrap past INT32_MAX without undefined behaviour.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

bool is_nearest_border(unorm8_1rgb::SamplerBits s) {
  return (s & unorm8_1rgb::kFilterMask) == unorm8_1rgb::kFilterNearest &&
         (s & unorm8_1rgb::kAddressModeMask) == unorm8_1rgb::kClamp;
}

// The unit-step row shortcut's test: step (1, 0) with alphaOnes as the 1, the
// stable-fraction test with the variant's threshold index, and the limits of its premise:
// every span index and the width within 2^23, and (unnormalized) no point of the span
// indices written that rounds up to the next whole number, which holds where the
// fraction lies below 1 - U, U the float spacing at P = |origin.x| + the largest index
// magnitude written + 1 (P in float).
bool takes_shortcut(const ImageDescriptor& d, const SpanCall& c, Isa isa) {
  const float one = read_slot<float>(d.readConstants, ReadConstants::kAlphaOnes);
  // Written as a negated match so that a NaN step also turns the shortcut down.
  if (!(c.step[1] == 0.0f && c.step[0] == one)) return false;
  const std::uint32_t low_count = static_cast<std::uint32_t>(c.count);
  // The threshold index is built from the low 32 bits of the count. The AVX10 variant adds the
  // start index; the others use count - 1 whatever the start.
  const std::uint32_t n = isa == Isa::kAVX10
                              ? static_cast<std::uint32_t>(c.start_index) + low_count - 1u
                              : low_count - 1u;
  float nf = static_cast<float>(static_cast<std::int32_t>(n));
  std::uint32_t nb;
  std::memcpy(&nb, &nf, 4);
  nb &= read_slot<std::uint32_t>(d.writeConstants, WriteConstants::kSignClearMask);
  std::memcpy(&nf, &nb, 4);
  // The threshold falls as the span grows: with one = 1 and n = 1024 it is 1 - 2^-13 =
  // 0.9998779296875.
  const float product = nf * -0x1p-23f;
  const float threshold = one + product;
  const float fraction = c.origin[0] - floor_of(c.origin[0], isa);
  if (!(fraction < threshold)) return false;
  constexpr std::int64_t kLimit = std::int64_t{1} << 23;
  // Counts above 2^24 leave here, which keeps the signed 64-bit sums below from overflowing.
  if (c.count > 2 * static_cast<std::uint64_t>(kLimit)) return false;
  const std::int64_t first = c.start_index;
  const std::int64_t last = first + static_cast<std::int64_t>(c.count) - 1;
  if (!(std::max(std::llabs(first), std::llabs(last)) < kLimit &&
        d.size[0] <= static_cast<float>(kLimit)))
    return false;
  if ((c.sampler & unorm8_1rgb::kNormalizedCoords) != 0) return true;
  // Whole groups are written, so the last index can pass the count: 5 samples from index 0 fill 2
  // groups and reach index 7.
  const std::int64_t last_written = first + 4 * static_cast<std::int64_t>(span_groups(c.count)) - 1;
  const float reach = static_cast<float>(std::max(std::llabs(first), std::llabs(last_written)));
  const float bound = std::fabs(c.origin[0]) + reach + 1.0f;
  // A float has 24 significant bits, so its spacing is 2^(exponent - 23). A bound of 1000 has
  // exponent 9 and spacing 2^-14.
  const float spacing = std::ldexp(1.0f, std::ilogb(bound) - 23);
  return fraction < 1.0f - spacing;
}

struct Frame {
  const ImageDescriptor& d;
  const GuardedImage& image;
  const SpanCall& c;
  bool transposed;
  Isa isa;

  Lanes16 four_wide(unorm8_1rgb::SamplerBits s, const float x[4], const float y[4]) const {
    return read4_2d(d, image, s, transposed, x, y, isa).values;
  }
};

// Groups from the four-wide model at each group's own sample points.
std::vector<Lanes16> per_group(const Frame& f, std::size_t first, std::size_t last) {
  std::vector<Lanes16> out;
  float index[4];
  first_index_vector(f.c.start_index, index);
  for (std::size_t g = 0; g < last; ++g, next_index_vector(index)) {
    // Skipped groups still advance the index. Computing it directly from the group number could
    // give other values once the additions round.
    if (g < first) continue;
    float x[4], y[4];
    group_points(f.c, index, x, y);
    out.push_back(f.four_wide(f.c.sampler, x, y));
  }
  return out;
}

// The row shortcut, run by run; only the groups in [first, last) are computed.
std::vector<Lanes16> shortcut(const Frame& f, std::size_t groups, std::size_t first,
                              std::size_t last) {
  const bool normalized = (f.c.sampler & unorm8_1rgb::kNormalizedCoords) != 0;
  // In this case the positions themselves are carried by adding 4.0. Otherwise they are recomputed
  // from the index vector, which rounds differently.
  const bool carried = f.transposed && !normalized;
  const float w = f.d.size[0], h = f.d.size[1];
  const float x0 = f.c.origin[0], y0 = f.c.origin[1];
  std::vector<Lanes16> out(last - first, Lanes16{});
  // The negated test also sends a NaN row coordinate to the zero result.
  if (!(0.0f <= y0 && y0 < h)) return out;  // every group zero
  const auto wanted = [&](std::size_t g) { return g >= first && g < last; };
  const std::int32_t row = trunc_i32(normalized ? h * y0 : y0);
  const float ys[4] = {y0, y0, y0, y0};

  std::size_t g = 0;
  float index[4], x[4];
  first_index_vector(f.c.start_index, index);
  const auto recompute = [&] {
    for (int k = 0; k < 4; ++k) {
      const float p = f.c.step[0] * index[k];
      x[k] = x0 + p;
    }
  };
  if (carried) {
    for (int k = 0; k < 4; ++k) x[k] = x0 + index[k];
  } else {
    recompute();
  }
  const auto advance = [&] {
    ++g;
    next_index_vector(index);
    if (carried) {
      for (float& v : x) v = v + 4.0f;
    } else {
      recompute();
    }
  };
  const auto count_lanes = [&](auto pred) {
    int n = 0;
    for (float v : x) n += pred(v) ? 1 : 0;
    return n;
  };
  const auto inside = [&](float v) { return 0.0f <= v && (normalized ? w * v : v) < w; };

  while (g < groups && count_lanes([](float v) { return 0.0f <= v; }) == 0) advance();
  // A group straddling column 0 needs the border colour in some lanes, so it goes through the
  // four-wide read with the caller's sampler.
  if (g < groups && count_lanes([](float v) { return v < 0.0f; }) > 0) {
    if (wanted(g)) out[g - first] = f.four_wide(f.c.sampler, x, ys);
    advance();
  }
  // An interior group: the four texels from column `column` on, as the four-wide read
  // gives four consecutive texels of one row.
  const auto interior = [&](std::int32_t column) {
    float cx[4], cy[4];
    for (int k = 0; k < 4; ++k) {
      // Texel centres make the nearest read truncate to exactly the wanted columns, whatever
      // fraction the real positions carry.
      cx[k] = static_cast<float>(column + k) + 0.5f;
      cy[k] = static_cast<float>(row) + 0.5f;
    }
    return f.four_wide(unorm8_1rgb::make_sampler(unorm8_1rgb::kClamp, false, false), cx, cy);
  };
  // A normalized unit step crosses the whole image, so there is no interior run and this flag
  // stays set for the one group that may still hold a lane inside.
  bool exit_group = true;
  if (!normalized && g < groups) {
    const std::int32_t column = trunc_i32(x[0]);
    if (carried) {
      const float least = std::min(std::min(x[0], x[1]), std::min(x[2], x[3]));
      // Counts the whole groups that fit before the right edge. With w = 10 and least = 0 it is
      // 10.5 / 4 = 2.625, so two groups cover columns 0 to 7 and the exit group starts at 8.
      const float room = ((w + 0.5f) - least) * 0.25f;
      // A span that starts beyond the right edge gives a negative room, raised to 0 before the
      // unsigned conversion.
      const std::int32_t m32 = std::max(trunc_i32(room), 0);
      std::size_t m = static_cast<std::size_t>(m32);
      if (groups - g > m) {
        const float advance_by = static_cast<float>(m32) * 4.0f;
        for (float& v : x) v = v + advance_by;
        exit_group = count_lanes([&](float v) { return v < w; }) > 0;
      } else {
        // The span ends within the interior run, so no exit group is left to read.
        m = groups - g;
        exit_group = false;
      }
      for (std::size_t j = 0; j < m; ++j, ++g)
        if (wanted(g)) out[g - first] = interior(column + 4 * static_cast<std::int32_t>(j));
    } else if (count_lanes(inside) == 4) {
      // Columns count on from the first group's truncated column, while the carried-on positions
      // just decide when the run stops.
      std::int32_t j = 0;
      do {
        if (wanted(g)) out[g - first] = interior(column + 4 * j);
        ++j;
        advance();
      } while (g < groups && count_lanes([&](float v) { return v < w; }) == 4);
    }
  }
  // One group at most is read here; a group with no lane inside keeps its zeros.
  if (g < groups && exit_group && count_lanes(inside) > 0 && wanted(g))
    out[g - first] = f.four_wide(f.c.sampler, x, ys);
  return out;  // the rest stays zero
}

}  // namespace

const char* to_string(SpanPath path) {
  switch (path) {
    case SpanPath::kLoop:
      return "loop";
    case SpanPath::kPerGroup:
      return "per-group";
    case SpanPath::kRowShortcut:
      return "row shortcut";
    case SpanPath::kRowOutside:
      return "row shortcut, row outside";
    case SpanPath::kEdgeGeneral:
      return "general";
    case SpanPath::kEdgeRow:
      return "row";
    case SpanPath::kEdgeRightward:
      return "integral steps rightward";
    case SpanPath::kEdgeLeftward:
      return "integral steps leftward";
    case SpanPath::kEdgeStationary:
      return "stationary";
    case SpanPath::kEdgeSloped0:
      return "sloped, sign case 0";
    case SpanPath::kEdgeSloped1:
      return "sloped, sign case 1";
    case SpanPath::kEdgeSloped2:
      return "sloped, sign case 2";
    case SpanPath::kEdgeSloped3:
      return "sloped, sign case 3";
    case SpanPath::kBorderExit:
      return "border: wholly outside";
    case SpanPath::kBorderGeneral:
      return "border: general";
    case SpanPath::kBorderRow:
      return "border: row";
    case SpanPath::kBorderRightward:
      return "border: integral steps rightward";
    case SpanPath::kBorderLeftward:
      return "border: integral steps leftward";
    case SpanPath::kBorderSloped0:
      return "border: sloped, sign case 0";
    case SpanPath::kBorderSloped1:
      return "border: sloped, sign case 1";
    case SpanPath::kBorderSloped2:
      return "border: sloped, sign case 2";
    case SpanPath::kBorderSloped3:
      return "border: sloped, sign case 3";
    case SpanPath::kBorderStationary:
      return "border: stationary";
  }
  return "?";
}

// 5 samples give 2 groups. The addition wraps for counts within 2 of SIZE_MAX and then gives 0.
std::size_t span_groups(std::size_t count) { return (count + 3) >> 2; }

void first_index_vector(std::int32_t start_index, float index[4]) {
  // Each lane is converted by itself after the integer sum, so from 2^24 on neighbouring lanes can
  // round to the same float.
  for (int k = 0; k < 4; ++k) index[k] = static_cast<float>(wrap_add(start_index, k));
}
void next_index_vector(float index[4]) {
  // From 2^26 on the float spacing is 8 or more, so a lane can stay where it is: 2^26 + 4 rounds
  // back to 2^26.
  for (int k = 0; k < 4; ++k) index[k] = index[k] + 4.0f;
}
void group_points(const SpanCall& c, const float index[4], float x[4], float y[4]) {
  for (int k = 0; k < 4; ++k) {
    const float px = c.step[0] * index[k], py = c.step[1] * index[k];
    x[k] = c.origin[0] + px;
    y[k] = c.origin[1] + py;
  }
}

SpanPath span_path(const ImageDescriptor& d, const SpanCall& c, Isa isa) {
  // The two bilinear samplers are matched as whole values, before the nearest test looks at single
  // fields.
  if (c.sampler == kEdgeSpanSampler) return edge_plan(d, c, isa).path;
  if (c.sampler == kBorderSpanSampler) return border_plan(d, c, isa).path;
  if (!is_nearest_border(c.sampler)) return SpanPath::kLoop;
  if (!takes_shortcut(d, c, isa)) return SpanPath::kPerGroup;
  return 0.0f <= c.origin[1] && c.origin[1] < d.size[1] ? SpanPath::kRowShortcut
                                                         : SpanPath::kRowOutside;
}

std::vector<Lanes16> read_span(const ImageDescriptor& d, const GuardedImage& image,
                               const SpanCall& c, bool transposed, Isa isa, std::size_t first,
                               std::size_t last) {
  const std::size_t groups = span_groups(c.count);
  // The default last is SIZE_MAX, so it is cut to the group count before the range is used as a
  // size.
  last = std::min(last, groups);
  if (first >= last) return {};
  if (c.sampler == kEdgeSpanSampler)
    return read_edge_span(d, image, c, transposed, isa, first, last).groups;
  if (c.sampler == kBorderSpanSampler)
    return read_border_span(d, image, c, transposed, isa, first, last).groups;
  const Frame f{d, image, c, transposed, isa};
  const SpanPath path = span_path(d, c, isa);
  if (path == SpanPath::kLoop || path == SpanPath::kPerGroup) return per_group(f, first, last);
  return shortcut(f, groups, first, last);
}

}  // namespace u8t::ref
