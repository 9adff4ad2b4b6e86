// Span reads of every built sampler, through the table slots of every variant and both
// layouts: the frame (groups, the carried index vector, the stores, canaries after the
// last group), the loop wrappers and the per-group path of the nearest border-colour
// spans group for group against the four-wide reads they stand for, the unit-step row
// shortcut on worked examples and against the span model (run by run), splits of a
// span, wild spans on guarded images, and spans whose single-precision arithmetic
// leaves the shortcut's premise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/float_reads.h"
#include "support/image.h"
#include "support/quad_checks.h"
#include "support/random_coords.h"
#include "support/records.h"
#include "support/reference.h"
#include "support/reference_quad.h"
#include "support/reference_span.h"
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
namespace slots = unorm8_1rgb::slots;

constexpr SamplerBits kLoopSamplers[] = {0x00, 0x02, 0x08, 0x0A, 0x0B, 0x0C,
                                         0x10, 0x18, 0x19, 0x1A, 0x1B, 0x1C};
constexpr SamplerBits kUnnormalizedBorder = 0x01, kNormalizedBorder = 0x09;
constexpr SamplerBits kBuiltSamplers[] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x0B,
                                          0x0C, 0x10, 0x18, 0x19, 0x1A, 0x1B, 0x1C};

constexpr auto& span = ref::span_call;


// Texel (x, y) as a read gives it, with the pad forced: (R, G, B, 1.0) scaled.
Lanes4 texel_colour(const GuardedImage& image, int x, int y) {
  return ref::texel_to_float(image.texel(x, y), standard_constants().read.unormScale);
}
const Lanes4 kZero{{0, 0, 0, 0}};

// Group g's pixel colours in the interleaved layout.
Lanes16 pixels(const Lanes4& a, const Lanes4& b, const Lanes4& c, const Lanes4& e) {
  Lanes16 q;
  const Lanes4* p[4] = {&a, &b, &c, &e};
  for (int k = 0; k < 4; ++k) set_pixel(q, Layout::kInterleaved, k, *p[k]);
  return q;
}

class Span : public ::testing::TestWithParam<Variant> {};

// ---------------------------------------------------------------------------------
// The frame.

// Every count from 0 to 9: (count + 3) / 4 whole groups, nothing past them, 0 returned,
// a count of 0 writes nothing at all.
TEST_P(Span, WritesWholeGroupsAndNothingMore) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({8, 4, 1});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  for (SamplerBits s : kBuiltSamplers)
    for (std::size_t count = 0; count < 10; ++count)
      for (Layout l : kLayouts) {
        const bool normalized = is_normalized(s);
        const SpanCall c = span(s, 0, count, normalized ? 0.0625f : 0.5f, normalized ? 0.375f : 1.5f,
                                normalized ? 0.125f : 1.0f, 0.0f);
        SpanOutput out(l, 3);  // room for three groups: unused ones must stay untouched
        EXPECT_EQ(call_span(v, l, d, c, out), 0);
        const std::size_t groups = ref::span_groups(count);
        for (std::size_t g = 0; g < 3; ++g) {
          const Lanes16 q = out.group(g);
          for (std::uint32_t b : q.bits)
            EXPECT_EQ(b == kUnwritten, g >= groups)
                << show_span(c, l) << " group " << g << "\n  " << show(q);
        }
        EXPECT_TRUE(out.canaries_intact()) << show_span(c, l);
      }
}

