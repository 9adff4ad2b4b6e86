// The border-clamped bilinear span (sampler 0x11), slot 530 of every FunctionTable and
// 2580 of every FunctionTableTransposed: the model's path choice and runs on the worked
// cases of every path; the floors of the variants; hand-derived values at run boundaries,
// in both layouts; then every entry against the model (NaN-prefilled output, canaries,
// guard pages), every count mod 4, split spans, exact sample points against the
// four-wide read, the transposed kernels as alphaOnes shows them, the variant
// differences, and wild spans with huge steps and indices, faults of a naive read among
// them.
#include <gtest/gtest.h>

#include <climits>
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
#include "support/reference_sampling.h"
#include "support/reference_span.h"
#include "support/reference_span_border.h"
#include "support/span_calls.h"
#include "support/span_checks.h"
#include "support/span_properties.h"
#include "support/variants.h"

namespace u8t {
namespace {

using ref::BorderPlan;
using ref::SpanCall;
using ref::SpanPath;
using unorm8_1rgb::ImageDescriptor;
namespace slots = unorm8_1rgb::slots;

constexpr unorm8_1rgb::SamplerBits kBorder = ref::kBorderSpanSampler;

SpanCall span(std::int32_t start, std::size_t count, float ox, float oy, float dx, float dy) {
  return ref::span_call(kBorder, start, count, ox, oy, dx, dy);
}

// An image of `shape`, random colours, pads never 0xff.
struct Scene : SpanScene {
  // no_columns: a descriptor without columns (maxIndex.x = -1, size.x = 0).
  Scene(ImageShape shape, GuardAt guard = GuardAt::kEnd, std::uint32_t seed = 7,
        const ConstantBlocks& blocks = standard_constants(), bool no_columns = false)
      : SpanScene(shape, guard, seed, blocks) {
    if (no_columns) {
      d.maxIndex[0] = -1;
      d.size[0] = 0.0f;
    }
  }
};

Lanes4 texel_colour(const GuardedImage& image, int x, int y) {
  return ref::texel_to_float(image.texel(x, y), standard_constants().read.unormScale);
}
float channel_of(const Lanes4& c, int ch) { return as_float(c.bits[ch]); }

// What a call wrote (or the model gives): its groups in one layout.
struct Output {
  std::string who;
  Layout layout;
  Isa isa;
  std::vector<Lanes16> groups;
  float at(std::size_t pixel, int ch) const {
    return as_float(channel(groups[pixel / 4], layout, static_cast<int>(pixel % 4), ch));
  }
};
// The model in every variant and layout, and every entry of a supported variant.
std::vector<Output> outputs(const ImageDescriptor& d, const GuardedImage& image, const SpanCall& c) {
  std::vector<Output> out;
  for (Isa isa : kIsas)
    for (Layout l : kLayouts)
      out.push_back({std::string("model ") + isa_name(isa) + " " + name_of(l), l, isa,
                     ref::read_span(d, image, c, l == Layout::kTransposed, isa)});
  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    for (Layout l : kLayouts) out.push_back({std::string(v.name) + " " + name_of(l), l, v.isa, run_span(v, l, d, c)});
  }
  return out;
}

// ---------------------------------------------------------------------------------
// The path choice and the runs of every path: the worked cases, the model's path in
// every variant and the source of every group (Z zero, S sampled inline, R row interior,
// F four-wide read, K kernel, C stationary sample).

struct Example {
  const char* what;
  ImageShape shape;
  SpanCall call;
  SpanPath path;                       // in every variant
  const char* sources;                 // pixel-interleaved layout; null: not checked
  const char* transposed = nullptr;    // when the transposed layout differs
  bool no_columns = false;
};

// clang-format off
const Example kExamples[] = {
    // Entry tests and the stationary span.
    {"count 0", {16, 12, 1}, span(0, 0, 3.5f, 3.5f, 1, 0), SpanPath::kBorderRightward, ""},
    {"count 5, stationary", {16, 12, 1}, span(0, 5, 5.25f, 6.5f, 0, 0), SpanPath::kBorderStationary, "CC"},
    {"count 5, wholly outside", {16, 12, 1}, span(0, 5, -3.0f, 6.5f, 0, 0), SpanPath::kBorderExit, "ZZ"},
    {"stationary at x -0.5: outside", {16, 12, 1}, span(0, 8, -0.5f, 3.0f, 0, 0), SpanPath::kBorderExit, "ZZ"},
    {"stationary at x -0.49", {16, 12, 1}, span(0, 8, -0.49f, 3.0f, 0, 0), SpanPath::kBorderStationary, "CC"},
    {"stationary at x 16.5: outside", {16, 12, 1}, span(0, 8, 16.5f, 3.0f, 0, 0), SpanPath::kBorderExit, "ZZ"},
    {"stationary at x 16.49", {16, 12, 1}, span(0, 8, 16.49f, 3.0f, 0, 0), SpanPath::kBorderStationary, "CC"},
    {"step (+inf, 0), count 8: outside", {16, 12, 1}, span(0, 8, 3.5f, 3.5f, kInf, 0), SpanPath::kBorderExit, "ZZ"},
    {"step (+inf, 0), count 1: row path", {16, 12, 1}, span(0, 1, 3.5f, 3.5f, kInf, 0), SpanPath::kBorderRow, "F"},
    {"stationary on a texel centre", {16, 12, 1}, span(0, 8, 5.5f, 6.5f, 0, 0), SpanPath::kBorderStationary, "CC"},
    {"stationary on columns -1 and 0", {16, 12, 1}, span(0, 8, 0.25f, 3.5f, 0, 0), SpanPath::kBorderStationary, "CC"},
    {"step (-0, 0) is stationary", {16, 12, 1}, span(0, 8, 4.75f, 2.25f, -0.0f, 0.0f), SpanPath::kBorderStationary, "CC"},
    {"step (0, -0) is stationary", {16, 12, 1}, span(0, 8, 4.75f, 2.25f, 0.0f, -0.0f), SpanPath::kBorderStationary, "CC"},
    {"zero step, start 2^23 - 10: not steady", {16, 12, 1}, span(8388598, 1, 3.3f, 4.4f, 0, 0), SpanPath::kBorderGeneral, "S"},
    {"row path at y 4.5", {16, 12, 1}, span(0, 16, 1.0f, 4.5f, 0.5f, 0), SpanPath::kBorderRow, nullptr},
    {"y0 = -1: general", {16, 12, 1}, span(0, 16, 1.0f, 0.25f, 0.5f, 0), SpanPath::kBorderGeneral, nullptr},
    {"y1 = 12 > H: general", {16, 12, 1}, span(0, 16, 1.0f, 11.75f, 0.5f, 0), SpanPath::kBorderGeneral, nullptr},
    {"y0 = y1 = H: row path", {16, 12, 1}, span(0, 16, 1.0f, 11.5f, 0.5f, 0), SpanPath::kBorderRow, nullptr},
    {"integral steps take no row test", {16, 12, 1}, span(0, 16, 1.0f, 0.25f, 1, 0), SpanPath::kBorderRightward, nullptr},
    {"step (0, 1): sign case 0", {16, 16, 1}, span(0, 4, 8.5f, 8.5f, 0, 1), SpanPath::kBorderSloped0, "K"},
    {"step (-2, 1): sign case 1", {16, 16, 1}, span(0, 4, 8.5f, 8.5f, -2, 1), SpanPath::kBorderSloped1, "K"},
    {"step (0, -1): sign case 2", {16, 16, 1}, span(0, 4, 8.5f, 8.5f, 0, -1), SpanPath::kBorderSloped2, "K"},
    {"step (-2, -3): sign case 3", {16, 16, 1}, span(0, 4, 8.5f, 12.5f, -2, -3), SpanPath::kBorderSloped3, "K"},
    {"step (-0, -1): sign case 2", {16, 16, 1}, span(0, 4, 8.5f, 8.5f, -0.0f, -1), SpanPath::kBorderSloped2, "K"},
    {"step x -2^31: integral, columns beyond int32", {16, 12, 1}, span(0, 4, 3.5f, 3.5f, -2147483648.0f, 0), SpanPath::kBorderGeneral, "S"},
    {"step x 2^31: not integral", {16, 12, 1}, span(0, 4, 3.5f, 3.5f, 2147483648.0f, 0), SpanPath::kBorderRow, "F"},
    {"NaN step y", {16, 12, 1}, span(0, 8, 3.5f, 3.5f, 1, kNaN), SpanPath::kBorderGeneral, "ZZ"},
    {"NaN origin y", {16, 12, 1}, span(0, 8, 3.5f, kNaN, 1, 0), SpanPath::kBorderGeneral, "ZZ"},
    {"fraction 0.875 at |e| = 2^20: not stable", {16, 12, 1}, span(-1048576, 1, 1.375f, 1.75f, 0, 0), SpanPath::kBorderRow, "R"},
    {"fraction 0.875 at |e| = 2^20 - 1: stable", {16, 12, 1}, span(-1048575, 1, 1.375f, 1.75f, 0, 0), SpanPath::kBorderStationary, "C"},
    {"origin -3e9 with an integral step: guarded", {16, 12, 1}, span(0, 4, -3e9f, 1.5f, 1e9f, 0), SpanPath::kBorderGeneral, "S"},
    {"origin beyond 2^23: the half texel vanishes", {1024, 16, 1}, span(7812496, 4, 1e9f, 7812501.5f, -128, -1), SpanPath::kBorderSloped3, "K"},

    // The general path.
    {"general: zero, border, interior, border, zeros", {4, 3, 1}, span(0, 40, -3.25f, 1.3f, 0.5f, 0.0625f), SpanPath::kBorderGeneral, "ZSSSZZZZZZ"},
    {"general: along the top edge, never interior", {8, 4, 1}, span(0, 64, -1.0f, 0.25f, 0.3f, 0), SpanPath::kBorderGeneral, "SSSSSSSSSSSSSSSS"},
    {"general: x overflows to infinity", {8, 4, 1}, span(0, 12, 2.5f, 1.5f, 1e38f, 0.3f), SpanPath::kBorderGeneral, "SSS"},
    {"general: start 2^26 stays put", {8, 4, 1}, span(67108864, 8, -67108860.0f, 1.5f, 1, 0x1p-30f), SpanPath::kBorderGeneral, "SS"},
    {"general: start 2^25 + 2, the index vector carried", {16, 4, 1}, span(33554434, 8, -33554432.0f, 1.5f, 1, 0x1p-30f), SpanPath::kBorderGeneral, "SS"},
    {"general: from outside through the image", {6, 5, 1}, span(0, 32, -4.1f, -3.3f, 0.75f, 0.5f), SpanPath::kBorderGeneral, "ZSSSZZZZ"},
    {"general: lower row outside, never interior", {16, 5, 1}, span(0, 16, 10.25f, 5.25f, 1.5f, 0), SpanPath::kBorderGeneral, "SSSS"},
    {"general: origin 3e9", {8, 6, 1}, span(0, 5, 3e9f, 3.2f, -1e9f, 0.5f), SpanPath::kBorderGeneral, "SS"},
    {"general: step 3e38", {8, 4, 1}, span(0, 6, 4.2f, 1.5f, 3e38f, 0.25f), SpanPath::kBorderGeneral, "SS"},
    {"general: no columns", {1, 4, 1}, span(0, 12, 0.25f, 1.5f, 0.7f, 0.3f), SpanPath::kBorderGeneral, "ZZZ", nullptr, true},

    // The row path.
    {"row: zero, fallback, interior, fallback, zeros", {3, 2, 1}, span(0, 40, -2.2f, 0.5f, 0.37f, 0), SpanPath::kBorderRow, "ZFRFZZZZZZ"},
    {"row: the leftward mirror", {3, 2, 1}, span(0, 40, 5.2f, 0.5f, -0.37f, 0), SpanPath::kBorderRow, "ZFRFZZZZZZ"},
    {"row: wholly inside", {16, 2, 1}, span(0, 16, 0.5f, 0.5f, 0.75f, 0), SpanPath::kBorderRow, "RRRR"},
    {"row: NaN step x", {3, 2, 1}, span(0, 8, 1.5f, 0.5f, kNaN, 0), SpanPath::kBorderRow, "FF"},
    {"row: rightward from -20.25", {16, 3, 1}, span(0, 32, -20.25f, 1.75f, 1.5f, 0), SpanPath::kBorderRow, "ZZZFRRFZ"},
    {"row: two rows, x at -0.5 and -0.375", {8, 3, 1}, span(0, 8, -0.5f, 1.25f, 0.125f, 0), SpanPath::kBorderRow, "FF"},

    // Horizontal integral steps, rightward.
    {"rightward: the road of one span", {64, 16, 1}, span(0, 32, 10.25f, 3.5f, 1, 0), SpanPath::kBorderRightward, "KKKKKKKK"},
    {"rightward: zeros, entry, interior, exit, zeros", {16, 4, 1}, span(0, 40, -9.25f, 1.5f, 1, 0), SpanPath::kBorderRightward, "ZZFKKKFZZZ"},
    {"rightward: a last tap on W + 1", {16, 4, 1}, span(0, 28, -7.25f, 1.5f, 1, 0), SpanPath::kBorderRightward, "ZFKKKFZ", "ZFKKKKZ"},
    {"rightward: fx = 0, lane 3 on column W", {16, 4, 1}, span(0, 16, 0.5f, 1.5f, 1, 0), SpanPath::kBorderRightward, "KKKK"},
    {"rightward: fx != 0, two rows", {16, 4, 1}, span(0, 16, 0.75f, 1.75f, 1, 0), SpanPath::kBorderRightward, "KKKF", "KKKK"},
    {"rightward: top row outside", {16, 4, 1}, span(0, 20, 0.75f, 0.25f, 1, 0), SpanPath::kBorderRightward, "KKKFZ", "KKKKZ"},
    {"rightward: bottom row outside", {16, 4, 1}, span(0, 16, 0.75f, 3.75f, 1, 0), SpanPath::kBorderRightward, "KKKF"},
    {"rightward: a first candidate on W + 1", {16, 4, 1}, span(0, 8, 12.75f, 1.5f, 1, 0), SpanPath::kBorderRightward, "FZ"},
    {"rightward: narrower than a group", {2, 4, 1}, span(0, 8, 0.25f, 1.5f, 1, 0), SpanPath::kBorderRightward, "FZ"},
    {"rightward: no columns", {1, 4, 1}, span(0, 8, 0.25f, 1.5f, 1, 0), SpanPath::kBorderRightward, "ZZ", nullptr, true},
    {"rightward: dx 2, pair kernel", {32, 4, 1}, span(0, 16, 0.75f, 1.5f, 2, 0), SpanPath::kBorderRightward, "KKKK"},
    {"rightward: dx 2, single tap", {32, 4, 1}, span(0, 16, 0.5f, 1.5f, 2, 0), SpanPath::kBorderRightward, "KKKK"},
    {"rightward: dx 5 from start -1", {40, 4, 1}, span(-1, 12, 2.25f, 2.5f, 5, 0), SpanPath::kBorderRightward, "FKF"},
    {"rightward: 8 x 4, exit group on W + 1", {8, 4, 1}, span(0, 16, 1.25f, 1.75f, 1, 0), SpanPath::kBorderRightward, "KFZZ", "KKZZ"},
    {"rightward: 8 x 4, y0 = -1", {8, 4, 1}, span(0, 8, 2.25f, -0.25f, 1, 0), SpanPath::kBorderRightward, "KF"},
    {"rightward: 8 x 4, y0 = H", {8, 4, 1}, span(0, 8, 2.25f, 3.75f, 1, 0), SpanPath::kBorderRightward, "KF"},
    {"rightward: dx 2 from start -2", {8, 4, 1}, span(-2, 8, 0.5f, 1.5f, 2, 0), SpanPath::kBorderRightward, "FF"},
    {"rightward: inexact positions, a last tap on W + 1", {16, 4, 1}, span(0, 16, 1.3f, 1.5f, 1, 0), SpanPath::kBorderRightward, "KKKF", "KKKK"},
    {"rightward: inexact positions, two rows", {16, 4, 1}, span(0, 16, 1.3f, 2.7f, 1, 0), SpanPath::kBorderRightward, "KKKF", "KKKK"},
    {"rightward: dx 3, pair kernel", {32, 4, 1}, span(0, 8, 0.25f, 1.5f, 3, 0), SpanPath::kBorderRightward, "FK"},

    // Horizontal integral steps, leftward.
    {"leftward: entry, interior, exit, zero", {10, 4, 1}, span(0, 20, 13.25f, 1.5f, -1, 0), SpanPath::kBorderLeftward, "FKKFZ"},
    {"leftward: top row outside", {10, 4, 1}, span(0, 20, 13.25f, 0.25f, -1, 0), SpanPath::kBorderLeftward, "FKKFZ"},
    {"leftward: bottom row outside", {10, 4, 1}, span(0, 20, 13.25f, 3.75f, -1, 0), SpanPath::kBorderLeftward, "FKKFZ"},
    {"leftward: count 1", {10, 4, 1}, span(0, 1, 9.0f, 1.5f, -1, 0), SpanPath::kBorderLeftward, "K"},
    {"leftward: exit group first", {10, 4, 1}, span(0, 8, -0.4f, 1.5f, -1, 0), SpanPath::kBorderLeftward, "FZ"},
    {"leftward: dx -2, no interior", {10, 4, 1}, span(0, 12, 12.5f, 2.5f, -2, 0), SpanPath::kBorderLeftward, "FFZ"},
    {"leftward: dx -7", {10, 4, 1}, span(0, 8, 30.75f, 1.5f, -7, 0), SpanPath::kBorderLeftward, "FF"},
    {"leftward: first column 10", {16, 4, 1}, span(0, 16, 11.0f, 1.5f, -1, 0), SpanPath::kBorderLeftward, "KKFZ", "KKKZ"},
    {"leftward: first column 6", {16, 4, 1}, span(0, 8, 7.0f, 1.5f, -1, 0), SpanPath::kBorderLeftward, "KF"},
    {"leftward: first column 14", {16, 4, 1}, span(0, 16, 15.0f, 1.5f, -1, 0), SpanPath::kBorderLeftward, "KKKF"},
    {"leftward: first column 10, bottom row outside", {16, 4, 1}, span(0, 16, 11.0f, 3.75f, -1, 0), SpanPath::kBorderLeftward, "KKFZ"},
    {"leftward: first column 10, top row outside", {16, 4, 1}, span(0, 16, 11.0f, 0.25f, -1, 0), SpanPath::kBorderLeftward, "KKFZ", "KKKZ"},
    {"leftward: first column 18, two rows", {20, 4, 1}, span(0, 24, 19.0f, 1.75f, -1, 0), SpanPath::kBorderLeftward, "KKKKFZ", "KKKKKZ"},
    {"leftward: inexact positions, first column 10", {16, 4, 1}, span(0, 16, 11.3f, 1.5f, -1, 0), SpanPath::kBorderLeftward, "KKFZ", "KKKZ"},
    {"leftward: inexact positions, first column 18, two rows", {20, 4, 1}, span(0, 24, 19.3f, 2.7f, -1, 0), SpanPath::kBorderLeftward, "KKKKFZ", "KKKKKZ"},
    {"leftward: first column 10, span ends before column 2", {16, 4, 1}, span(0, 8, 11.0f, 1.5f, -1, 0), SpanPath::kBorderLeftward, "KK"},
    {"leftward: no columns", {1, 4, 1}, span(0, 8, 0.25f, 1.5f, -1, 0), SpanPath::kBorderLeftward, "ZZ", nullptr, true},
    {"leftward: start -10 moves the columns right", {16, 4, 1}, span(-10, 16, 1.1f, 1.5f, -1, 0), SpanPath::kBorderLeftward, nullptr},
    {"leftward: 8 x 4, fx 0", {8, 4, 1}, span(0, 12, 6.5f, 2.5f, -1, 0), SpanPath::kBorderLeftward, "KFZ"},
    {"leftward: dx -5, pair kernel", {24, 4, 1}, span(0, 8, 20.75f, 2.5f, -5, 0), SpanPath::kBorderLeftward, "KF"},

    // Sloped integral steps.
    {"sign case 0: zero, interior, fallback, fallback, zero", {10, 10, 1}, span(0, 20, -1.25f, -3.5f, 1, 1), SpanPath::kBorderSloped0, "ZKFFZ"},
    {"sign case 1: zero, interior, fallback, zero, zero", {10, 10, 1}, span(0, 20, 11.25f, -3.5f, -1, 1), SpanPath::kBorderSloped1, "ZKFZZ"},
    {"sign case 2: interior, then one exit group", {16, 16, 1}, span(0, 24, 2.25f, 14.5f, 1, -1), SpanPath::kBorderSloped2, "KKKFZZ"},
    {"sign case 3: entry, interior with pass 2, exit", {16, 16, 1}, span(0, 40, 18.5f, 18.75f, -1, -1), SpanPath::kBorderSloped3, "FKKKFZZZZZ"},
    {"sign case 2: no interior, three fallbacks", {8, 8, 1}, span(0, 20, -3.75f, 11.0f, 1, -1), SpanPath::kBorderSloped2, "ZFFFZ"},
    {"sign case 2: all interior", {16, 16, 1}, span(0, 12, 2.5f, 14.5f, 1, -1), SpanPath::kBorderSloped2, "KKK"},
    {"sign case 0: dx 2 to the right edge", {60, 60, 1}, span(0, 60, 10.75f, 10.25f, 2, 1), SpanPath::kBorderSloped0, "KKKKKKFFFFFFFZZ"},
    {"sign case 0: vertical on column -1", {16, 16, 1}, span(0, 24, 0.25f, 5.5f, 0, 1), SpanPath::kBorderSloped0, "FFFFFF"},
    {"sign case 0: vertical on column W, fx != 0", {16, 16, 1}, span(0, 24, 15.75f, 2.5f, 0, 1), SpanPath::kBorderSloped0, "FFFFFF"},
    {"sign case 0: vertical on column W, fx = 0", {16, 16, 1}, span(0, 24, 15.5f, 2.5f, 0, 1), SpanPath::kBorderSloped0, "KKKFFF"},
    {"sign case 0: vertical from above", {16, 16, 1}, span(0, 24, 5.5f, -3.5f, 0, 1), SpanPath::kBorderSloped0, "ZKKKKF"},
    {"sign case 2: entry over the left edge", {16, 16, 1}, span(0, 24, -3.25f, 12.5f, 1, -1), SpanPath::kBorderSloped2, "FKKFFZ"},
    {"sign case 1: zero, one entry group", {16, 16, 1}, span(0, 24, 20.5f, 3.25f, -1, 1), SpanPath::kBorderSloped1, "ZFKFZZ"},
    {"sign case 3: from below the right edge", {16, 16, 1}, span(0, 24, 18.5f, 18.5f, -1, -1), SpanPath::kBorderSloped3, "FKKKFZ"},
    {"sign case 0: two weights", {16, 16, 1}, span(0, 16, 2.25f, 2.75f, 1, 1), SpanPath::kBorderSloped0, "KKKF"},
    {"sign case 2: vertical on column -1 upward", {16, 16, 1}, span(0, 24, 0.25f, 20.5f, 0, -1), SpanPath::kBorderSloped2, "ZFFFFF"},
    {"sign case 2: vertical leaving through the top", {16, 16, 1}, span(0, 24, 7.5f, 10.5f, 0, -1), SpanPath::kBorderSloped2, "KKFFFF"},
    {"sign case 2: no columns", {1, 16, 1}, span(0, 8, 0.25f, 5.5f, 0, -1), SpanPath::kBorderSloped2, "ZZ", nullptr, true},
    {"sign case 0: no rows below", {16, 4, 1}, span(0, 8, 3.5f, 1.5f, 1, 3), SpanPath::kBorderSloped0, "FF"},

    // Faults of a read that keeps columns, rows and the last index in 32 bits.
    {"step x 1342177280 from start -3", {16, 8, 1}, span(-3, 17, 5.5f, 2.5f, 1342177280.0f, 0), SpanPath::kBorderGeneral, "SSSSS"},
    {"step x 1431655808 wraps to column 128", {130, 1, 1}, span(0, 4, 0.5f, 0.5f, 1431655808.0f, 0), SpanPath::kBorderGeneral, "S"},
    {"step y 2^30", {10, 8, 1}, span(0, 4, 0.5f, 0.5f, 1, 1073741824.0f), SpanPath::kBorderGeneral, "S"},
    {"start 2^31 - 4: the last index leaves int32", {8, 4, 1}, span(2147483644, 8, -2147483648.0f, 1.5f, 1, 0), SpanPath::kBorderGeneral, "SS"},
};
// clang-format on

TEST(BorderSpanModel, PathsAndRunsOfTheWorkedCases) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.what);
    const Scene s(e.shape, GuardAt::kEnd, 17, standard_constants(), e.no_columns);
    for (Isa isa : kIsas) {
      EXPECT_EQ(ref::span_path(s.d, e.call, isa), e.path)
          << isa_name(isa) << ": " << ref::to_string(ref::span_path(s.d, e.call, isa));
      if (!e.sources) continue;
      for (Layout l : kLayouts) {
        const char* want = l == Layout::kTransposed && e.transposed ? e.transposed : e.sources;
        const ref::BorderSpan got = ref::read_border_span(s.d, s.image, e.call, l == Layout::kTransposed, isa);
        EXPECT_EQ(ref::border_sources(got.sources), want) << isa_name(isa) << " " << name_of(l);
      }
    }
  }
}

