// The clamp-to-edge bilinear span (sampler 0x12) through its table slots in every
// variant and both layouts. The span model first, on its own: the path choice, the
// stable-fraction boundaries, the range guard, and the run structure and colours of
// worked examples. Then the entries against the model: the worked examples, every count
// mod 4 on every path, split spans, seeded random spans forced into each path, the
// layouts and variants against each other (with the one documented variant
// difference), the transposed unit's alpha sources shown by a fingerprint alphaOnes,
// every path near the four-wide read wherever the sample points are exact, wild spans
// and the spans that once read outside the image, on guarded images.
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
#include "support/reference_span_edge.h"
#include "support/span_calls.h"
#include "support/span_checks.h"
#include "support/span_properties.h"
#include "support/variants.h"

namespace u8t {
namespace {

using ref::EdgeSource;
using ref::SpanCall;
using ref::SpanPath;
using unorm8_1rgb::ImageDescriptor;

constexpr auto kSampler = ref::kEdgeSpanSampler;

SpanCall span(std::int32_t start, std::size_t count, float ox, float oy, float dx, float dy) {
  return ref::span_call(kSampler, start, count, ox, oy, dx, dy);
}

// A descriptor of a width x height image without pixels: enough for the path choice.
ImageDescriptor shape_only(std::int32_t width, std::int32_t height,
                           const ConstantBlocks& constants = standard_constants()) {
  ImageDescriptor d{};
  d.maxIndex[0] = width - 1;
  d.maxIndex[1] = height - 1;
  d.size[0] = static_cast<float>(width);
  d.size[1] = static_cast<float>(height);
  d.rowPitch = 4 * static_cast<std::int64_t>(width);
  d.readConstants = constants.read.anchor();
  d.writeConstants = constants.write.anchor();
  return d;
}

// Texel (x, y) as a read gives it, with the pad forced: (R, G, B, 1.0) scaled.
Lanes4 texel_colour(const GuardedImage& image, int x, int y) {
  return ref::texel_to_float(image.texel(x, y), standard_constants().read.unormScale);
}

const char* path_name(SpanPath p) { return ref::to_string(p); }

// Whether the model gives every pixel of the call the general path's sample at the
// pixel's own point (from the carried index vector), in the pixel-interleaved layout.
bool samples_own_points(const ImageDescriptor& d, const GuardedImage& image, const SpanCall& c,
                        Isa isa) {
  const std::vector<Lanes16> model = ref::read_span(d, image, c, false, isa);
  const ref::EdgePlan plan = ref::edge_plan(d, c, isa);
  float index[4];
  ref::first_index_vector(c.start_index, index);
  for (std::size_t g = 0; g < model.size(); ++g, ref::next_index_vector(index))
    for (int p = 0; p < 4; ++p) {
      const float px = c.step[0] * index[p], py = c.step[1] * index[p];
      const Lanes4 own =
          ref::edge_sample(d, image, plan.origin[0] + px, plan.origin[1] + py, false, p, isa);
      for (int ch = 0; ch < 4; ++ch)
        if (channel(model[g], Layout::kInterleaved, p, ch) != own.bits[ch]) return false;
    }
  return true;
}

std::string sources(const ImageDescriptor& d, const GuardedImage& image, const SpanCall& c,
                    Layout l, Isa isa) {
  return ref::sources_string(
      ref::read_edge_span(d, image, c, l == Layout::kTransposed, isa, 0, 0).sources);
}

// ---------------------------------------------------------------------------------
// The path choice, the stable-fraction boundaries and worked examples: what the model
// does with each call, then the entries against it.

constexpr SpanPath kAsOthers = SpanPath::kLoop;  // no path of this sampler

// Which path each call takes. `sse3` names the path of the SSE3 build where its floor
// makes a difference (an origin lane of -inf: its emulated floor gives a fraction of
// -inf, which passes the stable-fraction test, and the range guard then refuses the
// first tap).
TEST(SpanEdge, PathChoice) {
  struct Case {
    const char* what;
    std::int32_t width, height;
    SpanCall call;
    SpanPath path;
    SpanPath sse3 = kAsOthers;
  };
  using P = SpanPath;
  // clang-format off
  const Case cases[] = {
      {"unit step rightward", 10, 8, span(0, 16, 2.5f, 3.5f, 1, 0), P::kEdgeRightward},
      {"zero step", 10, 8, span(0, 16, 2.5f, 3.5f, 0, 0), P::kEdgeStationary},
      {"negative zero step", 10, 8, span(0, 16, 2.5f, 3.5f, -0.0f, -0.0f), P::kEdgeStationary},
      {"unit step leftward", 10, 8, span(0, 16, 2.5f, 3.5f, -1, 0), P::kEdgeLeftward},
      {"sign case 0", 10, 8, span(0, 16, 2.5f, 3.5f, 1, 1), P::kEdgeSloped0},
      {"sign case 1", 10, 8, span(0, 16, 2.5f, 3.5f, -1, 1), P::kEdgeSloped1},
      {"sign case 2", 10, 8, span(0, 16, 2.5f, 3.5f, 1, -1), P::kEdgeSloped2},
      {"sign case 3", 10, 8, span(0, 16, 2.5f, 3.5f, -1, -1), P::kEdgeSloped3},
      {"half step", 10, 8, span(0, 16, 2.5f, 3.5f, 0.5f, 0), P::kEdgeRow},
      {"half step leftward", 10, 8, span(0, 16, 2.5f, 3.5f, -0.5f, 0), P::kEdgeRow},
      {"half step, unit y", 10, 8, span(0, 16, 2.5f, 3.5f, 0.5f, 1), P::kEdgeGeneral},
      {"fractional y", 10, 8, span(0, 16, 2.5f, 3.5f, 0.5f, 0.3f), P::kEdgeGeneral},
      {"first row above", 10, 8, span(0, 16, 2.5f, 0.2f, 0.5f, 0), P::kEdgeGeneral},
      {"last row alone", 10, 8, span(0, 16, 2.5f, 7.5f, 0.5f, 0), P::kEdgeRow},
      {"second row below", 10, 8, span(0, 16, 2.5f, 7.7f, 0.5f, 0), P::kEdgeGeneral},
      {"step 1.5, rows inside", 16, 16, span(0, 16, 10.25f, 5.5f, 1.5f, 0), P::kEdgeRow},
      {"step 1.5, five rows", 16, 5, span(0, 16, 10.25f, 5.5f, 1.5f, 0), P::kEdgeGeneral},
      {"step 0.75 both", 16, 16, span(0, 16, 10.25f, 5.5f, 0.75f, 0.75f), P::kEdgeGeneral},
      {"leftward, y -0", 16, 16, span(0, 100, 10.5f, 5.5f, -1, -0.0f), P::kEdgeLeftward},
      {"(-2, 3)", 16, 16, span(0, 100, 10.5f, 5.5f, -2, 3), P::kEdgeSloped1},
      {"(0, -1)", 16, 16, span(0, 100, 10.5f, 5.5f, 0, -1), P::kEdgeSloped2},
      {"(-0, 2)", 16, 16, span(0, 100, 10.5f, 5.5f, -0.0f, 2), P::kEdgeSloped0},
      {"last index 2^23", 16, 16, span(8388605, 4, 10.5f, 5.5f, 1, 0), P::kEdgeGeneral},
      {"last index -2^23", 16, 16, span(-8388611, 4, 10.5f, 5.5f, 1, 0), P::kEdgeGeneral},
      {"last index 2^23 - 1", 16, 16, span(8388604, 4, 10.5f, 5.5f, 1, 0), P::kEdgeRightward},
      {"startIndex 2^30", 16, 16, span(1073741824, 4, 10.5f, 5.5f, 1, 0), P::kEdgeGeneral},
      {"origin 3e9, step (-1e9, 0.5)", 16, 16, span(0, 8, 3e9f, 5.5f, -1e9f, 0.5f), P::kEdgeGeneral},
      {"NaN origin y", 16, 16, span(0, 8, 2.5f, kNaN, 1, 0.25f), P::kEdgeGeneral},
      {"NaN step x", 16, 16, span(0, 8, 2.5f, 3.5f, kNaN, 0.25f), P::kEdgeGeneral},
      {"NaN step x, flat", 16, 16, span(0, 8, 2.5f, 3.5f, kNaN, 0), P::kEdgeRow},
      {"NaN origin x", 10, 8, span(0, 8, kNaN, 3.5f, 1, 0), P::kEdgeRightward},
      {"infinite origin x", 10, 8, span(0, 8, kInf, 3.5f, -1, 0), P::kEdgeLeftward},
      {"-inf origin x", 10, 8, span(0, 8, -kInf, 3.5f, 1, 0), P::kEdgeRow, P::kEdgeGeneral},
      {"-inf origin x, zero step", 10, 8, span(0, 8, -kInf, 3.5f, 0, 0), P::kEdgeRow, P::kEdgeStationary},
      {"-inf origin y", 10, 8, span(0, 8, 2.5f, -kInf, 1, 0), P::kEdgeGeneral},
      {"(-inf, 3.5), step (+inf, 0)", 10, 8, span(0, 8, -kInf, 3.5f, kInf, 0), P::kEdgeRow},
      // The range guard: huge integral steps, origins without an int32 first tap.
      {"step -2^31", 10, 8, span(0, 4, 2.5f, 3.5f, -2147483648.0f, 0), P::kEdgeGeneral},
      {"step 2^31", 10, 8, span(0, 4, 2.5f, 3.5f, 2147483648.0f, 0), P::kEdgeRow},
      {"step 2^30, one group", 10, 8, span(0, 1, 2.5f, 3.5f, 1073741824.0f, 0), P::kEdgeGeneral},
      {"step 2^28, one group", 10, 8, span(0, 1, 2.5f, 3.5f, 268435456.0f, 0), P::kEdgeRightward},
      {"step 1431655808", 130, 1, span(0, 4, 0.5f, 0.5f, 1431655808.0f, 0), P::kEdgeGeneral},
      {"step 1342177280 from -3", 16, 8, span(-3, 17, 5.5f, 2.5f, 1342177280.0f, 0), P::kEdgeGeneral},
      {"step y 1431655808", 10, 200, span(0, 4, 0.5f, 0.5f, 1, 1431655808.0f), P::kEdgeGeneral},
      {"step y 2^30", 10, 200, span(0, 4, 0.5f, 0.5f, 1, 1073741824.0f), P::kEdgeGeneral},
      {"origin x -1e10", 10, 8, span(0, 4, -1e10f, 3.5f, 1, 0), P::kEdgeGeneral},
      {"origin y -1e10", 10, 8, span(0, 4, 2.5f, -1e10f, 1, 0), P::kEdgeGeneral},
      {"origin x -1e10, zero step", 10, 8, span(0, 4, -1e10f, 3.5f, 0, 0), P::kEdgeStationary},
      {"origin x -2^31", 10, 8, span(0, 4, -2147483648.0f, 3.5f, 1, 0), P::kEdgeRightward},
      {"origin x -2^31, from -1", 10, 8, span(-1, 4, -2147483648.0f, 3.5f, 1, 0), P::kEdgeGeneral},
      {"origin x -2^31 - 256", 10, 8, span(0, 4, -2147483904.0f, 3.5f, 1, 0), P::kEdgeGeneral},
      // The last first tap 2^31 - 1: its second tap (fx != 0) leaves the int32 range.
      {"last tap 2^31 - 1, fx 0", 10, 1, span(4194300, 4, 511.5f, 0.5f, 512, 0), P::kEdgeRightward},
      {"last tap 2^31 - 1, fx 0.25", 10, 1, span(4194300, 4, 511.75f, 0.5f, 512, 0), P::kEdgeGeneral},
      // The groups count: the last written index, not the last requested one.
      {"last written index out of range", 10, 1, span(4194301, 2, 511.5f, 0.5f, 512, 0), P::kEdgeGeneral},
      // Wide images take no other path.
      {"row path right edge", 16777220, 1, span(0, 8, 16777218.0f, 0.5f, 0.5f, 0), P::kEdgeRow},
      {"NaN x, odd width above 2^24", 16777219, 1, span(0, 8, kNaN, 0.5f, 0.5f, 0.25f), P::kEdgeGeneral},
      {"width 2^29 + 128", 536871040, 1, span(0, 16, 536870976.0f, 0.5f, 1, 0), P::kEdgeRightward},
  };
  // clang-format on
  for (const Case& k : cases) {
    const ImageDescriptor d = shape_only(k.width, k.height);
    for (const Variant& v : variants()) {
      const SpanPath want = v.isa == Isa::kSSE3 && k.sse3 != kAsOthers ? k.sse3 : k.path;
      EXPECT_EQ(path_name(ref::span_path(d, k.call, v.isa)), std::string(path_name(want)))
          << k.what << ", " << v.name;
    }
    if (k.width * static_cast<std::int64_t>(k.height) > 4096) continue;
    GuardedImage image({k.width, k.height, 1});
    image.fill_random(6);
    EXPECT_TRUE(expect_span_model(describe(image, ImageKind::k2D), image, k.call)) << k.what;
  }
  // The 64-bit count enters the stable-fraction test whole: 2^32 + 5 is no small span.
  if (sizeof(std::size_t) == 8) {
    const ImageDescriptor d = shape_only(16, 16);
    const SpanCall c =
        span(0, static_cast<std::size_t>((std::uint64_t{1} << 32) + 5), 10.5f, 5.5f, 1, 0);
    EXPECT_EQ(ref::span_path(d, c, Isa::kAVX10), SpanPath::kEdgeGeneral);
    EXPECT_FALSE(ref::edge_plan(d, c, Isa::kSSE41).stable[0]);
  }
  // Step -2^31 is integral, 2^31 is not.
  const ImageDescriptor d = shape_only(10, 8);
  EXPECT_TRUE(
      ref::edge_plan(d, span(0, 4, 2.5f, 3.5f, -2147483648.0f, 0), Isa::kAVX10).integral[0]);
  EXPECT_FALSE(
      ref::edge_plan(d, span(0, 4, 2.5f, 3.5f, 2147483648.0f, 0), Isa::kAVX10).integral[0]);
}

// The stable-fraction boundaries: a last requested index of 2^20 gives the threshold
// 0.875, one of -2^21 the threshold 0.75 (the sign does not matter), on either axis. The
// spans run back to the origin's columns (or rows), where the pixels' own points keep
// fewer fraction bits than the origin: the fixed-weight paths and the per-pixel ones
// differ there, so the entries show which path they took.
TEST(SpanEdge, StableFractionBoundaries) {
  struct Case {
    std::int32_t start;
    float threshold;
    float below, above;  // origins whose fraction after subtracting 0.5 lies on each side
    float step;          // towards the origin's texels from the span's far indices
  };
  const Case cases[] = {{1048573, 0.875f, 3.374f, 3.376f, 1}, {-2097155, 0.75f, 3.24f, 3.26f, -1}};
  for (const Case& k : cases) {
    const std::int32_t extent = std::abs(k.start) + 16;
    const SpanPath along = k.step > 0 ? SpanPath::kEdgeRightward : SpanPath::kEdgeLeftward;
    const SpanPath sloped = k.step > 0 ? SpanPath::kEdgeSloped0 : SpanPath::kEdgeSloped2;
    struct Probe {
      ImageShape shape;
      SpanCall call;
      SpanPath path;
    };
    const Probe probes[] = {
        {{extent, 1, 1}, span(k.start, 4, k.below, 0.5f, k.step, 0), along},
        {{extent, 1, 1}, span(k.start, 4, k.above, 0.5f, k.step, 0), SpanPath::kEdgeRow},
        {{1, extent, 1}, span(k.start, 4, 0.5f, k.below, 0, k.step), sloped},
        {{1, extent, 1}, span(k.start, 4, 0.5f, k.above, 0, k.step), SpanPath::kEdgeGeneral},
    };
    for (const Probe& p : probes) {
      const ImageDescriptor d = shape_only(p.shape.width, p.shape.height);
      for (const Variant& v : variants()) {
        EXPECT_EQ(ref::edge_plan(d, p.call, v.isa).threshold, k.threshold);
        EXPECT_EQ(ref::span_path(d, p.call, v.isa), p.path)
            << v.name << " " << show_span(p.call, Layout::kInterleaved);
      }
      GuardedImage image(p.shape);
      const ImageDescriptor di = describe(image, ImageKind::k2D);
      const bool fixed_weights = p.path == along || p.path == sloped;
      EXPECT_EQ(samples_own_points(di, image, p.call, Isa::kSSE41), !fixed_weights);
      EXPECT_TRUE(expect_span_model(di, image, p.call));
    }
  }
}

// Worked examples: the path, the source of every group (E edge-colour run, F four-wide
// read, K kernel, R row-path kernel, S general path, C stationary span) per layout and
// build, and, where the weights are zero, the texel of each pixel.
struct Texels {
  int first_pixel, pixels, column, column_step, row, row_step;
};
struct Example {
  const char* what;
  ImageShape shape;
  SpanCall call;
  SpanPath path;
  const char* sources;                    // pixel-interleaved
  const char* transposed = nullptr;       // if different
  const char* interleaved_sse = nullptr;  // SSE builds' pixel-interleaved, if different
  std::vector<Texels> texels = {};
};

const std::vector<Example>& examples() {
  using P = SpanPath;
  // clang-format off
  static const std::vector<Example> list = {
      // Horizontal integral steps, 16 x 8.
      {"leading run, entry group, interior", {16, 8, 1}, span(-20, 16, 10.5f, 5.5f, 1, 0), P::kEdgeRightward,
       "EEFK", nullptr, nullptr, {{0, 11, 0, 0, 5, 0}, {11, 1, 1, 0, 5, 0}, {12, 4, 2, 1, 5, 0}}},
      {"leftward from the right edge's far side", {16, 8, 1}, span(-30, 16, -2.5f, 3.5f, -1, 0), P::kEdgeLeftward,
       "EEEK", nullptr, nullptr, {{0, 12, 15, 0, 3, 0}, {12, 4, 15, -1, 3, 0}}},
      {"interior, trailing run", {16, 8, 1}, span(0, 16, 12.5f, 2.5f, 1, 0), P::kEdgeRightward,
       "KEEE", nullptr, nullptr, {{0, 3, 12, 1, 2, 0}, {3, 13, 15, 0, 2, 0}}},
      {"stationary span", {16, 8, 1}, span(5, 6, 3.25f, 4.75f, 0, 0), P::kEdgeStationary, "CC"},
      {"row above the image", {16, 8, 1}, span(0, 8, 2.5f, 0.25f, 1, 0), P::kEdgeRightward,
       "KK", nullptr, nullptr, {{0, 8, 2, 1, 0, 0}}},
      {"last row, fy 0.25", {16, 8, 1}, span(0, 8, 2.5f, 7.75f, 1, 0), P::kEdgeRightward,
       "KK", nullptr, nullptr, {{0, 8, 2, 1, 7, 0}}},
      {"two rows, fy 0.25", {16, 8, 1}, span(0, 8, 2.5f, 6.75f, 1, 0), P::kEdgeRightward, "KK"},
      {"a group straddling both edges", {2, 8, 1}, span(0, 8, -1.5f, 0.5f, 1, 0), P::kEdgeRightward,
       "FE", nullptr, nullptr, {{0, 3, 0, 0, 0, 0}, {3, 5, 1, 0, 0, 0}}},
      {"count 5", {16, 8, 1}, span(0, 5, 3.5f, 2.5f, 1, 0), P::kEdgeRightward,
       "KK", nullptr, nullptr, {{0, 8, 3, 1, 2, 0}}},
      {"sliding, fx 0.25, last texel column 8", {12, 4, 1}, span(0, 8, 0.75f, 1.5f, 1, 0), P::kEdgeRightward, "KK"},
      {"sliding to the right edge", {16, 2, 1}, span(0, 12, 4.75f, 0.5f, 1, 0), P::kEdgeRightward, "KKF", "KKK"},
      {"sliding, two-group finish to the right edge", {16, 2, 1}, span(0, 16, 0.75f, 0.5f, 1, 0), P::kEdgeRightward, "KKKF", "KKKK"},
      {"sliding leftward, fx 0.5", {16, 8, 1}, span(0, 16, 11.0f, 3.5f, -1, 0), P::kEdgeLeftward, "KKFE", "KKKE"},
      {"sliding leftward, last group at X = 3", {13, 1, 1}, span(-11, 12, 1.3f, 0.5f, -1, 0), P::kEdgeLeftward,
       "KKK", nullptr, "KKF"},
      {"single taps leftward down to column 0", {13, 1, 1}, span(0, 8, 3.5f, 0.5f, -1, 0), P::kEdgeLeftward,
       "KE", nullptr, nullptr, {{0, 4, 3, -1, 0, 0}, {4, 4, 0, 0, 0, 0}}},
      {"sliding leftward from X = 3", {13, 1, 1}, span(0, 8, 4.0f, 0.5f, -1, 0), P::kEdgeLeftward, "KF", "KF", "FE"},
      {"sliding, three groups", {64, 2, 1}, span(0, 12, 10.0f, 0.5f, 1, 0), P::kEdgeRightward, "KKK"},
      {"single taps dx 3", {16, 8, 1}, span(0, 8, 0.5f, 3.5f, 3, 0), P::kEdgeRightward, "KF"},
      {"pair kernel dx 3, fx 0.5", {16, 8, 1}, span(0, 8, 1.0f, 3.5f, 3, 0), P::kEdgeRightward, "KF"},
      {"last row, fy 0.5", {16, 8, 1}, span(0, 8, 2.25f, 8.0f, 1, 0), P::kEdgeRightward, "KK"},
      {"leftward, 40 pixels", {16, 8, 1}, span(0, 40, 20.5f, 3.5f, -1, 0), P::kEdgeLeftward, "EFKKKFEEEE",
       nullptr, nullptr, {{0, 5, 15, 0, 3, 0}, {5, 3, 15, -1, 3, 0}, {8, 12, 12, -1, 3, 0}, {20, 20, 0, 0, 3, 0}}},
      {"leftward, leading run only", {16, 8, 1}, span(-20, 8, 10.5f, 3.5f, -1, 0), P::kEdgeLeftward, "EE",
       nullptr, nullptr, {{0, 8, 15, 0, 3, 0}}},
      {"leftward, trailing run only", {16, 8, 1}, span(25, 40, 20.5f, 3.5f, -1, 0), P::kEdgeLeftward, "EEEEEEEEEE",
       nullptr, nullptr, {{0, 40, 0, 0, 3, 0}}},
      {"leftward pair kernel dx -2", {16, 8, 1}, span(0, 8, 12.0f, 3.5f, -2, 0), P::kEdgeLeftward, "KF"},
      {"leftward dx -5 on three columns", {3, 1, 1}, span(0, 8, 12.5f, 0.5f, -5, 0), P::kEdgeLeftward, "FE",
       nullptr, nullptr, {{0, 3, 2, 0, 0, 0}, {3, 5, 0, 0, 0, 0}}},
      {"rightward, 40 pixels", {64, 16, 1}, span(-20, 40, 10.5f, 5.5f, 1, 0), P::kEdgeRightward, "EEFKKKKKKK",
       nullptr, nullptr, {{0, 11, 0, 0, 5, 0}, {11, 29, 1, 1, 5, 0}}},
      {"rightward, trailing run only", {64, 16, 1}, span(60, 40, 10.5f, 5.5f, 1, 0), P::kEdgeRightward, "EEEEEEEEEE",
       nullptr, nullptr, {{0, 40, 63, 0, 5, 0}}},
      {"dx 5 on three columns", {3, 1, 1}, span(0, 8, -3.5f, 0.5f, 5, 0), P::kEdgeRightward, "FE",
       nullptr, nullptr, {{0, 1, 0, 0, 0, 0}, {1, 2, 1, 1, 0, 0}, {3, 5, 2, 0, 0, 0}}},
      {"NaN origin x: right of the image", {10, 8, 1}, span(0, 8, kNaN, 3.5f, 1, 0), P::kEdgeRightward, "EE",
       nullptr, nullptr, {{0, 8, 9, 0, 3, 0}}},
      // Integral steps across rows, 10 x 8 and 16 x 16.
      {"sign case 0, fx 0.25", {10, 8, 1}, span(0, 16, 0.75f, 0.5f, 1, 1), P::kEdgeSloped0, "KKFF"},
      {"sign case 0 from -2", {10, 8, 1}, span(-2, 12, 0.5f, 0.5f, 1, 1), P::kEdgeSloped0, "FKF",
       nullptr, nullptr, {{4, 4, 2, 1, 2, 1}}},
      {"sign case 3", {10, 8, 1}, span(0, 12, 9.5f, 7.5f, -1, -1), P::kEdgeSloped3, "KKF",
       nullptr, nullptr, {{0, 8, 9, -1, 7, -1}}},
      {"sign case 1, fx 0.75", {10, 8, 1}, span(0, 12, 10.25f, 0.5f, -1, 1), P::kEdgeSloped1, "FKF"},
      {"sign case 2, fy 0.25", {10, 8, 1}, span(0, 12, 2.5f, 7.75f, 1, -1), P::kEdgeSloped2, "FKF"},
      {"sign case 0, dx 0, fy 0.25", {10, 8, 1}, span(0, 12, 4.5f, 0.75f, 0, 1), P::kEdgeSloped0, "KFF"},
      {"sign case 0, dx 2", {10, 8, 1}, span(0, 12, 3.5f, 0.5f, 2, 1), P::kEdgeSloped0, "KFF",
       nullptr, nullptr, {{0, 4, 3, 2, 0, 1}}},
      {"NaN origin x, (1, 1)", {10, 8, 1}, span(0, 8, kNaN, 3.5f, 1, 1), P::kEdgeSloped0, "FF"},
      {"NaN origin x, (-1, 1)", {10, 8, 1}, span(0, 8, kNaN, 3.5f, -1, 1), P::kEdgeSloped1, "FF"},
      {"sign case 0, count 1", {10, 8, 1}, span(0, 1, 3.25f, 2.5f, 1, 1), P::kEdgeSloped0, "K"},
      {"sign case 0, fy 0.79999995", {10, 8, 1}, span(0, 4, 2.5f, 3.3f, 1, 1), P::kEdgeSloped0, "K"},
      {"16 x 16, from row -2", {16, 16, 1}, span(0, 16, 2.5f, -1.5f, 1, 1), P::kEdgeSloped0, "FKKF",
       nullptr, nullptr, {{4, 8, 6, 1, 2, 1}}},
      {"16 x 16, (-2, -1) pairs", {16, 16, 1}, span(0, 8, 10.75f, 8.25f, -2, -1), P::kEdgeSloped3, "KF"},
      {"16 x 16, (1, 3), count 5", {16, 16, 1}, span(0, 5, 8.5f, 0.5f, 1, 3), P::kEdgeSloped0, "KF",
       nullptr, nullptr, {{0, 4, 8, 1, 0, 3}}},
      {"16 x 16, dx 0 on the second tap's edge", {16, 16, 1}, span(0, 12, 15.75f, 0.5f, 0, 1), P::kEdgeSloped0, "FFF"},
      {"16 x 16, 6 rows a pixel", {16, 16, 1}, span(0, 12, 0.5f, 0.5f, 0, 6), P::kEdgeSloped0, "FFF"},
      // The row path, 10 x 8 and 8 x 4.
      {"row path, one row", {10, 8, 1}, span(0, 24, -1.3f, 3.5f, 0.7f, 0), P::kEdgeRow, "FRRRFF"},
      {"row path, two rows", {10, 8, 1}, span(0, 24, -1.3f, 3.7f, 0.7f, 0), P::kEdgeRow, "FRRRFF"},
      {"row path, leftward", {10, 8, 1}, span(0, 24, 12.3f, 3.5f, -0.7f, 0), P::kEdgeRow, "FRRRFF"},
      {"row path inside", {10, 8, 1}, span(0, 8, 0.5f, 3.5f, 0.3f, 0), P::kEdgeRow, "RR"},
      {"row path, x 7.5 inside", {8, 4, 1}, span(0, 12, 2.25f, 3.5f, 0.75f, 0), P::kEdgeRow, "RRF"},
      {"row path, leftward inside", {10, 8, 1}, span(0, 8, 8.3f, 3.5f, -0.5f, 0), P::kEdgeRow, "RR"},
      {"row path, NaN step", {10, 8, 1}, span(0, 8, 2.3f, 3.5f, kNaN, 0), P::kEdgeRow, "FF",
       nullptr, nullptr, {{0, 8, 9, 0, 3, 0}}},
      {"row path, -inf and +inf", {10, 8, 1}, span(-1, 8, -kInf, 3.5f, kInf, 0), P::kEdgeRow, "FF",
       nullptr, nullptr, {{0, 1, 0, 0, 3, 0}, {1, 7, 9, 0, 3, 0}}},
      {"row path, zero step of an unstable x", {10, 8, 1}, span(8388600, 8, 3.75f, 3.5f, 0, 0), P::kEdgeRow, "RR"},
      // The general path.
      {"general", {10, 8, 1}, span(0, 8, 2.5f, 3.5f, 0.5f, 0.3f), P::kEdgeGeneral, "SS"},
      {"general, NaN step x", {10, 8, 1}, span(0, 8, 2.5f, 3.5f, kNaN, 0.25f), P::kEdgeGeneral, "SS"},
      {"general, step x +inf", {10, 8, 1}, span(-2, 8, 2.5f, 3.5f, kInf, 0.25f), P::kEdgeGeneral, "SS"},
      {"general, origin 3e9", {10, 8, 1}, span(0, 4, 3e9f, 3.5f, -1e9f, 0.5f), P::kEdgeGeneral, "S"},
  };
  // clang-format on
  return list;
}

void check_example_model(const Example& e) {
  SCOPED_TRACE(e.what);
  GuardedImage image(e.shape);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  for (const Variant& v : variants()) {
    EXPECT_EQ(path_name(ref::span_path(d, e.call, v.isa)), std::string(path_name(e.path)))
        << v.name;
    for (Layout l : kLayouts) {
      const char* want = l == Layout::kTransposed && e.transposed ? e.transposed
                         : l == Layout::kInterleaved && v.isa != Isa::kAVX10 && e.interleaved_sse
                             ? e.interleaved_sse
                             : e.sources;
      EXPECT_EQ(sources(d, image, e.call, l, v.isa), want) << v.name << " " << name_of(l);
      const std::vector<Lanes16> got =
          ref::read_span(d, image, e.call, l == Layout::kTransposed, v.isa);
      for (const Texels& t : e.texels)
        for (int i = 0; i < t.pixels; ++i) {
          const int p = t.first_pixel + i;
          const Lanes4 want_colour =
              texel_colour(image, t.column + i * t.column_step, t.row + i * t.row_step);
          for (int c = 0; c < 4; ++c)
            EXPECT_EQ(channel(got[p / 4], l, p % 4, c), want_colour.bits[c])
                << v.name << " " << name_of(l) << " pixel " << p << " channel " << c;
        }
    }
  }
}

// The worked examples in the model, then the entries on random texels with either end
// of the image on a guard page.
TEST(SpanEdge, WorkedExamples) {
  for (const Example& e : examples()) {
    check_example_model(e);
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      SCOPED_TRACE(e.what);
      GuardedImage image(e.shape, guard);
      image.fill_random(31);
      const ImageDescriptor d = describe(image, ImageKind::k2D);
      EXPECT_TRUE(expect_span_model(d, image, e.call));
    }
  }
}

// ---------------------------------------------------------------------------------
// The entries against the model on seeded random spans, every count mod 4, split spans,
// alpha fingerprints, the four-wide read, wild spans and wide images.

// Seeded random spans, each biased towards one path. With `exact`, origins lie on a
// grid of 1/4 and steps on one of 1/8 with small indices, so that every sample point is
// exact; otherwise origins are any floats and start indices may be large.
enum class Family { kHorizontal, kSloped, kRow, kGeneral, kStationary };
constexpr Family kFamilies[] = {Family::kHorizontal, Family::kSloped, Family::kRow,
                                Family::kGeneral, Family::kStationary};

struct SpanGenerator {
  std::mt19937 rng;

