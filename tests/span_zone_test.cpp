// The zone boundaries of the integral-step paths of the two bilinear spans, the
// border-colour span (sampler 0x11) and the clamp-to-edge span (0x12): a span along a
// row or across rows passes from outside the image through an entry group, the
// interior kernels and an exit group to outside again, and each of those boundaries is
// one comparison in the read. Swept here on small images whose rows are exactly
// 4 x width bytes and whose first or last byte touches a guard page, with every integral
// step up to 3 on each axis and origins around each edge at every quarter texel and at
// fractions that are not quarters (where an interior kernel's fixed weights and a
// pixel's own weights differ in the last bits, so that the model's path must serve each
// group), every pixel against the span model in every variant and layout. Then infinite and NaN
// origins with start indices near +-2^31, where the floors and the range guard decide
// which path a span takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/float_reads.h"
#include "support/image.h"
#include "support/quad_checks.h"
#include "support/random_coords.h"
#include "support/records.h"
#include "support/reference.h"
#include "support/reference_span.h"
#include "support/reference_span_border.h"
#include "support/reference_span_edge.h"
#include "support/span_calls.h"
#include "support/span_checks.h"
#include "support/span_properties.h"
#include "support/variants.h"

namespace u8t {
namespace {

using ref::SpanCall;
using ref::SpanPath;
using unorm8_1rgb::ImageDescriptor;
using unorm8_1rgb::SamplerBits;

constexpr SamplerBits kBorder = ref::kBorderSpanSampler;
constexpr SamplerBits kEdge = ref::kEdgeSpanSampler;

constexpr auto& span = ref::span_call;

// A guarded image with random colours (pads never 0xff) and rows of exactly 4 x width
// bytes, so that the guard page lies right after the last row's last texel (kEnd) or
// right before the first row's first texel (kStart).
struct Scene : SpanScene {
  Scene(int width, int height, GuardAt guard, std::uint32_t seed = 7)
      : SpanScene(ImageShape{width, height, 1}, guard, seed) {}
};

// ---------------------------------------------------------------------------------
// Which zone boundaries a span crossed, from the model's record of how it produced each
// group: outside (zero groups, or edge-colour runs of the clamp-to-edge span), an
// entry or exit group (the four-wide read) and the interior (a kernel).

enum Boundary { kIntoEntry, kEntryToInterior, kInteriorToExit, kExitToOutside, kBoundaries };
const char* const kBoundaryNames[] = {"outside -> entry", "entry -> interior", "interior -> exit",
                                      "exit -> outside"};

// The integral-step paths and whether the step is steep (|dy| > |dx|: across rows the
// boundaries crossed are mostly the top and bottom edges).
struct ZoneKey {
  SpanPath path;
  bool steep;
  auto operator<=>(const ZoneKey&) const = default;
};

std::string sources_of(const ImageDescriptor& d, const GuardedImage& image, const SpanCall& c) {
  if (c.sampler == kBorder)
    return ref::border_sources(ref::read_border_span(d, image, c, false, Isa::kSSE41).sources);
  return ref::sources_string(ref::read_edge_span(d, image, c, false, Isa::kSSE41).sources);
}

void note_boundaries(const std::string& sources, char outside, ZoneKey key,
                     std::set<std::tuple<ZoneKey, int>>& seen) {
  for (std::size_t g = 1; g < sources.size(); ++g) {
    const char a = sources[g - 1], b = sources[g];
    if (a == outside && b == 'F') seen.insert({key, kIntoEntry});
    if (a == 'F' && b == 'K') seen.insert({key, kEntryToInterior});
    if (a == 'K' && b == 'F') seen.insert({key, kInteriorToExit});
    if (a == 'F' && b == outside) seen.insert({key, kExitToOutside});
  }
}

bool integral_step_path(SpanPath p) {
  switch (p) {
    case SpanPath::kBorderRightward: case SpanPath::kBorderLeftward:
    case SpanPath::kBorderSloped0: case SpanPath::kBorderSloped1:
    case SpanPath::kBorderSloped2: case SpanPath::kBorderSloped3:
    case SpanPath::kEdgeRightward: case SpanPath::kEdgeLeftward:
    case SpanPath::kEdgeSloped0: case SpanPath::kEdgeSloped1:
    case SpanPath::kEdgeSloped2: case SpanPath::kEdgeSloped3:
      return true;
    default:
      return false;
  }
}

// The positions w + f of a whole number w: f a quarter texel, which every point one
// whole step from w + f keeps exactly, or a fraction that is not (0.1, 0.4, 0.9 and the
// largest float below w + 1), which the points of a span keep only to their own
// precision: there the interior kernels' fixed weights and each pixel's own weights
// differ in the last bits, so that a group served by the wrong one of the two shows.
std::vector<float> positions_of(int w) {
  std::vector<float> out;
  for (float f : {0.0f, 0.25f, 0.5f, 0.75f, 0.1f, 0.4f, 0.9f})
    out.push_back(static_cast<float>(w) + f);
  out.push_back(std::nextafter(static_cast<float>(w + 1), -kInf));
  return out;
}

// The positions of every whole number around the edges e = 0 and e = extent, e + k for k
// in -4 ... 4.
std::vector<float> edge_neighbourhood(int extent) {
  std::vector<float> out;
  for (int e : {0, extent})
    for (int k = -4; k <= 4; ++k)
      for (float v : positions_of(e + k)) out.push_back(v);
  return out;
}

struct SweepImage {
  int width, height;
};
const SweepImage kSweepImages[] = {{8, 8}, {8, 20}, {13, 3}, {5, 1}};

// Every integral step (dx, dy) in [-3, 3]^2 but (0, 0); each origin coordinate of one
// axis swept over the edge neighbourhoods with the other drawn, four times, from its own
// neighbourhoods and the middle of the image; start indices that put the first groups
// outside; counts 1 to 24. Every pixel, the written extent and the guard pages checked
// by expect_span_model. The zone boundaries crossed are gathered per path and step shape,
// and every one of them must have been crossed for every sign case.
void sweep(SamplerBits sampler, const SweepImage& shape, std::set<std::tuple<ZoneKey, int>>& seen) {
  const char outside = sampler == kBorder ? 'Z' : 'E';
  std::mt19937 rng(shape.width * 97 + shape.height + sampler);
  const std::int32_t kStarts[] = {0, 0, -1, -4, -9, -14};
  for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
    const Scene s(shape.width, shape.height, guard, rng());
    std::vector<float> axis[2] = {edge_neighbourhood(shape.width), edge_neighbourhood(shape.height)};
    std::vector<float> other[2] = {axis[0], axis[1]};
    for (int a = 0; a < 2; ++a) {
      const int extent = a == 0 ? shape.width : shape.height;
      for (float v : positions_of(extent / 2)) other[a].push_back(v);
    }
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        if (dx == 0 && dy == 0) continue;
        for (int a = 0; a < 2; ++a)
          for (float v : axis[a])
            for (int draw = 0; draw < 4; ++draw) {
              const float w = other[1 - a][rng() % other[1 - a].size()];
              const float ox = a == 0 ? v : w, oy = a == 0 ? w : v;
              const SpanCall c = span(sampler, kStarts[rng() % std::size(kStarts)], 1 + rng() % 24,
                                      ox, oy, static_cast<float>(dx), static_cast<float>(dy));
              ASSERT_TRUE(expect_span_model(s.d, s.image, c))
                  << shape.width << " x " << shape.height << ", guard at the "
                  << (guard == GuardAt::kEnd ? "end" : "start");
              const SpanPath path = ref::span_path(s.d, c, Isa::kSSE41);
              if (integral_step_path(path))
                note_boundaries(sources_of(s.d, s.image, c), outside,
                                {path, std::abs(dy) > std::abs(dx)}, seen);
            }
      }
  }
}