// The layouts give the same values, the groups that the transposed sliding kernels take
// in included, wherever every sample point is exact (then the kernel's fixed weights are
// each pixel's own): every worked case whose origin and step lie on a grid of 1/8.
TEST(BorderSpanModel, LayoutsAgreeWhereThePointsAreExact) {
  int compared = 0, extra = 0;
  for (const Example& e : kExamples) {
    bool exact = e.call.count < 100 && std::abs(e.call.start_index) < 100;
    for (int a = 0; a < 2; ++a)
      exact = exact && std::fabs(e.call.origin[a]) < 1000 && e.call.origin[a] * 8 == std::floor(e.call.origin[a] * 8) &&
              std::fabs(e.call.step[a]) < 100 && e.call.step[a] * 8 == std::floor(e.call.step[a] * 8);
    if (!exact) continue;
    SCOPED_TRACE(e.what);
    const Scene s(e.shape, GuardAt::kEnd, 17, standard_constants(), e.no_columns);
    for (Isa isa : kIsas) {
      const std::vector<Lanes16> a = ref::read_span(s.d, s.image, e.call, false, isa),
                                 b = ref::read_span(s.d, s.image, e.call, true, isa);
      for (std::size_t g = 0; g < a.size(); ++g) EXPECT_TRUE(same(a[g], ref::transpose(b[g]))) << "group " << g;
    }
    ++compared;
    extra += e.transposed != nullptr;
  }
  EXPECT_GT(compared, 50);
  EXPECT_GE(extra, 6);
}