  float grid(float lo, float hi, int denominator) {
    const int n = static_cast<int>(std::floor(lo * denominator)) +
                  static_cast<int>(rng() % static_cast<unsigned>((hi - lo) * denominator + 1));
    return static_cast<float>(n) / static_cast<float>(denominator);
  }
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  template <class T, std::size_t N>
  T pick(const T (&values)[N]) {
    return values[rng() % N];
  }

  SpanCall operator()(const ImageDescriptor& d, Family family, bool exact) {
    const float w = d.size[0], h = d.size[1];
    SpanCall c = span(static_cast<std::int32_t>(rng() % 41) - 20, rng() % 50,
                      exact ? grid(-6, w + 6, 4) : uniform(-6, w + 6),
                      exact ? grid(-1.5f, h + 1.5f, 4) : uniform(-1.5f, h + 1.5f), 0, 0);
    if (!exact && rng() % 2) c.start_index = static_cast<std::int32_t>(rng() % 4194304) - 2097152;
    const float kHorizontalSteps[] = {1, -1, 2, -2, 3, -3, 5, -7, 13};
    const float kAcross[] = {0, 1, -1, 2, -2, 3};
    const float kRows[] = {1, -1, 2, -2, 3};
    switch (family) {
      case Family::kHorizontal:
        c.step[0] = pick(kHorizontalSteps);
        c.step[1] = rng() % 4 ? 0.0f : -0.0f;
        break;
      case Family::kSloped:
        c.step[0] = pick(kAcross);
        c.step[1] = pick(kRows);
        break;
      case Family::kRow:
        c.step[0] = grid(-2.5f, 2.5f, 8);
        if (c.step[0] == std::floor(c.step[0])) c.step[0] += 0.125f;
        c.step[1] = 0.0f;
        break;
      case Family::kGeneral:
        c.step[0] = grid(-2.5f, 2.5f, 8);
        c.step[1] = grid(-1.5f, 1.5f, 8);
        if (c.step[1] == std::floor(c.step[1])) c.step[1] += 0.125f;
        break;
      case Family::kStationary:
        break;
    }
    return c;
  }