// The index vector: 32-bit sums for group 0, then 4.0 added per group in float
// arithmetic. With step (1, 0) and an origin of -2^24 or -2^26 the lanes' x is the index
// minus that, small enough to show as a column of an 8-wide image (clamp to edge).
TEST_P(Span, CarriesTheIndexVectorInFloat) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({8, 2, 1});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  struct Case {
    std::int32_t start;
    float origin_x;
    int columns[2][4];  // of groups 0 and 1
  };
  const Case cases[] = {
      {-3, 4.5f, {{1, 2, 3, 4}, {5, 6, 7, 7}}},
      {16777217, -16777216.0f, {{0, 2, 4, 4}, {4, 6, 7, 7}}},    // 2^24 + 1
      {67108864, -67108864.0f, {{0, 0, 0, 0}, {0, 0, 0, 0}}},    // 2^26: stays put
      {2147483647, 0.0f, {{7, 0, 0, 0}, {7, 0, 0, 0}}},          // the sums wrap
      {16777214, -16777214.0f, {{0, 1, 2, 2}, {4, 6, 6, 6}}},    // 2^24 - 2
  };
  for (const Case& k : cases)
    for (Layout l : kLayouts) {
      const SpanCall c = span(0x02, k.start, 8, k.origin_x, 1.5f, 1.0f, 0.0f);
      const std::vector<Lanes16> got = run_span(v, l, d, c);
      for (int g = 0; g < 2; ++g) {
        Lanes16 want;
        for (int lane = 0; lane < 4; ++lane)
          set_pixel(want, l, lane, texel_colour(image, k.columns[g][lane], 1));
        U8T_EXPECT_QUAD(got[g], want, show_span(c, l) << " group " << g);
      }
    }
}

// ---------------------------------------------------------------------------------
// The loop wrappers and the per-group path: group for group the four-wide read of the
// same sampler, variant and layout at the group's sample points.

TEST_P(Span, GroupsAreTheFourWideReadsOfTheirPoints) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  std::mt19937 rng(20261227);
  GuardedImage image({9, 5, 1, 4 * 9 + 12, 0});
  image.fill_random(3);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  std::vector<SamplerBits> samplers(std::begin(kLoopSamplers), std::end(kLoopSamplers));
  samplers.push_back(kUnnormalizedBorder);
  samplers.push_back(kNormalizedBorder);
  for (int i = 0; i < 60; ++i)
    for (SamplerBits s : samplers) {
      const bool normalized = is_normalized(s);
      const float scale_x = normalized ? d.size[0] : 1.0f, scale_y = normalized ? d.size[1] : 1.0f;
      SpanCall c = span(s, static_cast<std::int32_t>(rng() % 41) - 20, rng() % 23,
                        random_texel_coord(rng, d.size[0]) / scale_x,
                        random_texel_coord(rng, d.size[1]) / scale_y,
                        std::uniform_real_distribution<float>(-2.5f, 2.5f)(rng) / scale_x,
                        (rng() % 3 ? 0.0f : std::uniform_real_distribution<float>(-1, 1)(rng)) /
                            scale_y);
      if (s == kUnnormalizedBorder && rng() % 3 == 0) c.step[0] = 1.0f;  // unit steps too
      // clamp_none keeps the caller inside the image: the points stay on its texels.
      if (mode_of(s) == unorm8_1rgb::kClampNone) {
        c.origin[0] = (0.5f + static_cast<float>(rng() % 9)) / scale_x;
        c.origin[1] = (0.5f + static_cast<float>(rng() % 5)) / scale_y;
        c.step[0] = c.step[1] = 0.0f;
        if (rng() % 2) c.step[0] = 1.0f / scale_x, c.start_index = -static_cast<int>(c.origin[0] * scale_x);
        c.count = std::min<std::size_t>(c.count, 8);
      }
      for (Layout l : kLayouts) {
        const std::vector<Lanes16> got = run_span(v, l, d, c);
        if (ref::span_path(d, c, v.isa) == SpanPath::kRowShortcut) continue;  // below
        float index[4];
        ref::first_index_vector(c.start_index, index);
        for (std::size_t g = 0; g < got.size(); ++g, ref::next_index_vector(index)) {
          float x[4], y[4];
          ref::group_points(c, index, x, y);
          U8T_EXPECT_QUAD(got[g], read4_2d(v, l, s, d, x, y), show_span(c, l) << " group " << g);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
}

// Lanes 2 and 3 of origin and step are not read by these spans.
TEST_P(Span, IgnoresLanesTwoAndThree) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({8, 4, 1});
  image.fill_random(9);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  for (SamplerBits s : kBuiltSamplers)
    for (Layout l : kLayouts) {
      const bool n = is_normalized(s);
      SpanCall c = span(s, -2, 9, n ? 0.1f : 0.7f, n ? 0.4f : 1.5f, n ? 0.125f : 1.0f, 0.0f);
      const std::vector<Lanes16> want = run_span(v, l, d, c);
      c.origin[2] = c.step[3] = kNaN;
      c.origin[3] = c.step[2] = -1e30f;
      const std::vector<Lanes16> got = run_span(v, l, d, c);
      for (std::size_t g = 0; g < got.size(); ++g)
        U8T_EXPECT_QUAD(got[g], want[g], show_span(c, l) << " group " << g);
    }
}

// ---------------------------------------------------------------------------------
// The nearest border-colour spans.

// Image 8 x 4, step (1, 0) from x = -5.5 (or -5.25) on row 2: group 0 left of the image,
// group 1 straddling the left edge, group 2 columns 2 to 5 in one load, group 3
// straddling the right edge.
TEST_P(Span, RowShortcutRunsAcrossTheImage) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({8, 4, 1});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const auto t = [&](int x, int y) { return texel_colour(image, x, y); };
  const Lanes16 want[4] = {pixels(kZero, kZero, kZero, kZero), pixels(kZero, kZero, t(0, 2), t(1, 2)),
                           pixels(t(2, 2), t(3, 2), t(4, 2), t(5, 2)),
                           pixels(t(6, 2), t(7, 2), kZero, kZero)};
  for (float x0 : {-5.5f, -5.25f})
    for (float step_y : {0.0f, -0.0f}) {
      const SpanCall c = span(kUnnormalizedBorder, 0, 16, x0, 2.5f, 1.0f, step_y);
      ASSERT_EQ(ref::span_path(d, c, v.isa), SpanPath::kRowShortcut);
      for (Layout l : kLayouts) {
        const std::vector<Lanes16> got = run_span(v, l, d, c);
        for (int g = 0; g < 4; ++g) {
          const Lanes16 w = l == Layout::kTransposed ? ref::transpose(want[g]) : want[g];
          U8T_EXPECT_QUAD(got[g], w, show_span(c, l) << " group " << g);
        }
      }
      EXPECT_TRUE(expect_span_model(d, image, c));
    }
}