TEST(BorderSpan, WorkedCasesMatchTheModel) {
  for (const Example& e : kExamples)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      SCOPED_TRACE(e.what);
      const Scene s(e.shape, guard, 17, standard_constants(), e.no_columns);
      EXPECT_TRUE(expect_span_model(s.d, s.image, e.call));
    }
}

// The floors of the variants (the stable-fraction test's form and the index form).
TEST(BorderSpanModel, Floors) {
  struct Row {
    float v;
    float exact, sse3_index, sse3_fraction;  // floor(v) in each form
  };
  const Row rows[] = {
      {2.75f, 2.0f, 2.0f, 2.0f},
      {-2.25f, -3.0f, -3.0f, -3.0f},
      {-0.0f, -0.0f, 0.0f, 0.0f},
      {2147483520.0f, 2147483520.0f, 2147483520.0f, 2147483520.0f},
      {2147483648.0f, 2147483648.0f, -2147483648.0f, -2147483648.0f},
      {3e9f, 3e9f, -2147483648.0f, -2147483648.0f},
      {-2147483904.0f, -2147483904.0f, 2147483648.0f, -2147483648.0f},
      {kInf, kInf, -2147483648.0f, -2147483648.0f},
      {-kInf, -kInf, 2147483648.0f, -2147483648.0f},
  };
  for (const Row& r : rows) {
    for (Isa isa : {Isa::kSSE41, Isa::kAVX10}) {
      EXPECT_EQ(bits(ref::border_floor(r.v, isa)), bits(r.exact)) << r.v;
      EXPECT_EQ(bits(ref::border_fraction_floor(r.v, isa)), bits(r.exact)) << r.v;
    }
    EXPECT_EQ(ref::border_floor(r.v, Isa::kSSE3), r.sse3_index) << r.v;
    EXPECT_EQ(ref::border_fraction_floor(r.v, Isa::kSSE3), r.sse3_fraction) << r.v;
  }
  // The fractions: v - F.
  EXPECT_EQ(-2147483904.0f - ref::border_floor(-2147483904.0f, Isa::kSSE3), -4294967296.0f);
  EXPECT_EQ(3e9f - ref::border_fraction_floor(3e9f, Isa::kSSE3), 5147483648.0f);
  for (Isa isa : kIsas) {
    EXPECT_TRUE(std::isnan(ref::border_floor(kNaN, isa)) || isa == Isa::kSSE3);
    EXPECT_EQ(ref::border_index(ref::border_floor(kNaN, isa)), INT32_MIN);
    EXPECT_EQ(ref::border_index(ref::border_floor(3e9f, isa)), INT32_MIN);
    EXPECT_EQ(ref::border_index(ref::border_floor(-kInf, isa)), INT32_MIN);
  }
  EXPECT_EQ(ref::float_not_above(16777219), 16777218.0f);
  EXPECT_EQ(ref::float_not_above(16777216), 16777216.0f);
  EXPECT_EQ(ref::float_not_above(-1), -1.0f);
  EXPECT_EQ(ref::float_not_above(2147483647), 2147483520.0f);
}