void expect_every_boundary(SamplerBits sampler, const std::set<std::tuple<ZoneKey, int>>& seen) {
  const bool border = sampler == kBorder;
  const SpanPath rows[] = {border ? SpanPath::kBorderRightward : SpanPath::kEdgeRightward,
                           border ? SpanPath::kBorderLeftward : SpanPath::kEdgeLeftward};
  const SpanPath slopes[] = {border ? SpanPath::kBorderSloped0 : SpanPath::kEdgeSloped0,
                             border ? SpanPath::kBorderSloped1 : SpanPath::kEdgeSloped1,
                             border ? SpanPath::kBorderSloped2 : SpanPath::kEdgeSloped2,
                             border ? SpanPath::kBorderSloped3 : SpanPath::kEdgeSloped3};
  const auto expect = [&](ZoneKey k, int b) {
    EXPECT_TRUE(seen.count({k, b})) << ref::to_string(k.path) << (k.steep ? " steep" : " shallow")
                                    << ": no span crossed " << kBoundaryNames[b];
  };
  for (SpanPath p : rows)
    for (int b = 0; b < kBoundaries; ++b) expect({p, false}, b);
  // Across rows the clamp-to-edge span reads every group outside its interior by the
  // four-wide read: its only boundaries there are the interior's.
  for (SpanPath p : slopes)
    for (bool steep : {false, true})
      for (int b = border ? 0 : kEntryToInterior; b <= (border ? kExitToOutside : kInteriorToExit); ++b)
        expect({p, steep}, b);
}

class SpanZones : public ::testing::TestWithParam<SamplerBits> {};