// The shortcut's cases, each against the span model and the path it must take.
TEST(SpanRowShortcut, Cases) {
  struct Case {
    const char* what;
    ImageShape shape;
    SpanCall call;
    SpanPath path;  // in every variant
  };
  const float kAfter1020 = 1020.99993896484375f;       // 1021 - 2^-14
  const float kAfter1020Early = 1020.999755859375f;    // 1021 - 2^-12
  // clang-format off
  const Case cases[] = {
      {"row above the image", {8, 4, 1}, span(0x01, 0, 16, -5.5f, -0.5f, 1, 0), SpanPath::kRowOutside},
      {"row at the height", {8, 4, 1}, span(0x01, 0, 16, -5.5f, 4.0f, 1, 0), SpanPath::kRowOutside},
      {"NaN row", {8, 4, 1}, span(0x01, 0, 16, -5.5f, kNaN, 1, 0), SpanPath::kRowOutside},
      {"last row", {8, 4, 1}, span(0x01, 0, 16, -5.5f, 3.999f, 1, 0), SpanPath::kRowShortcut},
      {"NaN step y", {8, 4, 1}, span(0x01, 0, 16, -5.5f, 2.5f, 1, kNaN), SpanPath::kPerGroup},
      {"NaN step x", {8, 4, 1}, span(0x01, 0, 16, -5.5f, 2.5f, kNaN, 0), SpanPath::kPerGroup},
      {"step 1 + 2^-23", {8, 4, 1}, span(0x01, 0, 16, -5.5f, 2.5f, 1.00000012f, 0), SpanPath::kPerGroup},
      {"span entirely inside", {16, 2, 1}, span(0x01, 0, 16, 0.875f, 1.0f, 1, 0), SpanPath::kRowShortcut},
      {"no interior group", {2, 1, 1}, span(0x01, 0, 8, -1.0f, 0.5f, 1, 0), SpanPath::kRowShortcut},
      {"entry group only", {8, 2, 1}, span(0x01, 0, 12, -9.5f, 0.5f, 1, 0), SpanPath::kRowShortcut},
      {"left of the image", {8, 2, 1}, span(0x01, -40, 12, 0.5f, 0.5f, 1, 0), SpanPath::kRowShortcut},
      {"right of the image", {8, 2, 1}, span(0x01, 20, 12, 0.5f, 0.5f, 1, 0), SpanPath::kRowShortcut},
      {"starting inside, past the right edge", {11, 3, 1}, span(0x01, 3, 25, 0.25f, 2.75f, 1, 0), SpanPath::kRowShortcut},
      {"interior count one short", {16, 1, 1}, span(0x01, 0, 16, 0.8125f, 0.5f, 1, 0), SpanPath::kRowShortcut},
      {"points past 1024 round up to whole numbers", {1032, 1, 1}, span(0x01, 0, 8, kAfter1020, 0.5f, 1, 0), SpanPath::kPerGroup},
      {"the same from 1021 - 2^-12: no point rounds up", {1032, 1, 1}, span(0x01, 0, 8, kAfter1020Early, 0.5f, 1, 0), SpanPath::kRowShortcut},
      {"normalized, a pixel through the entry group", {8, 4, 1}, span(0x09, 0, 8, -2.5f, 0.6f, 1, 0), SpanPath::kRowShortcut},
      {"normalized, a pixel through the exit group", {8, 4, 1}, span(0x09, 0, 4, 0.05f, 0.5f, 1, 0), SpanPath::kRowShortcut},
      {"normalized lane 0", {8, 4, 1}, span(0x09, 0, 8, 0.3f, 0.5f, 1, 0), SpanPath::kRowShortcut},
      {"normalized row past the image", {8, 4, 1}, span(0x09, 0, 8, 0.3f, 1.5f, 1, 0), SpanPath::kRowShortcut},
      {"normalized row outside", {8, 4, 1}, span(0x09, 0, 8, 0.3f, -0.1f, 1, 0), SpanPath::kRowOutside},
  };
  // clang-format on
  for (const Case& k : cases)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      SCOPED_TRACE(k.what);
      GuardedImage image(k.shape, guard);
      image.fill_random(77);
      const ImageDescriptor d = describe(image, ImageKind::k2D);
      for (const Variant& v : variants())
        EXPECT_EQ(ref::span_path(d, k.call, v.isa), k.path) << v.name;
      EXPECT_TRUE(expect_span_model(d, image, k.call));
    }
}