  // A small image with random texels, now and then rows longer than their pixels.
  ImageShape shape() {
    const int w = 1 + static_cast<int>(rng() % 20), h = 1 + static_cast<int>(rng() % 12);
    return ImageShape{w, h, 1, rng() % 3 ? 0 : 4 * w + 4 * static_cast<int>(rng() % 5), 0};
  }
};

// The documented variant difference: the pixel-interleaved AVX10 leftward sliding
// kernel computes a last single group with X = 3, which the SSE builds leave to the
// exit group (the four-wide read at the pixels' own points).
bool variants_may_differ(const ImageDescriptor& d, const SpanCall& c, Layout l) {
  const ref::EdgePlan p = ref::edge_plan(d, c, Isa::kAVX10);
  return l == Layout::kInterleaved && p.path == SpanPath::kEdgeLeftward && p.step[0] == -1 &&
         p.tap1[0] != p.tap0[0];
}

// Every path on seeded random spans and images: each variant and layout against the
// model, the layouts against each other wherever the model has them agree, and the
// variants against each other but for the documented difference, which the model shows
// only where it is documented. The last four images have odd pitches, so that their
// rows start at every byte alignment: two guarded at their end, two with their pixels
// one byte after the page before them.
TEST(SpanEdge, RandomSpans) {
  SpanGenerator gen{std::mt19937(1212)};
  int paths_seen[16] = {};
  for (int image_no = 0; image_no < 28; ++image_no) {
    ImageShape shape = gen.shape();
    GuardAt guard = image_no % 2 ? GuardAt::kStart : GuardAt::kEnd;
    if (image_no >= 24) {
      shape.row_pitch = 4 * shape.width + 1;
      if (image_no % 2) guard = GuardAt::kOddStart;
    }
    GuardedImage image(shape, guard);
    image.fill_random(gen.rng());
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    for (int i = 0; i < 60; ++i) {
      const bool exact = i % 3 != 0;
      const SpanCall c = gen(d, kFamilies[i % 5], exact);
      ++paths_seen[static_cast<int>(ref::span_path(d, c, Isa::kAVX10))];
      ASSERT_TRUE(expect_span_model(d, image, c));
      // The model's layouts differ only in groups that one layout computes with a kernel
      // and the other with a read, and only where the points are not exact.
      for (const Variant& v : variants()) {
        const std::vector<Lanes16> a = ref::read_span(d, image, c, false, v.isa);
        const std::vector<Lanes16> b = ref::read_span(d, image, c, true, v.isa);
        const std::string sa = sources(d, image, c, Layout::kInterleaved, v.isa);
        const std::string sb = sources(d, image, c, Layout::kTransposed, v.isa);
        for (std::size_t g = 0; g < a.size(); ++g)
          if (!same(a[g], ref::transpose(b[g])))
            EXPECT_TRUE(!exact && sa[g] != sb[g])
                << v.name << " " << show_span(c, Layout::kInterleaved) << " group " << g << ": "
                << sa << " " << sb;
      }
      for (Layout l : kLayouts) {
        const bool transposed = l == Layout::kTransposed;
        const std::vector<Lanes16> avx = ref::read_span(d, image, c, transposed, Isa::kAVX10);
        const std::vector<Lanes16> sse = ref::read_span(d, image, c, transposed, Isa::kSSE41);
        const std::vector<Lanes16> sse3 = ref::read_span(d, image, c, transposed, Isa::kSSE3);
        for (std::size_t g = 0; g < avx.size(); ++g) {
          EXPECT_TRUE(same(sse[g], sse3[g])) << show_span(c, l) << " group " << g;
          if (!variants_may_differ(d, c, l))
            EXPECT_TRUE(same(avx[g], sse[g])) << show_span(c, l) << " group " << g;
        }
        std::vector<Lanes16> first;
        for (const Variant& v : variants()) {
          if (!v.supported()) continue;
          const std::vector<Lanes16> got = run_span(v, l, d, c);
          if (first.empty()) {
            first = got;
            continue;
          }
          if (variants_may_differ(d, c, l)) continue;
          for (std::size_t g = 0; g < got.size(); ++g)
            ASSERT_TRUE(same(got[g], first[g]))
                << v.name << " differs from the first variant: " << show_span(c, l) << " group "
                << g;
        }
      }
    }
  }
  for (SpanPath p : {SpanPath::kEdgeGeneral, SpanPath::kEdgeRow, SpanPath::kEdgeRightward,
                     SpanPath::kEdgeLeftward, SpanPath::kEdgeStationary, SpanPath::kEdgeSloped0,
                     SpanPath::kEdgeSloped1, SpanPath::kEdgeSloped2, SpanPath::kEdgeSloped3})
    EXPECT_GT(paths_seen[static_cast<int>(p)], 10) << path_name(p);
}

// Long spans across wide images, so that the interior kernels loop over many groups and
// pairs of groups, with the standard constants and with alphaOnes = 2.0.
TEST(SpanEdge, LongSpans) {
  std::mt19937 rng(7);
  ConstantBlocks fingerprint;
  for (float& a : fingerprint.read.alphaOnes) a = 2.0f;
  const float kSteps[] = {1, -1, 2, -2, 3, -3, 0, 5, -4, 0.5f, -1.25f};
  for (int image_no = 0; image_no < 6; ++image_no) {
    const int w = 500 + static_cast<int>(rng() % 1500), h = 1 + static_cast<int>(rng() % 200);
    GuardedImage image({w, h, 1}, image_no % 2 ? GuardAt::kEnd : GuardAt::kStart);
    image.fill_random(rng());
    const ImageDescriptor d =
        describe(image, ImageKind::k2D, image_no % 3 ? standard_constants() : fingerprint);
    for (int i = 0; i < 12; ++i) {
      const float dx = kSteps[rng() % std::size(kSteps)];
      const float dy = rng() % 2 ? 0.0f : kSteps[rng() % 9];
      const SpanCall c = span(static_cast<std::int32_t>(rng() % 2000) - 1000, rng() % 4000,
                              std::uniform_real_distribution<float>(-10, w + 10)(rng),
                              std::uniform_real_distribution<float>(-3, h + 3)(rng), dx, dy);
      ASSERT_TRUE(expect_span_model(d, image, c));
    }
  }
}

// The documented difference itself: group 2 (X = 3, pixels at x = 4.3 down to 1.3) is
// the sliding kernel's in AVX10, with the weight fx = 0.79999995 of the origin for every
// pixel, and the four-wide read's in the SSE builds, where the pixel at x = 4.3 (its sum
// rounded to 4.30000019) has the weight 0.80000019.
TEST(SpanEdge, DocumentedVariantDifference) {
  GuardedImage image({13, 1, 1});
  image.fill_random(13);
  image.set_texel(3, 0, 0, Texel{0, 0, 40, 0});  // pixel 8 blends columns 3 and 4
  image.set_texel(4, 0, 0, Texel{0, 255, 200, 255});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const SpanCall c = span(-11, 12, 1.3f, 0.5f, -1, 0);
  const std::vector<Lanes16> avx = ref::read_span(d, image, c, false, Isa::kAVX10);
  const std::vector<Lanes16> sse = ref::read_span(d, image, c, false, Isa::kSSE41);
  const std::vector<Lanes16> transposed = ref::read_span(d, image, c, true, Isa::kSSE41);
  EXPECT_TRUE(same(avx[0], sse[0]) && same(avx[1], sse[1]));
  EXPECT_FALSE(same(avx[2], sse[2]));
  EXPECT_TRUE(same(avx[2], ref::transpose(transposed[2])));
  EXPECT_TRUE(expect_span_model(d, image, c));
}

// Every count from 0 to 12 and four start indices on one span of each path and kernel
// class: whole groups written, nothing past them, and every pixel the model's (a pass
// two that read back a group pass one left unwritten would blend the prefilled NaN in).
TEST(SpanEdge, EveryCountModFour) {
  const ImageShape shape{16, 8, 1, 4 * 16 + 8, 0};
  // clang-format off
  const CountBase bases[] = {
      {shape, span(0, 0, 2.5f, 3.5f, 0.5f, 0.3f)},     // general
      {shape, span(-2, 0, -1.3f, 3.7f, 0.7f, 0)},      // row path, two rows
      {shape, span(0, 0, 12.3f, 3.5f, -0.7f, 0)},      // row path, leftward
      {shape, span(-2, 0, -3.5f, 5.5f, 1, 0)},         // single taps, one row
      {shape, span(0, 0, -2.25f, 2.75f, 1, 0)},        // sliding, two rows
      {shape, span(0, 0, 18.0f, 3.25f, -1, 0)},        // sliding leftward, two rows
      {shape, span(-4, 0, 18.5f, 6.5f, -1, 0)},        // single taps leftward
      {shape, span(0, 0, -3.75f, 4.5f, 2, 0)},         // pair kernel, dx 2
      {shape, span(0, 0, -3.5f, 4.75f, 2, 0)},         // single taps, dx 2, two rows
      {shape, span(0, 0, 19.25f, 1.5f, -2, 0)},        // pair kernel, dx -2
      {shape, span(-1, 0, 19.5f, 1.25f, -2, 0)},       // single taps, dx -2, two rows
      {shape, span(0, 0, 0.75f, 2.25f, 3, 0)},         // pair kernel, dx 3
      {shape, span(0, 0, 17.25f, 0.25f, -5, 0)},       // pair kernel, dx -5, row 0 alone
      {shape, span(0, 0, 3.25f, 4.75f, 0, 0)},         // stationary span
      {shape, span(-1, 0, 0.75f, 0.25f, 1, 1)},        // sign case 0, pairs, two rows
      {shape, span(0, 0, 15.25f, 0.75f, -1, 1)},       // sign case 1
      {shape, span(0, 0, 0.5f, 7.25f, 1, -1)},         // sign case 2, single taps
      {shape, span(0, 0, 15.75f, 7.75f, -2, -1)},      // sign case 3
      {shape, span(-2, 0, 4.25f, 0.5f, 0, 1)},         // sign case 0, one column
  };
  // clang-format on
  expect_every_count_mod_four(bases, {.first_count = 0, .last_count = 12, .shifts = 4, .seed = 44});
}

// A span from 0 to n equals the span from 0 to k followed by the one from k to n
// (startIndex moved on by k), k a multiple of four, wherever the three take the same
// path; with exact sample points the regrouped sliding kernels and the four-wide read
// agree. The model first, then the entries.
TEST(SpanEdge, SplitSpansJoin) {
  SpanGenerator gen{std::mt19937(77)};
  const SplitSpans splits{
      .images = 12,
      .spans = 50,
      .scene =
          [&] {
            const ImageShape shape = gen.shape();
            return std::make_unique<SpanScene>(shape, GuardAt::kEnd, gen.rng());
          },
      .split = [&](const ImageDescriptor& d, int i) -> std::optional<Split> {
        SpanCall whole = gen(d, kFamilies[i % 5], true);
        whole.count += 8;
        return Split{whole, random_cut(gen.rng, whole.count)};
      }};
  expect_splits_join(splits, {JoinRule::kSamePath, true}, 1000);
}

// The transposed unit's A plane with alphaOnes = 2.0: each kernel stores either
// alphaOnes or the converted pad (1.0), the sliding kernel's finish blends its single
// texel's pad into the last pixel, the general and row paths, the edge-colour runs and
// the stationary span take the pad. (alphaOnes is also the 1.0 of the stable-fraction
// test, which then passes every fraction.) The pixel-interleaved unit keeps A = 1.0.
TEST(SpanEdge, AlphaSources) {
  ConstantBlocks blocks;
  for (float& a : blocks.read.alphaOnes) a = 2.0f;
  struct Case {
    const char* what;
    ImageShape shape;
    SpanCall call;
    std::size_t group;
    float alpha[4];  // of the transposed group
  };
  // clang-format off
  const Case cases[] = {
      {"single taps, dx 1", {16, 8, 1}, span(0, 8, 3.5f, 2.5f, 1, 0), 0, {2, 2, 2, 2}},
      {"sliding pair, dx 1", {16, 2, 1}, span(0, 12, 4.75f, 0.5f, 1, 0), 0, {2, 2, 2, 2}},
      {"sliding finish, dx 1", {16, 2, 1}, span(0, 12, 4.75f, 0.5f, 1, 0), 2, {2, 2, 2, 1.75f}},
      {"sliding finish, two rows", {16, 2, 1}, span(0, 4, 4.75f, 0.75f, 1, 0), 0, {2, 2, 2, 1.75f}},
      {"sliding two-group finish", {16, 2, 1}, span(0, 16, 0.75f, 0.5f, 1, 0), 2, {2, 2, 2, 2}},
      {"sliding two-group finish, last group", {16, 2, 1}, span(0, 16, 0.75f, 0.5f, 1, 0), 3, {2, 2, 2, 1.75f}},
      {"sliding, dx -1", {16, 8, 1}, span(0, 16, 11.0f, 3.5f, -1, 0), 1, {1, 1, 1, 1}},
      {"single taps, dx -1", {16, 8, 1}, span(0, 8, 12.5f, 3.5f, -1, 0), 0, {1, 1, 1, 1}},
      {"single taps, dx 2", {16, 8, 1}, span(0, 8, 0.5f, 3.5f, 2, 0), 0, {1, 1, 1, 1}},
      {"pair kernel, dx 2", {16, 8, 1}, span(0, 8, 0.75f, 3.75f, 2, 0), 0, {2, 2, 2, 2}},
      {"pair kernel, dx -3", {16, 8, 1}, span(0, 8, 12.25f, 3.5f, -3, 0), 0, {2, 2, 2, 2}},
      {"across rows, single taps", {10, 8, 1}, span(0, 12, 9.5f, 7.5f, -1, -1), 0, {1, 1, 1, 1}},
      {"across rows, pairs, two rows", {16, 16, 1}, span(0, 8, 10.75f, 8.25f, -2, -1), 0, {2, 2, 2, 2}},
      {"edge-colour run", {16, 8, 1}, span(-20, 16, 10.5f, 5.5f, 1, 0), 0, {1, 1, 1, 1}},
      {"general path", {10, 8, 1}, span(0, 8, 2.5f, 3.5f, 0.5f, 0.3f), 0, {1, 1, 1, 1}},
      {"row path", {10, 8, 1}, span(0, 8, 0.5f, 3.5f, 0.3f, 0), 0, {1, 1, 1, 1}},
      {"stationary span", {16, 8, 1}, span(5, 6, 3.25f, 4.75f, 0, 0), 1, {1, 1, 1, 1}},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GuardedImage image(k.shape);
    image.fill_random(3);
    const ImageDescriptor d = describe(image, ImageKind::k2D, blocks);
    for (const Variant& v : variants()) {
      const Lanes16 t = ref::read_span(d, image, k.call, true, v.isa)[k.group];
      const Lanes16 i = ref::read_span(d, image, k.call, false, v.isa)[k.group];
      for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(as_float(channel(t, Layout::kTransposed, p, 3)), k.alpha[p])
            << v.name << " pixel " << p;
        EXPECT_EQ(as_float(channel(i, Layout::kInterleaved, p, 3)), 1.0f)
            << v.name << " pixel " << p;
      }
    }
    EXPECT_TRUE(expect_span_model(d, image, k.call));
  }
  SpanGenerator gen{std::mt19937(5)};
  for (int image_no = 0; image_no < 8; ++image_no) {
    GuardedImage image(gen.shape());
    image.fill_random(gen.rng());
    const ImageDescriptor d = describe(image, ImageKind::k2D, blocks);
    for (int i = 0; i < 40; ++i)
      ASSERT_TRUE(expect_span_model(d, image, gen(d, kFamilies[i % 5], i % 2)));
  }
}