TEST_P(SpanZones, IntegralStepBoundarySweep) {
  std::set<std::tuple<ZoneKey, int>> seen;
  for (const SweepImage& shape : kSweepImages) {
    sweep(GetParam(), shape, seen);
    if (HasFatalFailure()) return;
  }
  expect_every_boundary(GetParam(), seen);
}

// Infinite and NaN origins, alone or with a finite lane, from start indices near +-2^31:
// the clamp-to-edge span samples the edge texels of its clamped points (never a NaN, alpha
// 1), the border-colour span gives zeros or NaN; every pixel as the model gives it.
TEST_P(SpanZones, InfiniteAndNaNOriginsNearTheIndexLimits) {
  const SamplerBits sampler = GetParam();
  const float kFinite[] = {3.25f, -1.75f};
  std::vector<std::pair<float, float>> origins;
  for (float x : {kInf, -kInf})
    for (float y : {kInf, -kInf}) origins.push_back({x, y});
  for (float wild : {kInf, -kInf, kNaN})
    for (float finite : kFinite) {
      origins.push_back({wild, finite});
      origins.push_back({finite, wild});
    }
  origins.push_back({kNaN, kNaN});
  origins.push_back({kNaN, kInf});
  const std::int32_t kStarts[] = {2147483647, 2147483640, 2147483600, -2147483647 - 1, -2147483641};
  const float kSteps[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};
  for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
    const Scene s(10, 8, guard, 3);
    for (const auto& [ox, oy] : origins)
      for (std::int32_t start : kStarts)
        for (const auto& step : kSteps)
          for (std::size_t count = 1; count <= 20; ++count) {
            const SpanCall c = span(sampler, start, count, ox, oy, step[0], step[1]);
            ASSERT_TRUE(expect_span_model(s.d, s.image, c));
            if (count != 20) continue;
            // What the pixels are, whatever path the span takes.
            const std::vector<Lanes16> model = ref::read_span(s.d, s.image, c, false, Isa::kSSE41);
            for (std::size_t p = 0; p < count; ++p) {
              float rgba[4];
              for (int ch = 0; ch < 4; ++ch)
                rgba[ch] = as_float(channel(model[p / 4], Layout::kInterleaved, static_cast<int>(p % 4), ch));
              if (sampler == kEdge) {
                for (float f : rgba) ASSERT_FALSE(std::isnan(f)) << show_span(c, Layout::kInterleaved);
                ASSERT_EQ(rgba[3], 1.0f) << show_span(c, Layout::kInterleaved);
              } else {
                const bool zero = rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0 && rgba[3] == 0;
                const bool nan = std::isnan(rgba[0]) || std::isnan(rgba[1]) || std::isnan(rgba[2]) ||
                                 std::isnan(rgba[3]);
                ASSERT_TRUE(zero || nan) << show_span(c, Layout::kInterleaved) << " pixel " << p;
              }
            }
          }
  }
}

// Whole steps so long that a few pixels of a span take their taps past INT32_MAX or
// INT32_MIN, from small start indices: every such span must leave the integral-step paths
// (whose taps are int32) for the general path. On an integral path a tap below INT32_MIN
// would wrap to the right of the image, and the clamp-to-edge span would give the right
// edge's colour where the left one's belongs. Steps a little shorter keep every tap in
// range and take the integral paths; both kinds are in the table.
TEST_P(SpanZones, TapsPastTheInt32Limits) {
  const SamplerBits sampler = GetParam();
  constexpr float kLongest = 2147483520.0f;  // the largest float below 2^31
  constexpr float kHalf = 1073741760.0f;     // three steps from tap 127 reach INT32_MAX
  const float kSteps[][2] = {{kLongest, 0},  {-kLongest, 0}, {kHalf, 0},     {-kHalf, 0},
                             {7e8f, 0},      {-7e8f, 0},     {0, kLongest},  {0, -kLongest},
                             {0, kHalf},     {0, -7e8f},     {kHalf, 1},     {-1, kLongest},
                             {1e9f, -1e9f},  {-kLongest, kLongest}};
  const float kX[] = {0.5f, 0.75f, 5.5f, 9.5f, 127.5f, 127.75f};
  const float kY[] = {0.5f, 3.25f, 7.5f, 127.5f};
  const std::int32_t kStarts[] = {0, 1, 2, -1, -2, -3};
  bool integral = false;
  for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
    const Scene s(10, 8, guard, 5);
    for (float ox : kX)
      for (float oy : kY)
        for (std::int32_t start : kStarts)
          for (const auto& step : kSteps)
            for (std::size_t count = 1; count <= 12; ++count) {
              const SpanCall c = span(sampler, start, count, ox, oy, step[0], step[1]);
              ASSERT_TRUE(expect_span_model(s.d, s.image, c));
              integral = integral || integral_step_path(ref::span_path(s.d, c, Isa::kSSE41));
            }
  }
  EXPECT_TRUE(integral);
}