// The entry's plan on the faults of a read that keeps its sums in 32 bits.
TEST(BorderSpanModel, RangeGuardAndTheLastIndex) {
  const Scene s({16, 8, 1});
  for (Isa isa : kIsas) {
    // Both axes steady, but the taps of index -3 lie far beyond int32.
    const BorderPlan a = ref::border_plan(s.d, span(-3, 17, 5.5f, 2.5f, 1342177280.0f, 0), isa);
    EXPECT_TRUE(a.steady[0] && a.steady[1]);
    EXPECT_FALSE(a.in_range);
    // Within the range: the taps of indices -3 and 16 are columns -1 and 21.
    const BorderPlan b = ref::border_plan(s.d, span(-3, 17, 3.5f, 2.5f, 1, 0), isa);
    EXPECT_TRUE(b.in_range);
    EXPECT_EQ(b.path, SpanPath::kBorderRightward);
    // The guard looks at the last written index (3, for a count of 2) and at second
    // taps: dx = 715827840 puts index 3 at column x0 + 2147483520.
    const Scene wide_row({256, 2, 1});
    const auto path_from = [&](float x) {
      return ref::border_plan(wide_row.d, span(0, 2, x, 1.5f, 715827840.0f, 0), isa).path;
    };
    EXPECT_EQ(path_from(127.5f), SpanPath::kBorderRightward);  // column 2^31 - 1, one tap
    EXPECT_EQ(path_from(128.25f), SpanPath::kBorderGeneral);   // its second tap is 2^31
    EXPECT_EQ(path_from(128.5f), SpanPath::kBorderGeneral);    // column 2^31
  }
  // Floors beyond int32: 2^31 is stable in SSE4.1 and AVX (fraction 0) and goes to the
  // general path by the guard; SSE3 finds it unstable and takes the row path.
  const Scene wide({12, 9, 1});
  const SpanCall huge = span(0, 13, 2147483648.0f, 4.5f, -178956976.0f, 0);
  for (Isa isa : {Isa::kSSE41, Isa::kAVX10}) {
    const BorderPlan p = ref::border_plan(wide.d, huge, isa);
    EXPECT_TRUE(p.steady[0]);
    EXPECT_FALSE(p.in_range);
    EXPECT_EQ(p.path, SpanPath::kBorderGeneral);
  }
  const BorderPlan sse3 = ref::border_plan(wide.d, huge, Isa::kSSE3);
  EXPECT_FALSE(sse3.steady[0]);
  EXPECT_EQ(sse3.path, SpanPath::kBorderRow);
  // A count of 2^32 + 1 from -10.5: the last index is 2^32 in 64 bits, so the early exit
  // is not made (its low 32 bits would put both ends at -10.5, left of the image) and no
  // axis is stable: the general path. Its output (64 GiB) is beyond any test, so only the
  // plan is checked here.
  if (sizeof(std::size_t) == 8) {
    const std::size_t count = static_cast<std::size_t>((std::uint64_t{1} << 32) + 1);
    for (Isa isa : kIsas) {
      const BorderPlan p = ref::border_plan(s.d, span(0, count, -10.5f, 0.5f, 1, 0), isa);
      EXPECT_EQ(p.last_index, std::int64_t{1} << 32);
      EXPECT_FALSE(p.exit_tested);
      EXPECT_FALSE(p.wholly_outside);
      EXPECT_FALSE(p.stable[0] || p.stable[1]);
      EXPECT_EQ(p.path, SpanPath::kBorderGeneral);
      // The same span with count 1 is zeroed by the early exit.
      EXPECT_EQ(ref::border_plan(s.d, span(0, 1, -10.5f, 0.5f, 1, 0), isa).path, SpanPath::kBorderExit);
    }
  }
  // The stable-fraction boundary: 1 - e * 2^-23.
  const Scene big({64, 4, 1});
  for (Isa isa : kIsas) {
    // e = 2^20: bound 0.875; fraction 0.8 passes, 0.9 does not.
    EXPECT_EQ(ref::border_plan(big.d, span(0, 1048577, 1.3f, 1.5f, 0, 0), isa).path, SpanPath::kBorderStationary);
    EXPECT_EQ(ref::border_plan(big.d, span(0, 1048577, 1.4f, 1.5f, 0, 0), isa).path, SpanPath::kBorderRow);
    // |e| of 2^23: no fraction passes, not even 0.
    EXPECT_EQ(ref::border_plan(big.d, span(-8388608, 1, 1.5f, 1.5f, 0, 0), isa).path, SpanPath::kBorderGeneral);
    EXPECT_EQ(ref::border_plan(big.d, span(-8388607, 1, 1.5f, 1.5f, 0, 0), isa).path, SpanPath::kBorderStationary);
  }
}