// Every path within a few units of 2^-24 of the four-wide read at each pixel's own
// sample point, wherever that point is exact, and bit for bit but where a raw blend
// stands against a scaled one: the pair kernels, the stationary span's single-pixel read
// and the four-wide read's own stride-two arrangement.
TEST(SpanEdge, NearTheFourWideRead) {
  constexpr float kBound = 3 * 0x1p-24f;
  SpanGenerator gen{std::mt19937(8)};
  for (int image_no = 0; image_no < 16; ++image_no) {
    GuardedImage image(gen.shape());
    image.fill_random(gen.rng());
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    for (int i = 0; i < 50; ++i) {
      const SpanCall c = gen(d, kFamilies[i % 5], true);
      for (const Variant& v : variants()) {
        const ref::EdgePlan plan = ref::edge_plan(d, c, v.isa);
        const bool pairs = plan.tap1[0] != plan.tap0[0] &&
                           (c.step[1] != 0.0f || (plan.step[0] != 1 && plan.step[0] != -1));
        for (Layout l : kLayouts) {
          const bool t = l == Layout::kTransposed;
          const ref::EdgeSpan model = ref::read_edge_span(d, image, c, t, v.isa);
          const std::vector<Lanes16> got =
              v.supported() ? run_span(v, l, d, c) : model.groups;
          for (std::size_t g = 0; g < got.size(); ++g) {
            float x[4], y[4];
            for (int k = 0; k < 4; ++k) {
              const float index = static_cast<float>(c.start_index + static_cast<int>(4 * g) + k);
              x[k] = c.origin[0] + c.step[0] * index;
              y[k] = c.origin[1] + c.step[1] * index;
            }
            const ref::QuadResult four = ref::read4_2d(d, image, kSampler, t, x, y, v.isa);
            const bool raw = four.path == ref::QuadPath::kStrideTwo ||
                             plan.path == SpanPath::kEdgeStationary ||
                             (pairs && model.sources[g] == EdgeSource::kKernel);
            for (int k = 0; k < 4; ++k)
              for (int ch = 0; ch < 4; ++ch) {
                const float a = as_float(channel(got[g], l, k, ch)),
                            b = as_float(channel(four.values, l, k, ch));
                ASSERT_LE(std::fabs(a - b), raw ? kBound : 0.0f)
                    << v.name << " " << show_span(c, l) << " (" << path_name(plan.path)
                    << ") pixel " << 4 * g + k << "\n  got  " << show(got[g]) << "\n  want "
                    << show(four.values);
              }
          }
        }
      }
    }
  }
}