// Normalized spans: the pixel inside the image, and nothing else, is read.
TEST_P(Span, NormalizedRowShortcutReadsOnePixel) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({8, 4, 1});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  struct Case {
    float x0, y0;
    std::size_t count;
    int pixel, column, row;  // the one pixel read, or -1
  };
  const Case cases[] = {{0.3f, 0.5f, 8, 0, 2, 2}, {-2.5f, 0.6f, 8, 3, 4, 2}, {0.05f, 0.5f, 4, 0, 0, 2}};
  for (const Case& k : cases)
    for (Layout l : kLayouts) {
      const SpanCall c = span(kNormalizedBorder, 0, k.count, k.x0, k.y0, 1.0f, 0.0f);
      const std::vector<Lanes16> got = run_span(v, l, d, c);
      for (std::size_t g = 0; g < got.size(); ++g)
        for (int lane = 0; lane < 4; ++lane) {
          const int p = static_cast<int>(4 * g) + lane;
          const Lanes4 want = p == k.pixel ? texel_colour(image, k.column, k.row) : kZero;
          for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(channel(got[g], l, lane, ch), want.bits[ch]) << show_span(c, l) << " pixel " << p;
        }
    }
}

// The paths as the constants show them: with alphaOnes = 2.0 a transposed group read in
// one load carries A = 2.0, a gathered one the pad's 1.0 and a zero group 0; with
// byteMask = 0 an interleaved group read in one load keeps the stored pad (never 0xff
// in test images).
TEST(SpanRowShortcut, PathsShowInTheConstants) {
  GuardedImage image({16, 2, 1});
  image.fill_random(5);
  for (const Layout probe : kLayouts) {
    const bool transposed_probe = probe == Layout::kTransposed;
    ConstantBlocks blocks;
    if (transposed_probe) {
      for (float& a : blocks.read.alphaOnes) a = 2.0f;
    } else {
      for (std::int32_t& m : blocks.read.byteMask) m = 0;
    }
    // alphaOnes is also the 1 of the shortcut's step test: step 2.0 is the unit step.
    const float unit = transposed_probe ? 2.0f : 1.0f;
    const ImageDescriptor d = describe(image, ImageKind::k2D, blocks);
    // -2 - 2^-17: a fraction 2^-17 below a whole number, whose points stay off the next
    // one (their spacing is at most 2^-19), still takes the shortcut.
    for (const SpanCall& c : {span(0x01, 0, 24, -2.75f, 1.5f, unit, 0), span(0x01, 0, 24, -2.75f, 1.5f, 0.5f, 0),
                              span(0x01, -3, 17, 0.5f, 0.5f, unit, 0), span(0x09, 0, 8, -2.5f, 0.75f, unit, 0),
                              span(0x01, 0, 24, -2.00000763f, 1.5f, unit, 0)})
      EXPECT_TRUE(expect_span_model(d, image, c, {}, &probe)) << show_span(c, probe);
  }
}