// The stationary sample computed inline is bit for bit the single-pixel read's.
TEST(BorderSpanModel, StationarySampleIsTheSinglePixelRead) {
  std::mt19937 rng(12);
  const Scene s({7, 5, 1, 4 * 7 + 12, 0});
  int compared = 0;
  for (int i = 0; i < 3000; ++i) {
    const float x = random_texel_coord(rng, 7.0f), y = random_texel_coord(rng, 5.0f);
    const float origin[4] = {x, y, 0, 0};
    for (Isa isa : kIsas) {
      const BorderPlan p = ref::border_plan(s.d, span(0, 4, x, y, 0, 0), isa);
      if (p.path != SpanPath::kBorderStationary) continue;
      const Lanes4 inline_sample = ref::border_stationary_sample(s.d, s.image, p);
      const Lanes4 read = ref::read_2d_linear(s.d, s.image, kBorder, origin, isa);
      for (int ch = 0; ch < 4; ++ch)
        ASSERT_TRUE(same_value(inline_sample.bits[ch], read.bits[ch])) << x << ", " << y << " " << isa_name(isa);
      ++compared;
    }
  }
  EXPECT_GT(compared, 1000);
}

// ---------------------------------------------------------------------------------
// Hand-derived values at the boundaries of the runs, from the model in every variant and
// layout and from every entry.