INSTANTIATE_TEST_SUITE_P(BilinearSpans, SpanZones, ::testing::Values(kBorder, kEdge),
                         [](const auto& info) {
                           return info.param == kBorder ? "BorderColour" : "ClampToEdge";
                         });

// ---------------------------------------------------------------------------------
// Spans at a boundary that a plausible slip moves by one group or lets through.

// The leftward sloped border-colour span skips its groups wholly beyond the right edge
// while lane 3 lies past the last column; the next group is the entering read, and the
// interior starts only where pixel 0's second tap has left column W. Ended one group
// early, the interior kernel would read column W as a texel.
TEST(SpanZonesAt, LeftwardSlopedZeroRunEndsAtTheLastColumn) {
  // Pixel 4, at (7.75, 6.75), blends column 7 with column 8, which counts as zero:
  // alpha 0.75.
  const Scene s(8, 20, GuardAt::kEnd);
  const SpanCall c = span(kBorder, 0, 16, 11.75f, 2.75f, -1, 1);
  ASSERT_TRUE(expect_span_model(s.d, s.image, c));
  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    for (Layout l : kLayouts) {
      const std::vector<Lanes16> got = run_span(v, l, s.d, c);
      EXPECT_EQ(as_float(channel(got[1], l, 0, 3)), 0.75f) << v.name << " " << name_of(l);
    }
  }
}

// The same run upward from beyond the last row and column: a group beyond the right
// edge taken for the interior would read past the image's last byte.
TEST(SpanZonesAt, LeftwardUpwardSpanFromBeyondTheCornerStaysInside) {
  for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
    const Scene s(8, 8, guard);
    EXPECT_TRUE(expect_span_model(s.d, s.image, span(kBorder, 0, 8, 11.75f, 10.75f, -1, -1)));
  }
}

// The transposed leftward sliding kernel takes its last group while X >= 7; the group
// at X = 2 (taps down to column -1) is the four-wide read's. Origin 0.9: the fixed
// weight is 0.4 (from u = 0.4), the group's own points 2.9 .. -0.1 have u = 2.4000001,
// 1.4000001, 0.4 and -0.6; so a kernel that took the group would show in its last bits.
TEST(SpanZonesAt, LeftwardGroupAtTheLeftEdgeIsTheFourWideRead) {
  Scene s(8, 1, GuardAt::kEnd);  // byte i of the image is (59 i + 13) mod 256
  for (int x = 0; x < 8; ++x) {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>((59 * (4 * x + i) + 13) % 256);
    s.image.set_texel(x, 0, 0, Texel{b[0], b[1], b[2], b[3]});
  }
  for (SamplerBits sampler : {kBorder, kEdge}) {
    const SpanCall c = span(sampler, -6, 10, 0.9f, 0.5f, -1, 0);
    ASSERT_TRUE(expect_span_model(s.d, s.image, c));
    float index[4], x[4], y[4];
    ref::first_index_vector(c.start_index, index);
    ref::next_index_vector(index);  // group 1: span indices -2 .. 1
    ref::group_points(c, index, x, y);
    for (const Variant& v : variants()) {
      if (!v.supported()) continue;
      const Lanes16 got = run_span(v, Layout::kTransposed, s.d, c)[1];
      const Lanes16 want = read4_2d(v, Layout::kTransposed, sampler, s.d, x, y);
      U8T_EXPECT_QUAD(got, want, v.name << " " << show_span(c, Layout::kTransposed) << " group 1");
      EXPECT_EQ(as_float(channel(got, Layout::kTransposed, 0, 0)), 0.0941176414f) << v.name;
    }
  }
}

// In SSE3 the floor of -inf comes out as +2^31 and so passes the stable-fraction test; only
// the range guard's strict bound on the origin's floor keeps such a span on a general path,
// where every pixel is the edge texel's colour.
TEST(SpanZonesAt, InfiniteOriginStaysOffTheIntegralPaths) {
  for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
    const Scene s(10, 8, guard);
    const Lanes4 corner = ref::texel_to_float(s.image.texel(0, 0), standard_constants().read.unormScale);
    for (std::int32_t start : {2147483647, 2147483640}) {
      const SpanCall c = span(kEdge, start, 16, -kInf, -kInf, 1, 0);
      ASSERT_TRUE(expect_span_model(s.d, s.image, c));
      for (const Variant& v : variants()) {
        if (!v.supported()) continue;
        for (Layout l : kLayouts) {
          const std::vector<Lanes16> got = run_span(v, l, s.d, c);
          for (int p = 0; p < 16; ++p)
            for (int ch = 0; ch < 4; ++ch)
              ASSERT_EQ(channel(got[p / 4], l, p % 4, ch), corner.bits[ch])
                  << v.name << " " << show_span(c, l) << " pixel " << p;
        }
      }
    }
  }
}

}  // namespace
}  // namespace u8t