// The stable-fraction boundary at a threshold index of 2^20 (threshold 0.875): x0 = 0.8
// takes the shortcut, 0.9 the per-group path, and both read the same columns. In the
// AVX10 build the threshold index counts startIndex, in the SSE builds it does not.
TEST(SpanRowShortcut, StableFractionBoundary) {
  GuardedImage image({1048584, 1, 1});  // wider than 2^20 + 8
  image.fill_random(11);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const auto path = [&](const SpanCall& c, Isa isa) { return ref::span_path(d, c, isa); };
  // startIndex 0, count 2^20 + 1: the threshold index is 2^20 in every variant.
  const SpanCall passes = span(0x01, 0, 1048577, 0.8f, 0.5f, 1, 0);
  const SpanCall fails = span(0x01, 0, 1048577, 0.9f, 0.5f, 1, 0);
  for (const Variant& v : variants()) {
    EXPECT_EQ(path(passes, v.isa), SpanPath::kRowShortcut) << v.name;
    EXPECT_EQ(path(fails, v.isa), SpanPath::kPerGroup) << v.name;
  }
  const std::size_t groups = ref::span_groups(passes.count);
  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    for (Layout l : kLayouts) {
      const std::vector<Lanes16> a = run_span(v, l, d, passes), b = run_span(v, l, d, fails);
      for (std::size_t g = 0; g < groups; ++g)
        if (!same(a[g], b[g])) {
          ADD_FAILURE() << v.name << " " << name_of(l) << " group " << g << " differs";
          break;
        }
    }
  }
  EXPECT_TRUE(expect_span_model(d, image, passes, {groups - 3}));
  // startIndex 1048572, count 8, x0 0.95: in AVX10 the threshold index is 1048579, in
  // the SSE builds 7, which the stable-fraction test passes; but pixel 4's point,
  // 1048576.95, rounds to 1048577, so every variant takes the per-group path, which
  // reads columns 1048577 to 1048580 for group 1 (the rounded points skip column 1048576).
  const SpanCall late = span(0x01, 1048572, 8, 0.95f, 0.5f, 1, 0);
  for (const Variant& v : variants()) EXPECT_EQ(path(late, v.isa), SpanPath::kPerGroup) << v.name;
  EXPECT_TRUE(expect_span_model(d, image, late));
  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    for (Layout l : kLayouts) {
      const std::vector<Lanes16> got = run_span(v, l, d, late);
      for (int k = 0; k < 4; ++k)
        for (int ch = 0; ch < 4; ++ch)
          EXPECT_EQ(channel(got[1], l, k, ch), texel_colour(image, 1048577 + k, 0).bits[ch])
              << v.name << " " << name_of(l) << " pixel " << 4 + k;
    }
  }
}

// Each pixel of a nearest border-colour span against the four-wide read of the same
// sampler, variant and layout at the pixel's own point, on unit-step row spans whose
// points cross a power of two: past it a float has half the spacing, so a point whose
// exact sum lies a few ulps below a whole number can round up to that number and take
// the next column. Origins 1 to 4 ulps below, at and just above the whole numbers next
// to every power of two up to 1024, small, negative and large start indices, counts 1
// to 40 (and with them every pixel written past the count).
class PixelsAtTheirOwnPoints {
 public:
  PixelsAtTheirOwnPoints(const Variant& v, const ImageDescriptor& d) : v_(v), d_(d) {}