TEST(BorderSpan, ValuesAtTheRunBoundaries) {
  const auto t = [](const Scene& s, int x, int y, int ch) { return channel_of(texel_colour(s.image, x, y), ch); };
  {  // General path: alphas 0.25 and 0.75 on the way in, 1, 1, 0.75, 0.25 on the way out.
    const Scene s({4, 3, 1});
    for (const Output& o : outputs(s.d, s.image, span(0, 40, -3.25f, 1.3f, 0.5f, 0.0625f))) {
      SCOPED_TRACE(o.who);
      const float alphas[16] = {0, 0, 0, 0, 0, 0, 0.25f, 0.75f, 1, 1, 1, 1, 1, 1, 0.75f, 0.25f};
      for (int p = 0; p < 16; ++p) EXPECT_EQ(o.at(p, 3), alphas[p]) << "pixel " << p;
      for (std::size_t p = 16; p < 40; ++p) EXPECT_EQ(bits(o.at(p, 0)), 0u) << "pixel " << p;
    }
  }
  {  // General path: pixel 0 sampled, pixels 1 to 3 zero, x at infinity NaN.
    const Scene s({8, 4, 1});
    for (const Output& o : outputs(s.d, s.image, span(0, 12, 2.5f, 1.5f, 1e38f, 0.3f))) {
      SCOPED_TRACE(o.who);
      for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(o.at(0, ch), t(s, 2, 1, ch));
      for (int p = 1; p < 4; ++p) EXPECT_EQ(o.at(p, 3), 0.0f);
      for (int p = 4; p < 12; ++p)
        for (int ch = 0; ch < 4; ++ch) EXPECT_TRUE(std::isnan(o.at(p, ch))) << p;
    }
  }
  {  // Stationary: a texel centre; columns -1 and 0 with fx 0.75; x -0.49 with alpha fx.
    const Scene s({16, 12, 1});
    for (const Output& o : outputs(s.d, s.image, span(0, 5, 5.5f, 6.5f, 0, 0))) {
      SCOPED_TRACE(o.who);
      for (int p = 0; p < 8; ++p)
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(o.at(p, ch), t(s, 5, 6, ch));
    }
    for (const Output& o : outputs(s.d, s.image, span(0, 8, 0.25f, 3.5f, 0, 0))) {
      SCOPED_TRACE(o.who);
      for (int p = 0; p < 8; ++p) {
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(o.at(p, ch), 0.75f * t(s, 0, 3, ch));
        EXPECT_EQ(o.at(p, 3), 0.75f);
      }
    }
    const float fx = (-0.49f + -0.5f) + 1.0f;
    for (const Output& o : outputs(s.d, s.image, span(0, 8, -0.49f, 3.0f, 0, 0))) {
      SCOPED_TRACE(o.who);
      for (int p = 0; p < 8; ++p) EXPECT_EQ(o.at(p, 3), fx);
    }
  }
  {  // Leftward: entry lane 3 alpha 0.25, exit lane 1 alpha 0.75; with the top row
     // outside 0.75 of row 0; with the bottom row outside v - v * 0.25.
    const Scene s({10, 4, 1});
    for (const Output& o : outputs(s.d, s.image, span(0, 20, 13.25f, 1.5f, -1, 0))) {
      SCOPED_TRACE(o.who);
      EXPECT_EQ(o.at(3, 3), 0.25f);
      for (int ch = 0; ch < 3; ++ch) {
        const float a = t(s, 9, 1, ch);
        EXPECT_EQ(o.at(3, ch), a + 0.75f * (0.0f - a));
      }
      EXPECT_EQ(o.at(13, 3), 0.75f);
      for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(o.at(13, ch), 0.75f * t(s, 0, 1, ch));
      for (int p : {0, 1, 2, 14, 15, 16, 19}) EXPECT_EQ(o.at(p, 3), 0.0f) << p;
      for (int p = 4; p < 12; ++p) EXPECT_EQ(o.at(p, 3), 1.0f) << p;
    }
    for (const Output& o : outputs(s.d, s.image, span(0, 20, 13.25f, 0.25f, -1, 0))) {
      SCOPED_TRACE(o.who);
      for (int p = 4; p < 12; ++p) {
        const int column = 12 - p;  // lane k of group g: column 12 - 4g - k
        const float a0 = t(s, column, 0, 0), a1 = t(s, column + 1, 0, 0);
        const float top = (a1 - a0) * 0.75f + a0;
        EXPECT_EQ(o.at(p, 0), (top - 0.0f) * 0.75f + 0.0f) << p;
        EXPECT_EQ(o.at(p, 3), 0.75f) << p;
      }
    }
    for (const Output& o : outputs(s.d, s.image, span(0, 20, 13.25f, 3.75f, -1, 0))) {
      SCOPED_TRACE(o.who);
      for (int p = 4; p < 12; ++p) {
        const int column = 12 - p;
        const float a0 = t(s, column, 3, 2), a1 = t(s, column + 1, 3, 2);
        const float v = (a1 - a0) * 0.75f + a0;
        EXPECT_EQ(o.at(p, 2), v - v * 0.25f) << p;
        EXPECT_EQ(o.at(p, 3), 1.0f - 1.0f * 0.25f) << p;
      }
    }
    for (const Output& o : outputs(s.d, s.image, span(0, 8, -0.4f, 1.5f, -1, 0))) {
      SCOPED_TRACE(o.who);
      const float fx = (-0.4f + -0.5f) + 1.0f;
      EXPECT_EQ(o.at(0, 3), fx);
      for (int p = 1; p < 8; ++p) EXPECT_EQ(o.at(p, 3), 0.0f) << p;
    }
  }
  {  // Rightward with the top row outside: the extra transposed group (columns 12 to
     // 16) holds B * fy, its lane 3 blending column 15 with the border colour.
    const Scene s({16, 4, 1});
    for (const Output& o : outputs(s.d, s.image, span(0, 20, 0.75f, 0.25f, 1, 0))) {
      SCOPED_TRACE(o.who);
      for (int p = 0; p < 12; ++p) EXPECT_EQ(o.at(p, 3), 0.75f) << p;
      // The kernel's (0 - a) * 0.25 + a and the four-wide read's a + 0.25 * (0 - a) agree.
      const float a0 = t(s, 15, 0, 1);
      EXPECT_EQ(o.at(15, 1), (((0.0f - a0) * 0.25f + a0) - 0.0f) * 0.75f + 0.0f);
      for (int p = 16; p < 20; ++p) EXPECT_EQ(o.at(p, 3), 0.0f) << p;
    }
  }
  {  // Sloped: pixel 0 of a span beyond 2^23 reads texel (512, 5) alone.
    const Scene s({1024, 16, 1});
    for (const Output& o : outputs(s.d, s.image, span(7812496, 4, 1e9f, 7812501.5f, -128, -1))) {
      SCOPED_TRACE(o.who);
      for (int k = 0; k < 4; ++k)
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(o.at(k, ch), t(s, 512 - 128 * k, 5 - k, ch)) << k;
    }
  }
  {  // Step (1, 2^30): pixel 0 is texel (0, 0), pixels 1 to 3 far below the image.
    const Scene s({10, 8, 1});
    for (const Output& o : outputs(s.d, s.image, span(0, 4, 0.5f, 0.5f, 1, 1073741824.0f))) {
      SCOPED_TRACE(o.who);
      for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(o.at(0, ch), t(s, 0, 0, ch));
      for (int p = 1; p < 4; ++p) EXPECT_EQ(o.at(p, 3), 0.0f);
    }
  }
}

// The instruction-set variants: the same output but where the read lets them differ.
TEST(BorderSpan, VariantDifferences) {
  const Scene s({12, 9, 1});
  // Row path with step (+-inf, 0) from index -4: group 0 zero, group 1 NaN, group 2
  // (0, 0, 0, 0) in SSE4.1 and AVX, NaN in SSE3 (four-wide reads at infinity).
  for (float inf : {kInf, -kInf})
    for (const Output& o : outputs(s.d, s.image, span(-4, 12, 3.3f, 4.5f, inf, 0))) {
      SCOPED_TRACE(o.who);
      for (int p = 0; p < 12; ++p)
        for (int ch = 0; ch < 4; ++ch) {
          const float v = o.at(p, ch);
          if (p < 4) EXPECT_EQ(bits(v), 0u) << p;
          if (p >= 4 && p < 8) EXPECT_TRUE(std::isnan(v)) << p;
          if (p >= 8) EXPECT_TRUE(o.isa == Isa::kSSE3 ? std::isnan(v) : bits(v) == 0u) << p;
        }
    }
  // An origin at 2^31 with an integral step: different paths, the same values.
  const SpanCall huge = span(0, 13, 2147483648.0f, 4.5f, -178956976.0f, 0);
  const std::vector<Output> all = outputs(s.d, s.image, huge);
  for (const Output& o : all)
    for (std::size_t g = 0; g < o.groups.size(); ++g)
      EXPECT_TRUE(same(o.groups[g], o.layout == all[0].layout ? all[0].groups[g] : ref::transpose(all[0].groups[g])))
          << o.who << " group " << g;
  EXPECT_EQ(all[0].at(12, 3), 0.5f);  // pixel 12 at x = 0: half of column 0
  // Origin 3e9 with an integral step and a steady y: SSE4.1 and AVX find x stable and
  // guard the span off the integral-step paths, SSE3 takes the row path.
  const SpanCall far = span(0, 4, 3e9f, 1.5f, -1e9f, 0);
  EXPECT_EQ(ref::span_path(s.d, far, Isa::kSSE3), SpanPath::kBorderRow);
  EXPECT_EQ(ref::span_path(s.d, far, Isa::kSSE41), SpanPath::kBorderGeneral);
  const std::vector<Output> far_out = outputs(s.d, s.image, far);
  for (const Output& o : far_out) {
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(o.at(0, ch), 0.0f) << o.who;
    EXPECT_EQ(o.at(3, 3), 0.5f) << o.who;  // pixel 3 at x = 0
    for (std::size_t g = 0; g < o.groups.size(); ++g)
      EXPECT_TRUE(same(o.groups[g], o.layout == far_out[0].layout ? far_out[0].groups[g]
                                                                    : ref::transpose(far_out[0].groups[g])))
          << o.who;
  }
}

// Lanes 2 and 3 of origin, step and size take part in the early exit.
TEST(BorderSpan, LanesTwoAndThreeOfTheEarlyExit) {
  struct Case {
    int lane;
    float origin, size;
    bool zero;
  };
  const Case cases[] = {{2, -1.0f, 0.0f, true}, {3, -0.5f, 0.0f, true}, {2, 1.5f, 1.0f, true},
                        {2, 0.6f, 1.0f, false}, {3, -0.49f, 0.0f, false}};
  for (const Case& k : cases) {
    Scene s({8, 4, 1});
    s.d.size[k.lane] = k.size;
    SpanCall c = span(0, 8, 2.25f, 1.75f, 0.5f, 0);
    c.origin[k.lane] = k.origin;
    for (Isa isa : kIsas)
      EXPECT_EQ(ref::span_path(s.d, c, isa) == SpanPath::kBorderExit, k.zero) << k.lane << " " << k.origin;
    for (const Output& o : outputs(s.d, s.image, c))
      EXPECT_EQ(o.at(3, 3) == 0.0f, k.zero) << o.who << " lane " << k.lane << " " << k.origin;
  }
}