// Where a pixel's point is not exact the kernels keep the origin's weights: origin
// (2.5, 3.3), step (1, 1): fy = 0.79999995 for every pixel, while the points of pixels
// 1 to 3 (y 4.3000002, 5.3000002, 6.3000002) have the weight 0.8000002; pixel 0 is the
// four-wide read's exactly.
TEST(SpanEdge, KernelsKeepTheOriginsWeights) {
  GuardedImage image({10, 8, 1});
  image.fill_random(21);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const SpanCall c = span(0, 4, 2.5f, 3.3f, 1, 1);
  const float x[4] = {2.5f, 3.5f, 4.5f, 5.5f};
  float y[4];
  for (int k = 0; k < 4; ++k) y[k] = 3.3f + static_cast<float>(k);
  for (const Variant& v : variants()) {
    const Lanes16 four = ref::read4_2d(d, image, kSampler, false, x, y, v.isa).values;
    const Lanes16 model = ref::read_span(d, image, c, false, v.isa)[0];
    EXPECT_TRUE(same_pixels(model, four, Layout::kInterleaved, 0b1110));
    EXPECT_FALSE(same_pixels(model, four, Layout::kInterleaved, 0b0001));
  }
  EXPECT_TRUE(expect_span_model(d, image, c));
}

// Wild spans on guarded images: NaN, infinities, +-3e9 and the other wild values in
// origin and step, huge integral steps, start indices near +-2^31. Nothing outside the
// image is read (a guard page would fault) and every pixel is the model's.
TEST(SpanEdge, WildSpansStayInside) {
  std::mt19937 rng(2027);
  const std::int32_t kStarts[] = {0,        -3,        2147483644, -2147483647 - 1, -2147483644,
                                  16777213, -33554441, 8388605,    -8388610,        67108860};
  const float kHugeSteps[] = {1073741824.0f, 1342177280.0f, 1431655808.0f, -2147483648.0f,
                              2147483648.0f, 1e9f,          -1e9f,         536870912.0f,
                              3e9f,          -3e9f};
  const auto next = [&](const ImageDescriptor& d, WildDraws& w) -> std::optional<SpanCall> {
    const auto step_lane = [&] {
      switch (rng() % 4) {
        case 0:
          return w.wild();
        case 1:
          return kHugeSteps[rng() % std::size(kHugeSteps)];
        case 2:
          return static_cast<float>(static_cast<int>(rng() % 7) - 3);
        default:
          return 0.0f;
      }
    };
    return span(w.start(), w.count(), w.near(d.size[0]), w.near(d.size[1]), step_lane(),
                step_lane());
  };
  expect_wild_spans_stay_inside(rng, {kStarts, 300, next});
}