  // Whether every pixel the call writes, in both layouts, is the four-wide read at its
  // own point; the first few spans that differ are reported.
  bool check(const SpanCall& c) {
    bool ok = true;
    for (Layout l : kLayouts) {
      const std::vector<Lanes16> got = run_span(v_, l, d_, c);
      float index[4];
      ref::first_index_vector(c.start_index, index);
      for (std::size_t g = 0; g < got.size(); ++g, ref::next_index_vector(index)) {
        float x[4], y[4];
        ref::group_points(c, index, x, y);
        const Lanes16 want = read4_2d(v_, l, c.sampler, d_, x, y);
        if (same(got[g], want)) continue;
        ok = false;
        if (++failures_ <= 5)
          ADD_FAILURE() << show_span(c, l) << " group " << g << ": " << show_call(c.sampler, l, x, y)
                        << "\n  got  " << show(got[g]) << "\n  want " << show(want);
        break;
      }
    }
    return ok;
  }
  int failures() const { return failures_; }

 private:
  const Variant& v_;
  const ImageDescriptor& d_;
  int failures_ = 0;
};

TEST_P(Span, NearestBorderPixelsKeepTheColumnsOfTheirOwnPoints) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({2100, 2, 1});  // rows of exactly 4 x width bytes, guarded after
  image.fill_random(29);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  std::vector<float> origins;
  for (int p = 2; p <= 1024; p *= 2)
    for (int whole : {p - 1, p, p + 1}) {
      float x = static_cast<float>(whole);
      origins.push_back(x);
      origins.push_back(std::nextafter(x, kInf));
      for (int k = 0; k < 4; ++k) origins.push_back(x = std::nextafter(x, 0.0f));
    }
  PixelsAtTheirOwnPoints pixels(v, d);
  int spans = 0, wrong = 0;
  for (SamplerBits s : {kUnnormalizedBorder, kNormalizedBorder})
    for (float x0 : origins)
      for (std::int32_t start : {0, -1, -2, 3, -1000, 1000})
        for (std::size_t count = 1; count <= 40; ++count, ++spans)
          wrong += !pixels.check(span(s, start, count, x0, s == kNormalizedBorder ? 0.75f : 1.5f, 1.0f, 0.0f));
  EXPECT_EQ(wrong, 0) << "of " << spans << " spans";
}

// Named cases: the first three cross a power of two between the origin and a later
// point, on spans that pass the stable-fraction test (the third only through the SSE
// builds' threshold index, count - 1, which does not see startIndex). The others take
// the transposed unnormalized entries' carried x (origin.x + index once, then 4.0 added
// per group) past a rounding that the pixels' own points do not make: at the right edge
// (a pixel past the count, which is written all the same) and at the left edge.
TEST_P(Span, NearestBorderRowSpansAcrossAPowerOfTwo) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  struct Case {
    const char* what;
    ImageShape shape;
    SpanCall call;
    int pixel, column;  // what output pixel `pixel` must read, or -1: the border colour
  };
  // clang-format off
  const Case cases[] = {
      {"largest float below 512, points past 512", {1100, 2, 1}, span(0x01, 0, 16, 511.99997f, 0.5f, 1, 0), 15, 527},
      {"below 4, pixel 1 at 5.0", {8, 2, 1}, span(0x01, 0, 2, 3.99999976f, 0.5f, 1, 0), 1, 5},
      {"below 1 from startIndex 3, pixel 1 at 5.0", {8, 2, 1}, span(0x01, 3, 2, 0.99999982f, 0.5f, 1, 0), 1, 5},
      {"carried x at the right edge", {6, 1, 1}, span(0x01, -2, 5, 0.999999702f, 0.5f, 1, 0), 7, 5},
      {"carried x at the left edge", {8, 1, 1}, span(0x01, -1025, 1040, 0.999998093f, 0.5f, 1, 0), 1024, -1},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GuardedImage image(k.shape);
    image.fill_random(31);
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    PixelsAtTheirOwnPoints pixels(v, d);
    EXPECT_TRUE(pixels.check(k.call));
    const Lanes4 want = k.column < 0 ? kZero : texel_colour(image, k.column, 0);
    for (Layout l : kLayouts) {
      const std::vector<Lanes16> got = run_span(v, l, d, k.call);
      for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(channel(got[k.pixel / 4], l, k.pixel % 4, ch), want.bits[ch])
            << show_span(k.call, l) << " pixel " << k.pixel << " channel " << ch;
    }
  }
}