// ---------------------------------------------------------------------------------
// Entries against the model.

// One span per path and run shape; each taken with every count from 1 to 13.
TEST(BorderSpan, EveryCountModFour) {
  const CountBase bases[] = {
      {{6, 5, 1}, span(0, 0, -1.1f, -0.3f, 0.75f, 0.5f)},   // general
      {{9, 3, 1}, span(0, 0, -1.2f, 1.75f, 0.62f, 0)},      // row, two rows
      {{9, 3, 1}, span(-2, 0, 9.6f, 1.5f, -0.85f, 0)},      // row, leftward
      {{10, 4, 1}, span(0, 0, -1.25f, 1.75f, 1, 0)},        // rightward sliding
      {{10, 4, 1}, span(0, 0, -0.75f, 0.25f, 1, 0)},        // top row outside
      {{10, 4, 1}, span(0, 0, 1.5f, 3.5f, 2, 0)},           // rightward single tap
      {{30, 4, 1}, span(0, 0, 0.25f, 2.75f, 3, 0)},         // rightward pair
      {{13, 4, 1}, span(0, 0, 12.75f, 1.75f, -1, 0)},       // leftward sliding
      {{13, 4, 1}, span(0, 0, 14.75f, 3.75f, -2, 0)},       // leftward pair, bottom outside
      {{10, 10, 1}, span(0, 0, -1.25f, -1.75f, 1, 1)},      // sign case 0
      {{10, 10, 1}, span(0, 0, 11.25f, -0.5f, -1, 2)},      // sign case 1
      {{10, 10, 1}, span(0, 0, 0.5f, 11.25f, 2, -1)},       // sign case 2
      {{10, 10, 1}, span(0, 0, 10.75f, 10.75f, -1, -1)},    // sign case 3
      {{10, 10, 1}, span(0, 0, 3.25f, 4.75f, 0, 0)},        // stationary
  };
  expect_every_count_mod_four(bases, {.first_count = 1, .last_count = 13, .shifts = 1, .seed = 3});
}

// Random spans of every path: integral and fractional steps, origins on a grid of 1/8 and
// anywhere, row pitches with padding, both guard ends. Every variant and layout against
// the model, and the variants against each other wherever the model's variants agree.
SpanCall random_span(std::mt19937& rng, const ImageDescriptor& d) {
  const float w = d.size[0], h = d.size[1];
  const auto eighth = [&](float lo, float hi) {
    const int n = static_cast<int>((hi - lo) * 8);
    return lo + static_cast<float>(rng() % (n + 1)) / 8;
  };
  const auto coord = [&](float extent) {
    return rng() % 3 ? eighth(-3.0f, extent + 3.0f) : random_between(rng, -3.0f, extent + 3.0f);
  };
  const auto integral = [&] { return static_cast<float>(static_cast<int>(rng() % 7) - 3); };
  float dx, dy;
  switch (rng() % 5) {
    case 0:  // along a row, integral
      dx = integral(), dy = rng() % 2 ? 0.0f : -0.0f;
      break;
    case 1:  // across rows, integral
      dx = integral(), dy = integral();
      break;
    case 2:  // along a row, fractional
      dx = rng() % 2 ? eighth(-2, 2) : random_between(rng, -2, 2), dy = 0.0f;
      break;
    case 3:
      dx = eighth(-2, 2), dy = eighth(-1, 1);
      break;
    default:
      dx = random_between(rng, -2, 2), dy = random_between(rng, -1, 1);
      break;
  }
  return span(static_cast<std::int32_t>(rng() % 41) - 20, rng() % 40, coord(w), coord(h), dx, dy);
}

TEST(BorderSpan, RandomSpansAgainstTheModel) {
  std::mt19937 rng(1101);
  int paths[16] = {};
  // The last image's odd pitch starts its rows at every byte alignment (and its first
  // row at an odd address when guarded at its end: the byte extent is odd).
  for (const ImageShape& shape : {ImageShape{11, 6, 1}, ImageShape{5, 9, 1, 4 * 5 + 20, 0}, ImageShape{1, 1, 1},
                                  ImageShape{2, 3, 1}, ImageShape{24, 2, 1},
                                  ImageShape{7, 4, 1, 4 * 7 + 1, 0}})
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      const Scene s(shape, guard, rng());
      for (int i = 0; i < 150; ++i) {
        const SpanCall c = random_span(rng, s.d);
        ++paths[static_cast<int>(ref::span_path(s.d, c, Isa::kSSE41)) % 16];
        ASSERT_TRUE(expect_span_model(s.d, s.image, c));
        // The variants against each other, where the model's variants agree.
        for (Layout l : kLayouts) {
          const bool t = l == Layout::kTransposed;
          std::vector<Lanes16> first;
          Isa first_isa{};
          for (const Variant& v : variants()) {
            if (!v.supported()) continue;
            const std::vector<Lanes16> got = run_span(v, l, s.d, c);
            if (first.empty()) {
              first = got, first_isa = v.isa;
              continue;
            }
            const std::vector<Lanes16> m0 = ref::read_span(s.d, s.image, c, t, first_isa);
            const std::vector<Lanes16> m1 = ref::read_span(s.d, s.image, c, t, v.isa);
            for (std::size_t g = 0; g < got.size(); ++g)
              if (same(m0[g], m1[g]))
                ASSERT_TRUE(same(got[g], first[g])) << v.name << " " << show_span(c, l) << " group " << g;
          }
        }
      }
    }
  for (SpanPath p : {SpanPath::kBorderExit, SpanPath::kBorderGeneral, SpanPath::kBorderRow,
                     SpanPath::kBorderRightward, SpanPath::kBorderLeftward, SpanPath::kBorderSloped0,
                     SpanPath::kBorderSloped1, SpanPath::kBorderSloped2, SpanPath::kBorderSloped3,
                     SpanPath::kBorderStationary})
    EXPECT_GT(paths[static_cast<int>(p) % 16], 5) << ref::to_string(p);
}

// A span from 0 to n is the span from 0 to k followed by the span from k to n, k a
// multiple of four, wherever the model says so (the path and its runs the same; the
// transposed sliding kernels' extra group depends on where the interior starts).
TEST(BorderSpan, SplitSpansJoin) {
  std::mt19937 rng(77);
  const SplitSpans splits{
      .images = 1,
      .spans = 300,
      .scene = [] { return std::make_unique<SpanScene>(ImageShape{13, 7, 1}, GuardAt::kEnd, 7); },
      .split = [&](const ImageDescriptor& d, int) -> std::optional<Split> {
        SpanCall whole = random_span(rng, d);
        whole.count = 8 + rng() % 33;
        return Split{whole, random_cut(rng, whole.count)};
      }};
  expect_splits_join(splits, {JoinRule::kModelJoins}, 1000);
}