// The spans that once read outside the image: integral steps whose taps leave the int32
// range (the range guard sends them to the general path), and the right edges of the
// row and general paths above 2^24 columns. Each reads only inside the image and gives
// every pixel the sample at its own point.
TEST(SpanEdge, FormerFaults) {
  struct Case {
    const char* what;
    ImageShape shape;
    SpanCall call;
    SpanPath path;
    GuardAt guard;
  };
  // clang-format off
  const Case cases[] = {
      {"step 1431655808", {130, 1, 1}, span(0, 4, 0.5f, 0.5f, 1431655808.0f, 0), SpanPath::kEdgeGeneral, GuardAt::kEnd},
      {"step 1342177280 from -3", {16, 8, 1}, span(-3, 17, 5.5f, 2.5f, 1342177280.0f, 0), SpanPath::kEdgeGeneral, GuardAt::kEnd},
      {"step y 1431655808", {10, 200, 1}, span(0, 4, 0.5f, 0.5f, 1, 1431655808.0f), SpanPath::kEdgeGeneral, GuardAt::kEnd},
      {"step (1, 2^30)", {10, 8, 1}, span(0, 4, 0.5f, 0.5f, 1, 1073741824.0f), SpanPath::kEdgeGeneral, GuardAt::kEnd},
      {"step -2^31", {10, 8, 1}, span(0, 8, 2.5f, 3.5f, -2147483648.0f, 0), SpanPath::kEdgeGeneral, GuardAt::kStart},
      {"step (-2^31, 1)", {10, 8, 1}, span(0, 8, 2.5f, 3.5f, -2147483648.0f, 1), SpanPath::kEdgeGeneral, GuardAt::kStart},
      {"origin x -1e10", {10, 8, 1}, span(0, 8, -1e10f, 3.5f, 1, 0), SpanPath::kEdgeGeneral, GuardAt::kStart},
      {"origin (-1e10, 2.5), step (1, 1)", {10, 8, 1}, span(0, 8, -1e10f, 2.5f, 1, 1), SpanPath::kEdgeGeneral, GuardAt::kStart},
      {"origin x -3e9, step (-1, 0)", {10, 8, 1}, span(0, 8, -3e9f, 3.5f, -1, 0), SpanPath::kEdgeGeneral, GuardAt::kStart},
      {"second tap past 2^31 - 1", {10, 1, 1}, span(4194300, 4, 511.75f, 0.5f, 512, 0), SpanPath::kEdgeGeneral, GuardAt::kEnd},
      {"last written index past the range", {10, 1, 1}, span(4194301, 2, 511.5f, 0.5f, 512, 0), SpanPath::kEdgeGeneral, GuardAt::kEnd},
      {"first taps at -2^31", {10, 8, 1}, span(0, 4, -2147483648.0f, 3.5f, 1, 0), SpanPath::kEdgeRightward, GuardAt::kStart},
      {"taps near 2^31 - 1, in range", {10, 1, 1}, span(4194300, 4, 511.5f, 0.5f, 512, 0), SpanPath::kEdgeRightward, GuardAt::kEnd},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GuardedImage image(k.shape, k.guard);
    image.fill_random(17);
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    for (const Variant& v : variants()) {
      EXPECT_EQ(ref::span_path(d, k.call, v.isa), k.path) << v.name;
      if (k.path == SpanPath::kEdgeGeneral)
        EXPECT_TRUE(samples_own_points(d, image, k.call, v.isa)) << v.name;
    }
    EXPECT_TRUE(expect_span_model(d, image, k.call));
  }
}