// Origins at and beyond 2^31: the SSE3 floor makes a finite fraction of 0 there too, so
// the variants choose the same path; and every pixel is the border colour.
TEST(SpanRowShortcut, HugeOrigins) {
  GuardedImage image({8, 2, 1});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  for (float x0 : {2147483648.0f, 3e9f, -3e9f, kInf, -kInf, 1e38f})
    for (SamplerBits s : {kUnnormalizedBorder, kNormalizedBorder}) {
      const SpanCall c = span(s, 0, 12, x0, 0.5f, 1, 0);
      EXPECT_TRUE(expect_span_model(d, image, c));
      for (const Variant& v : variants()) {
        if (!v.supported()) continue;
        for (const Lanes16& q : run_span(v, Layout::kInterleaved, d, c))
          for (std::uint32_t b : q.bits) EXPECT_EQ(b, 0u) << show_span(c, Layout::kInterleaved);
      }
    }
}

// ---------------------------------------------------------------------------------
// Splits: a span from 0 to n is the span from 0 to k followed by the span from k to n
// (startIndex moved on by k), k a multiple of four, wherever both take the same path.
TEST(SpanModel, SplitSpansJoin) {
  std::mt19937 rng(4);
  const SplitSpans splits{
      .images = 1,
      .spans = 400,
      .scene = [] { return std::make_unique<SpanScene>(ImageShape{13, 6, 1}, GuardAt::kEnd, 2); },
      .split = [&](const ImageDescriptor&, int) -> std::optional<Split> {
        const SamplerBits s = kBuiltSamplers[rng() % std::size(kBuiltSamplers)];
        if (mode_of(s) == unorm8_1rgb::kClampNone) return std::nullopt;
        const bool n = is_normalized(s);
        const float sx = n ? 13.0f : 1.0f, sy = n ? 6.0f : 1.0f;
        const bool unit = rng() % 2;
        const SpanCall whole =
            span(s, static_cast<std::int32_t>(rng() % 30) - 15, 8 + rng() % 40,
                 (std::uniform_real_distribution<float>(-20, 20)(rng)) / sx,
                 (0.5f + static_cast<float>(rng() % 6)) / sy,
                 unit ? 1.0f : std::uniform_real_distribution<float>(-2, 2)(rng) / sx,
                 unit ? 0.0f : std::uniform_real_distribution<float>(-1, 1)(rng) / sy);
        return Split{whole, random_cut(rng, whole.count)};
      }};
  expect_splits_join(splits, {JoinRule::kSamePath}, 100);
}

// ---------------------------------------------------------------------------------
// Every variant and layout against the model on seeded random spans, and the variants
// against each other where the read promises it: with startIndex 0 the threshold
// indices of the two builds agree, and origins and steps on a grid of 1/8 keep every
// position exact. The last image's odd pitch starts its rows at every byte alignment
// (and its first row at an odd address when guarded at its end: the byte extent is odd).
TEST(SpanModel, RandomSpansAndVariantAgreement) {
  std::mt19937 rng(99);
  for (const ImageShape& shape : {ImageShape{9, 4, 1}, ImageShape{4, 7, 1, 4 * 4 + 8, 0}, ImageShape{1, 1, 1},
                                  ImageShape{6, 4, 1, 4 * 6 + 1, 0}})
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image(shape, guard);
      image.fill_random(rng());
      const ImageDescriptor d = describe(image, ImageKind::k2D);
      for (int i = 0; i < 120; ++i) {
        const SamplerBits s = kBuiltSamplers[rng() % std::size(kBuiltSamplers)];
        if (mode_of(s) == unorm8_1rgb::kClampNone) continue;
        const bool n = is_normalized(s);
        const float sx = n ? d.size[0] : 1.0f, sy = n ? d.size[1] : 1.0f;
        const auto eighth = [&](int lo, int hi) {
          return static_cast<float>(lo * 8 + static_cast<int>(rng() % ((hi - lo) * 8 + 1))) / 8;
        };
        const bool unit = rng() % 3 == 0;
        const SpanCall c = span(s, 0, rng() % 30, eighth(-12, 14) / sx, eighth(-2, 9) / sy,
                                unit ? 1.0f : eighth(-2, 2) / sx, unit ? 0.0f : eighth(-1, 1) / sy);
        ASSERT_TRUE(expect_span_model(d, image, c));
        std::vector<Lanes16> first[2];
        bool have = false;
        for (const Variant& v : variants()) {
          if (!v.supported()) continue;
          for (Layout l : kLayouts) {
            const std::vector<Lanes16> got = run_span(v, l, d, c);
            if (!have) {
              first[static_cast<int>(l)] = got;
              continue;
            }
            for (std::size_t g = 0; g < got.size(); ++g)
              ASSERT_TRUE(same(got[g], first[static_cast<int>(l)][g]))
                  << v.name << " differs from the first variant: " << show_span(c, l);
          }
          have = true;
        }
      }
    }
}