// Where every pixel's own sample point is exact (origins and steps on a grid of 1/8,
// small indices), every path is within a few units of 2^-24 of the four-wide read at that
// point: equal but for the raw blends of the pair kernels and of the stationary span.
TEST(BorderSpan, CloseToTheFourWideReadAtExactPoints) {
  std::mt19937 rng(5);
  constexpr float kTolerance = 4 * 0x1p-24f;
  for (const ImageShape& shape : {ImageShape{12, 7, 1}, ImageShape{3, 4, 1}}) {
    const Scene s(shape, GuardAt::kEnd, rng());
    for (int i = 0; i < 300; ++i) {
      const SpanCall c = random_span(rng, s.d);
      // Exact points only: on the grid, |index| <= 60.
      bool exact = true;
      for (int a = 0; a < 2; ++a) {
        const float o = c.origin[a] * 8, st = c.step[a] * 8;
        exact = exact && o == std::floor(o) && st == std::floor(st);
      }
      if (!exact) continue;
      for (const Variant& v : variants()) {
        if (!v.supported()) continue;
        for (Layout l : kLayouts) {
          const std::vector<Lanes16> got = run_span(v, l, s.d, c);
          for (std::size_t g = 0; 4 * g < c.count; ++g) {
            float x[4], y[4];
            for (int k = 0; k < 4; ++k) {
              const float fi = static_cast<float>(c.start_index + static_cast<int>(4 * g) + k);
              x[k] = c.origin[0] + fi * c.step[0];
              y[k] = c.origin[1] + fi * c.step[1];
            }
            const Lanes16 want = read4_2d(v, l, kBorder, s.d, x, y);
            for (int j = 0; j < 16; ++j) {
              // Pixels past the count: the early exit decides from the requested ones.
              if (4 * g + static_cast<std::size_t>(l == Layout::kTransposed ? j % 4 : j / 4) >= c.count) continue;
              const float a = as_float(got[g].bits[j]), b = as_float(want.bits[j]);
              ASSERT_TRUE(std::isnan(a) == std::isnan(b) && (std::isnan(a) || std::fabs(a - b) <= kTolerance))
                  << v.name << " " << show_span(c, l) << " group " << g << "\n  span " << show(got[g])
                  << "\n  four-wide " << show(want);
            }
          }
        }
      }
    }
  }
}

// alphaOnes = 2.0 shows in the transposed alpha plane which kernel wrote a group: the
// pair kernels store it, the single-tap kernels and the general and row paths convert
// the pad, the sliding row kernel takes it for its first group's own texels (rightward),
// the four-wide read's row-wise fetches store it. It is also the 1 of the stable-fraction
// bound, which every fraction then passes.
TEST(BorderSpan, AlphaOnesShowsTheTransposedKernels) {
  ConstantBlocks blocks;
  for (float& a : blocks.read.alphaOnes) a = 2.0f;
  const Layout transposed = Layout::kTransposed;
  const SpanCall calls[] = {
      span(0, 24, -1.25f, 1.75f, 1, 0),   span(0, 24, 16.75f, 1.75f, -1, 0), span(0, 24, -0.5f, 0.5f, 3, 0),
      span(0, 24, 20.5f, 1.5f, -2, 0),    span(0, 24, 0.25f, 0.25f, 1, 0),   span(0, 16, 2.75f, 0.75f, 1, 1),
      span(0, 16, 12.5f, 3.5f, -1, -1),   span(0, 24, -0.7f, 1.5f, 0.8f, 0), span(0, 24, -0.7f, 1.25f, 0.8f, 0.1f),
      span(0, 8, 3.25f, 1.75f, 0, 0),     span(0, 24, 11.0f, 1.5f, -1, 0),   span(0, 24, 0.75f, 2.75f, 2, 0),
      span(4194300, 8, -4194298.75f, 1.5f, 1, 0),
  };
  for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
    const Scene s({16, 5, 1}, guard, 4, blocks);
    for (const SpanCall& c : calls) {
      EXPECT_TRUE(expect_span_model(s.d, s.image, c, {}, &transposed));
      EXPECT_TRUE(expect_span_model(s.d, s.image, c));
    }
  }
}

// Counts whose group count wraps to 0 write nothing; output arrays on 16-byte (not
// 32-byte) boundaries are served by every variant.
TEST(BorderSpan, GroupCountWrapAndAlignment) {
  const Scene s({8, 4, 1});
  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    for (Layout l : kLayouts) {
      for (std::size_t count : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - 2}) {
        const SpanCall c = span(0, count, 1.5f, 1.5f, 1, 0);
        SpanOutput out(l, 0);
        EXPECT_EQ(call_span(v, l, s.d, c, out), 0);
        EXPECT_TRUE(out.canaries_intact()) << v.name << " " << count;
      }
      // 16 bytes past a 32-byte boundary.
      const SpanCall c = span(-1, 10, -0.75f, 1.25f, 1, 0);
      alignas(32) float buffer[4][64];
      for (auto& plane : buffer)
        for (float& f : plane) f = kNaN;
      const std::vector<Lanes16> want = ref::read_span(s.d, s.image, c, l == Layout::kTransposed, v.isa);
      const unorm8_1rgb::EntryPtr e = span_entry(v, l, kBorder);
      if (l == Layout::kTransposed) {
        v.call->read_array_t(e, &s.d, c.start_index, c.count, c.origin, c.step, buffer[0] + 4, buffer[1] + 4,
                             buffer[2] + 4, buffer[3] + 4);
        for (std::size_t g = 0; g < want.size(); ++g)
          for (int ch = 0; ch < 4; ++ch)
            for (int k = 0; k < 4; ++k)
              EXPECT_TRUE(same_value(bits(buffer[ch][4 + 4 * g + k]), want[g].bits[4 * ch + k])) << v.name;
      } else {
        v.call->read_array(e, &s.d, c.start_index, c.count, c.origin, c.step, buffer[0] + 4);
        for (std::size_t g = 0; g < want.size(); ++g)
          for (int j = 0; j < 16; ++j)
            EXPECT_TRUE(same_value(bits(buffer[0][4 + 16 * g + j]), want[g].bits[j])) << v.name;
      }
    }
  }
}

// Wild spans on guarded images: NaN, infinities, values beyond the int32 range, huge
// integral steps, start indices near +-2^31, the fault inputs of a read that keeps its
// sums in 32 bits. Nothing outside the image is read (a guard page faults; the model
// aborts) and every pixel is the model's.
TEST(BorderSpan, WildSpansStayInside) {
  // The fault inputs first, each at both ends of its guard pages.
  struct Fault {
    ImageShape shape;
    SpanCall call;
  };
  const Fault faults[] = {
      {{16, 8, 1}, span(-3, 17, 5.5f, 2.5f, 1342177280.0f, 0)},
      {{130, 1, 1}, span(0, 4, 0.5f, 0.5f, 1431655808.0f, 0)},
      {{10, 8, 1}, span(0, 4, 0.5f, 0.5f, 1, 1073741824.0f)},
      {{10, 200, 1}, span(0, 4, 0.5f, 0.5f, 1, 1431655808.0f)},
      {{16, 4, 1}, span(0, 20, 0.75f, 0.25f, 1, 0)},
      {{16777220, 1, 1}, span(0, 8, 16777218.0f, 0.5f, 0.5f, 0)},
      {{16777220, 1, 1}, span(0, 8, 16777218.0f, 0.5f, 0.5f, -0.0f)},
  };
  for (const Fault& f : faults)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      const Scene s(f.shape, guard, 9);
      EXPECT_TRUE(expect_span_model(s.d, s.image, f.call)) << show_span(f.call, Layout::kInterleaved);
    }

  std::mt19937 rng(2027);
  const std::int32_t kStarts[] = {0, -3, 2147483644, -2147483647 - 1, 16777213, -33554441, 8388605, -8388608};
  const auto next = [&](const ImageDescriptor& d, WildDraws& w) -> std::optional<SpanCall> {
    const auto integral_step = [&] {
      const float magnitude = static_cast<float>(std::int64_t{1} << (rng() % 32));
      return rng() % 2 ? magnitude : -magnitude;
    };
    SpanCall c = span(w.start(), w.count(), w.near(d.size[0]), w.near(d.size[1]),
                      rng() % 3 ? integral_step() : w.wild(),
                      rng() % 2 ? 0.0f : rng() % 2 ? integral_step() : w.wild());
    if (rng() % 8 == 0) c.origin[2 + rng() % 2] = w.wild();
    return c;
  };
  expect_wild_spans_stay_inside(rng, {kStarts, 300, next});
}

}  // namespace
}  // namespace u8t