// Images wider than 2^24 and 2^29 columns, where float(maxIndex.x) rounds up, an odd
// width does not fit `size`, and 4 x column leaves the int32 range. The right edge
// touches the guard page after the pixels (or the left edge the one before them).
TEST(SpanEdge, WideImages) {
  struct Call {
    const char* what;
    SpanCall call;
    SpanPath path;
  };
  struct Case {
    int width;
    GuardAt guard;
    std::vector<Call> calls;
  };
  // clang-format off
  const Case cases[] = {
      {16777220, GuardAt::kEnd, {
          {"row path, right edge 2^24 + 3", span(0, 8, 16777218.0f, 0.5f, 0.5f, 0), SpanPath::kEdgeRow},
          {"row path, leftward from the right edge", span(0, 8, 16777222.0f, 0.5f, -0.5f, 0), SpanPath::kEdgeRow}}},
      {16777219, GuardAt::kEnd, {
          {"general path, NaN x", span(0, 8, kNaN, 0.5f, 0.5f, 0.25f), SpanPath::kEdgeGeneral},
          {"general path, huge x", span(0, 8, 3e9f, 0.5f, 0.5f, 0.25f), SpanPath::kEdgeGeneral},
          {"general path, NaN step x", span(0, 8, 0.5f, 0.5f, kNaN, 0.25f), SpanPath::kEdgeGeneral},
          {"general path, x at the size", span(0, 8, 16777216.0f, 0.5f, 1.5f, 0.25f), SpanPath::kEdgeGeneral},
          {"stationary span at the size", span(0, 8, 16777220.0f, 0.5f, 0, 0), SpanPath::kEdgeStationary},
          {"rightward to the right edge", span(0, 16, 16777208.0f, 0.5f, 2, 0), SpanPath::kEdgeRightward}}},
      {536871040, GuardAt::kStart, {
          {"unit steps at 2^29 + 64", span(0, 16, 536870976.0f, 0.5f, 1, 0), SpanPath::kEdgeRightward},
          {"unit steps leftward at 2^29 + 128", span(0, 16, 536871040.0f, 0.5f, -1, 0), SpanPath::kEdgeLeftward},
          {"steps of 3 at 2^29 + 64", span(0, 16, 536870976.0f, 0.5f, 3, 0), SpanPath::kEdgeRightward},
          {"steps of -2 at 2^29 + 128", span(0, 16, 536871040.0f, 0.5f, -2, 0), SpanPath::kEdgeLeftward}}},
  };
  // clang-format on
  for (const Case& k : cases) {
    if (sizeof(void*) == 4 && k.width > (1 << 28)) {
      // A 2 GiB image does not fit the 32-bit address space next to the rest.
      std::printf("  the %d-wide image is left to the 64-bit build\n", k.width);
      continue;
    }
    // Only the columns near the edges are read; the rest stay untouched zero pages.
    GuardedImage image({k.width, 1, 1}, k.guard, Fill::kZeroPages);
    image.fill_encoded_columns(0, 256);
    image.fill_encoded_columns(k.width - 256, k.width);
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    for (const Call& c : k.calls) {
      SCOPED_TRACE(c.what);
      for (const Variant& v : variants()) {
        EXPECT_EQ(ref::span_path(d, c.call, v.isa), c.path) << v.name;
        if (c.path == SpanPath::kEdgeGeneral || c.path == SpanPath::kEdgeRow)
          EXPECT_TRUE(samples_own_points(d, image, c.call, v.isa)) << v.name;
      }
      EXPECT_TRUE(expect_span_model(d, image, c.call));
    }
  }
}

}  // namespace
}  // namespace u8t