// Wild spans on guarded images: NaN, infinities, values beyond the int32 range, start
// indices near +-2^31, huge steps, under every mode but clamp_none (whose caller keeps
// the points inside). Nothing outside the image is read (a guard page would fault) and
// every pixel is the model's.
TEST(SpanModel, WildSpansStayInside) {
  std::mt19937 rng(2026);
  const std::int32_t kStarts[] = {0, -3, 2147483644, -2147483647 - 1, 16777213, -33554441,
                                  8388605, 67108860};
  const auto next = [&](const ImageDescriptor& d, WildDraws& w) -> std::optional<SpanCall> {
    const SamplerBits s = kBuiltSamplers[rng() % std::size(kBuiltSamplers)];
    if (mode_of(s) == unorm8_1rgb::kClampNone) return std::nullopt;
    SpanCall c = span(s, w.start(), w.count(), w.near(d.size[0]), w.near(d.size[1]),
                      rng() % 3 ? 1.0f : w.wild(), rng() % 2 ? 0.0f : w.wild());
    if (rng() % 4 == 0) c.step[0] = static_cast<float>(1u << (rng() % 31));
    return c;
  };
  expect_wild_spans_stay_inside(rng, {kStarts, 250, next});
}

// Spans whose single-precision index lanes or positions leave the shortcut's premise.
// Taken as the shortcut they would read past the row or the image; each reads only
// inside it (guarded images) and every pixel is sampled at its own point.
TEST(SpanModel, ShortcutPremiseGuards) {
  struct Case {
    const char* what;
    ImageShape shape;
    SpanCall call;
    std::size_t from_group;  // the groups compared (the rest is written too)
  };
  // clang-format off
  const Case cases[] = {
      // Index lanes collapse beyond 2^24 while the count keeps the threshold index small.
      {"start -33554441, count 4", {5, 1, 1}, span(0x01, -33554441, 4, 33554444.0f, 0.5f, 1, 0), 0},
      {"normalized, start -33554441, count 4", {2, 2, 1}, span(0x09, -33554441, 4, 33554440.0f, 1.5f, 1, 0), 0},
      {"start -33554441, count 33554442", {8, 4, 1}, span(0x01, -33554441, 33554442, 5.0f, 3.5f, 1, 0), 8388606},
      {"normalized, start -33554441, count 33554442", {2, 2, 1}, span(0x09, -33554441, 33554442, 33554440.0f, 1.5f, 1, 0), 8388606},
      // The interior count's width + 0.5 rounds up above 2^23.
      {"width 2^23 + 1", {8388609, 1, 1}, span(0x01, 0, 12, 8388598.0f, 0.5f, 1, 0), 0},
  };
  // clang-format on
  for (const Case& k : cases)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      // The long spans (half a gigabyte of output per call) would read past the end.
      if (k.call.count > 1000 && guard == GuardAt::kStart) continue;
      SCOPED_TRACE(k.what);
      GuardedImage image(k.shape, guard);
      image.fill_random(8);
      const ImageDescriptor d = describe(image, ImageKind::k2D);
      for (const Variant& v : variants())
        EXPECT_EQ(ref::span_path(d, k.call, v.isa), SpanPath::kPerGroup) << v.name;
      EXPECT_TRUE(expect_span_model(d, image, k.call, {k.from_group}));
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, Span, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace u8t
