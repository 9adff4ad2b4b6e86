// 2D reads with float coordinates, nearest and bilinear, through the table slots of
// every variant: spelled-out cases, the reference model on random and wild
// coordinates (on guarded images, so that any read outside the image faults), the
// agreement of the variants, and the pixel-interleaved copy of the clamp-to-edge read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/float_reads.h"
#include "support/image.h"
#include "support/records.h"
#include "support/reference.h"
#include "support/reference_sampling.h"
#include "support/symbols.h"
#include "support/variants.h"

namespace u8t {
namespace {

using unorm8_1rgb::ImageDescriptor;
using unorm8_1rgb::SamplerBits;
namespace slots = unorm8_1rgb::slots;

// The entry in its slot: float results from block 512, int and uint results from
// blocks 3076 and 4614 (nearest samplers only).
Lanes4 read(const Variant& v, SamplerBits s, Result r, const ImageDescriptor& d,
            const float coord[4]) {
  return read_entry(v, k2DBlocks, s, r, d, coord);
}

Lanes4 model(const Variant& v, SamplerBits s, Result r, const ImageDescriptor& d,
             const GuardedImage& image, const float coord[4]) {
  return is_linear(s) ? ref::read_2d_linear(d, image, s, coord, v.isa)
                      : ref::read_2d_nearest(d, image, s, r == Result::kFloat, coord, v.isa);
}

// The call and its x and y lanes.
std::string describe_xy_call(SamplerBits s, Result r, const float c[4]) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "sampler 0x%02x result %d at (%.9g, %.9g) [%08x %08x]",
                unsigned(s), int(r), double(c[0]), double(c[1]), bits(c[0]), bits(c[1]));
  return buf;
}

const float* unorm_scale() { return standard_constants().read.unormScale; }
Lanes4 texel_float(const GuardedImage& image, int x, int y) {
  return ref::texel_to_float(image.texel(x, y), unorm_scale());
}

// Padded rows (poisoned padding), so that a wrong pitch shows.
ImageShape square4() { return {4, 4, 1, 4 * 4 + 8, 0}; }

class Read2D : public ::testing::TestWithParam<Variant> {};

// ---------------------------------------------------------------------------------
// Nearest: one axis at a time on a 4 x 4 image; the other axis at the centre of
// row or column 2, lanes 2 and 3 holding NaN and -inf.

struct NearestCase {
  SamplerBits sampler;
  float s;
  int index;  // -1: the border colour
};

// clang-format off
const NearestCase kNearestCases[] = {
    // clamp_none: bounded above only
    {0x00, -0.5f, 0}, {0x00, -0.0f, 0}, {0x00, 3.99f, 3}, {0x00, 7.5f, 3}, {0x00, kNaN, 3},
    {0x00, kInf, 3}, {0x08, 1.0f, 3}, {0x08, -0.2f, 0}, {0x08, kNaN, 3},
    // clamp_edge
    {0x02, 3.75f, 3}, {0x02, 4.0f, 3}, {0x02, 4.5f, 3}, {0x02, -2.0f, 0}, {0x02, kNaN, 3},
    {0x02, kInf, 3}, {0x02, -kInf, 0}, {0x0A, 1.0f, 3}, {0x0A, 1.5f, 3}, {0x0A, kInf, 3},
    {0x0A, kNaN, 3}, {0x0A, -3.0f, 0}, {0x0A, -kInf, 0}, {0x0A, 0.999f, 3},
    // clamp (border colour)
    {0x01, -0.0f, 0}, {0x01, -0.25f, -1}, {0x01, 3.999f, 3}, {0x01, 4.0f, -1}, {0x01, kNaN, -1},
    {0x01, kInf, -1}, {0x01, -kInf, -1}, {0x01, 3.0e9f, -1}, {0x09, 1.0f, -1}, {0x09, 0.999f, 3},
    {0x09, -0.0f, 0}, {0x09, -0.01f, -1},
    // clamp_repeat
    {0x0B, 1.0f, 0}, {0x0B, 2.0f, 0}, {0x0B, 3.0f, 0}, {0x0B, -0.25f, 3}, {0x0B, -1.0e-10f, 0},
    {0x0B, 0.999f, 3}, {0x0B, -3.0e9f, 0}, {0x0B, 3.0e9f, 0}, {0x0B, 4294967296.0f, 0},
    // clamp_mirrored_repeat
    {0x0C, 1.0f, 3}, {0x0C, -1.0f, 3}, {0x0C, 3.0f, 3}, {0x0C, 1.5f, 2}, {0x0C, -0.3f, 1},
    {0x0C, 2.0f, 0}, {0x0C, 5.0e9f, 0}, {0x0C, 8388609.0f, 3},
    // Repeat and mirror fold NaN and the infinities like 0: index 0.
    {0x0B, kNaN, 0}, {0x0B, kInf, 0}, {0x0B, -kInf, 0},
    {0x0C, kNaN, 0}, {0x0C, kInf, 0}, {0x0C, -kInf, 0},
};
// clang-format on

TEST_P(Read2D, NearestEdgeCases) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(square4());
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  for (const NearestCase& c : kNearestCases) {
    const float centre = is_normalized(c.sampler) ? 2.5f / 4 : 2.5f;
    for (int axis = 0; axis < 2; ++axis) {
      float coord[4] = {centre, centre, kNaN, -kInf};
      coord[axis] = c.s;
      const int x = axis == 0 ? c.index : 2, y = axis == 1 ? c.index : 2;
      for (Result r : results_of(c.sampler)) {
        const Lanes4 want = c.index < 0           ? ref::border_colour()
                            : r == Result::kFloat ? texel_float(image, x, y)
                                                  : ref::texel_to_int(image.texel(x, y));
        const Lanes4 got = read(v, c.sampler, r, d, coord);
        EXPECT_TRUE(ref::same_bits(got, want))
            << describe_xy_call(c.sampler, r, coord) << ": got "
            << ref::to_string(got, r == Result::kFloat) << " want "
            << ref::to_string(want, r == Result::kFloat);
      }
    }
  }
}

// An image of height 1 read at y = 0 gives row 0 under every nearest sampler, and the
// pad byte never shows.
TEST_P(Read2D, NearestSingleRowAndPad) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({3, 1, 1});
  image.set_texel(1, 0, 0, Texel{0x00, 10, 20, 30});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  for (SamplerBits s : kNearestSamplers) {
    const float coord[4] = {is_normalized(s) ? 1.5f / 3 : 1.5f, 0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(ref::same_bits(read(v, s, Result::kInt, d, coord), Lanes4{{10, 20, 30, 255}}))
        << describe_xy_call(s, Result::kInt, coord);
    EXPECT_TRUE(ref::same_bits(read(v, s, Result::kUint, d, coord), Lanes4{{10, 20, 30, 255}}));
    EXPECT_TRUE(ref::same_bits(read(v, s, Result::kFloat, d, coord),
                               Lanes4{{bits(10 * (1.0f / 255)), bits(20 * (1.0f / 255)),
                                       bits(30 * (1.0f / 255)), bits(1.0f)}}));
  }
}

// ---------------------------------------------------------------------------------
// Bilinear.

struct XY {
  float x, y;
};

Lanes4 read_linear(const Variant& v, SamplerBits s, const ImageDescriptor& d, float x, float y) {
  const float coord[4] = {x, y, kNaN, kNaN};
  return read(v, s, Result::kFloat, d, coord);
}

// A texel centre reads exactly that texel's scaled value, in every address mode.
TEST_P(Read2D, LinearTexelCentres) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(square4());
  image.fill_random(3);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  for (SamplerBits s : kLinearSamplers)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const float scale = is_normalized(s) ? 0.25f : 1.0f;
        U8T_EXPECT_BITS(read_linear(v, s, d, (x + 0.5f) * scale, (y + 0.5f) * scale),
                        texel_float(image, x, y),
                        "sampler " << int(s) << " texel " << x << "," << y);
      }
}

TEST_P(Read2D, LinearClampToEdge) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(square4());
  image.fill_random(4);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const Lanes4 first = texel_float(image, 0, 0), last = texel_float(image, 3, 3);
  for (SamplerBits s : {SamplerBits{0x12}, SamplerBits{0x1A}}) {
    const float one = is_normalized(s) ? 1.0f : 4.0f;
    U8T_EXPECT_BITS(read_linear(v, s, d, 0.0f, 0.0f), first, "origin");
    U8T_EXPECT_BITS(read_linear(v, s, d, -kInf, -3.0f), first, "-inf");
    for (float far : {one, one * 1.25f, 1.0e30f, kInf, kNaN})
      U8T_EXPECT_BITS(read_linear(v, s, d, far, far), last, "far corner " << far);
  }
  // NaN acts as +inf.
  U8T_EXPECT_BITS(read_linear(v, 0x12, d, kNaN, 1.7f), read_linear(v, 0x12, d, kInf, 1.7f),
                  "NaN x");
}

TEST_P(Read2D, LinearBorderFadesAndSpecialValues) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(square4());
  image.fill_random(5);
  const ImageDescriptor d = describe(image, ImageKind::k2D);

  // x = 0.25: the left tap is outside, wx = 0.75: 0 + 0.75 * (T - 0), alpha included.
  Lanes4 want;
  const Lanes4 t = texel_float(image, 0, 2);
  for (int k = 0; k < 4; ++k) want.bits[k] = bits(0.75f * as_float(t.bits[k]));
  U8T_EXPECT_BITS(read_linear(v, 0x11, d, 0.25f, 2.5f), want, "fade in");
  for (const XY c : {XY{-0.5f, 2.5f}, XY{4.5f, 2.5f}, XY{2.5f, -0.5f}, XY{1.0f, 4.5f},
                     XY{-3.0e9f, 2.5f}, XY{2.5f, 3.0e9f}})
    U8T_EXPECT_BITS(read_linear(v, 0x11, d, c.x, c.y), ref::border_colour(),
                    "outside " << c.x << ", " << c.y);
  U8T_EXPECT_BITS(read_linear(v, 0x19, d, 1.125f, 0.5f), ref::border_colour(), "normalized");

  // NaN: a blend with a NaN weight poisons every channel; no blend, no NaN.
  EXPECT_TRUE(all_nan(read_linear(v, 0x11, d, kNaN, 2.5f)));
  EXPECT_TRUE(all_nan(read_linear(v, 0x11, d, 1.5f, kNaN)));
  EXPECT_TRUE(all_nan(read_linear(v, 0x19, d, kNaN, 0.5f)));
  U8T_EXPECT_BITS(read_linear(v, 0x11, d, kNaN, -5.0f), ref::border_colour(), "NaN x, y above");

  // Infinities: the rounding instruction keeps them (equal taps, no blend); the SSE3
  // floor does not (unequal taps, infinite weight).
  for (const XY c : {XY{kInf, 2.5f}, XY{-kInf, 1.5f}, XY{1.5f, kInf}, XY{2.0f, -kInf}}) {
    const Lanes4 got = read_linear(v, 0x11, d, c.x, c.y);
    if (v.isa == Isa::kSSE3)
      EXPECT_TRUE(all_nan(got)) << c.x << ", " << c.y << ": " << ref::to_string(got, true);
    else
      U8T_EXPECT_BITS(got, ref::border_colour(), "infinite " << c.x << ", " << c.y);
  }
  U8T_EXPECT_BITS(read_linear(v, 0x11, d, kInf, -7.0f), ref::border_colour(), "inf x, y above");
}

// The raw blend (in-range path) and the scaled blend (wrap path) differ in the last
// bit: channel values 255 and 0 at weight 0.25 give 0.75 + 2^-24 and 0.75.
TEST_P(Read2D, LinearBlendForms) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({2, 1, 1});
  image.set_texel(0, 0, 0, Texel{0x00, 255, 0, 128});
  image.set_texel(1, 0, 0, Texel{0x11, 0, 255, 64});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  EXPECT_EQ(read_linear(v, 0x1B, d, 0.375f, 0.5f).bits[0], 0x3F400001u);  // taps 0, 1
  EXPECT_EQ(read_linear(v, 0x1B, d, 0.125f, 0.5f).bits[0], 0x3F400000u);  // taps 1, 0
}

TEST_P(Read2D, LinearRepeatAndMirror) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(square4());
  image.fill_random(6);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const float row2 = 2.5f / 4;

  // Repeat: 0, 1 and a tiny negative s sample halfway between the last and the first
  // texel (scaled blend of the wrap path).
  Lanes4 halfway;
  const Lanes4 a = texel_float(image, 3, 2), b = texel_float(image, 0, 2);
  for (int k = 0; k < 4; ++k) {
    const float fa = as_float(a.bits[k]), fb = as_float(b.bits[k]);
    halfway.bits[k] = bits(fa + 0.5f * (fb - fa));
  }
  for (float s : {0.0f, 1.0f, -1.0e-10f, 7.0f, -3.0e9f})
    U8T_EXPECT_BITS(read_linear(v, 0x1B, d, s, row2), halfway, "repeat " << s);

  // Mirror: symmetric; odd whole numbers give the last texel, even ones the first.
  for (float s : {0.3f, 0.7f, 1.2f, 2.6f, 13.1f})
    U8T_EXPECT_BITS(read_linear(v, 0x1C, d, -s, row2), read_linear(v, 0x1C, d, s, row2),
                    "mirror " << s);
  for (float s : {1.0f, 3.0f, -1.0f})
    U8T_EXPECT_BITS(read_linear(v, 0x1C, d, s, row2), texel_float(image, 3, 2), "odd " << s);
  for (float s : {0.0f, 2.0f, -4.0f})
    U8T_EXPECT_BITS(read_linear(v, 0x1C, d, s, row2), texel_float(image, 0, 2), "even " << s);
  U8T_EXPECT_BITS(read_linear(v, 0x1C, d, 0.5f, row2), read_linear(v, 0x1C, d, 1.5f, row2),
                  "0.5 and 1.5");

  // Repeat and mirror fold NaN and the infinities like 0, on either axis.
  for (SamplerBits s : {SamplerBits{0x1B}, SamplerBits{0x1C}})
    for (float wild : {kNaN, kInf, -kInf}) {
      U8T_EXPECT_BITS(read_linear(v, s, d, wild, row2), read_linear(v, s, d, 0.0f, row2),
                      "x = " << wild);
      U8T_EXPECT_BITS(read_linear(v, s, d, 0.3f, wild), read_linear(v, s, d, 0.3f, 0.0f),
                      "y = " << wild);
    }
}

// clamp_none outside [0.5, S - 0.5]: the taps are clamped to the image, so the edge
// texel is read alone; a coordinate with no integer index (NaN, infinite, beyond 2^31)
// reads texel 0 of its axis.
TEST_P(Read2D, LinearClampNoneStaysInside) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(square4());
  image.fill_random(7);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  U8T_EXPECT_BITS(read_linear(v, 0x10, d, -7.0f, 1.5f), texel_float(image, 0, 1), "left");
  U8T_EXPECT_BITS(read_linear(v, 0x10, d, 9.0f, 3.75f), texel_float(image, 3, 3), "right");
  U8T_EXPECT_BITS(read_linear(v, 0x18, d, 2.0f, 0.375f), texel_float(image, 3, 1), "normalized");
  for (float wild : {kNaN, kInf, -kInf, 3.0e9f})
    U8T_EXPECT_BITS(read_linear(v, 0x10, d, wild, 2.5f), texel_float(image, 0, 2), "x = " << wild);
}

// ---------------------------------------------------------------------------------
// The model on random and wild coordinates, on guarded images touching either end;
// the variants agree with each other.

// The 2D tests draw from every wild value but those of kNotWild2D (the other
// float-coordinate tests take them all).
const float kNotWild2D[] = {-8589934592.0f};  // -2^33
const std::vector<float> kWild2D = wild_values_except(kNotWild2D);

// Padded rows where the pitch is given; the last two with odd pitches, so that rows
// start at every byte alignment (and, their byte extents odd, so does the first row of
// an image guarded at its end).
const ImageShape kShapes[] = {{1, 1, 1}, {4, 4, 1, 4 * 4 + 8, 0}, {5, 3, 1, 4 * 5 + 12, 0},
                              {7, 2, 1}, {2, 6, 1, 4 * 2 + 4, 0}, {1, 5, 1}, {6, 1, 1},
                              {1, 4, 1, 7, 0}, {5, 4, 1, 4 * 5 + 1, 0}};

// Checks one coordinate with every entry against the model and across the variants.
void check_all_entries(const ImageDescriptor& d, const GuardedImage& image, const float coord[4]) {
  // Identical bits across variants, but for an infinite texel-space coordinate (a
  // normalized one may overflow) under the border colour in the bilinear reads, where
  // SSE3's floor differs.
  check_entries_at(
      d, coord, 2, [&](const Variant& v, SamplerBits s, Result r) { return read(v, s, r, d, coord); },
      [&](const Variant& v, SamplerBits s, Result r) { return model(v, s, r, d, image, coord); },
      [](const Variant&, SamplerBits, Result, const Lanes4&) {},
      [&](SamplerBits s, Result r) { return describe_xy_call(s, r, coord); });
}

TEST(Read2DModel, RandomCoordinates) {
  std::mt19937 rng(20240611);
  for (const ImageShape& shape : kShapes)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image(shape, guard);
      image.fill_random(rng());
      const ImageDescriptor d = describe(image, ImageKind::k2D);
      for (int i = 0; i < 400; ++i) {
        const bool normalized = rng() % 2;
        // Lanes 2 and 3 carry garbage, NaN included.
        const float coord[4] = {random_lane(rng, d.size[0], normalized, kWild2D),
                                random_lane(rng, d.size[1], normalized, kWild2D),
                                kGarbage[rng() % std::size(kGarbage)],
                                random_lane(rng, 3.0f, false, kWild2D)};
        check_all_entries(d, image, coord);
        if (HasFatalFailure()) return;
      }
    }
}

// Texels at odd addresses, read as the bytes they are: a column of four texels 7 bytes
// apart, guarded at its end (the byte extent odd, so every other row is odd, row 0
// included), at its start (rows 1 and 3 odd) and one byte after its start (rows 0 and 2
// odd), read at each texel's centre by every entry.
TEST(Read2DModel, TexelsAtOddAddresses) {
  for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart, GuardAt::kOddStart}) {
    GuardedImage image({1, 4, 1, 7, 0}, guard);
    image.fill_random(19);
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    for (const Variant& v : variants()) {
      if (!v.supported()) continue;
      for (int y = 0; y < 4; ++y)
        for (const SamplerBits* list : {kNearestSamplers, kLinearSamplers})
          for (int j = 0; j < 8; ++j) {
            const SamplerBits s = list[j];
            // x = 0.5: the centre of the one column, normalized or not.
            const float row_centre = is_normalized(s) ? (y + 0.5f) / 4 : y + 0.5f;
            const float coord[4] = {0.5f, row_centre, 0.0f, 0.0f};
            for (Result r : results_of(s)) {
              const Lanes4 want = r == Result::kFloat ? texel_float(image, 0, y)
                                                      : ref::texel_to_int(image.texel(0, y));
              const Lanes4 got = read(v, s, r, d, coord);
              EXPECT_TRUE(ref::same_bits(got, want))
                  << v.name << " " << describe_xy_call(s, r, coord) << " row at data + "
                  << 7 * y << " (data " << static_cast<const void*>(image.data()) << "): got "
                  << ref::to_string(got, r == Result::kFloat) << " want "
                  << ref::to_string(want, r == Result::kFloat);
            }
          }
    }
  }
}

// Every pair of wild values on the two axes.
TEST(Read2DModel, WildCoordinatesStayInside) {
  for (const ImageShape& shape : {kShapes[0], kShapes[2]})
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image(shape, guard);
      image.fill_random(11);
      const ImageDescriptor d = describe(image, ImageKind::k2D);
      for (float x : kWild2D)
        for (float y : kWild2D) {
          const float coord[4] = {x, y, 0.0f, 0.0f};
          check_all_entries(d, image, coord);
          if (HasFatalFailure()) return;
        }
    }
}

// An extent whose u = S - 0.5 rounds up to S (even S from 2^23 on) still reads the
// last texel; the taps never leave the image, also with two rows (y = 1.0 blends rows 0
// and 1), where the first x tap before its clamp is one past the last texel.
TEST(Read2DModel, HugeExtentStaysInside) {
  const int width = (1 << 23) + 2;
  GuardedImage image({width, 2, 1}, GuardAt::kEnd);
  image.set_texel(width - 1, 0, 0, Texel{0, 1, 2, 3});
  image.set_texel(0, 0, 0, Texel{0, 4, 5, 6});
  image.set_texel(width - 1, 1, 0, Texel{0, 7, 8, 9});
  image.set_texel(width - 2, 1, 0, Texel{0, 10, 11, 12});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const float s = static_cast<float>(width);
  const float cases[][2] = {{s, 0.5f},       {s - 0.5f, 0.5f}, {1.0f, 0.5f},    {3.0f, 0.5f},
                            {-1.0e-10f, 0.5f}, {kInf, 0.5f},   {s, 1.0f},       {s - 0.5f, 1.0f},
                            {s - 2.0f, 1.0f}, {3.0f, 1.0f},    {kInf, 1.0f}};
  for (const auto& c : cases) {
    const float unnormalized[4] = {c[0], c[1], 0.0f, 0.0f};
    const float normalized[4] = {c[0] <= 3.0f ? c[0] : 1.0f, c[1], 0.0f, 0.0f};
    for (const Variant& v : variants()) {
      if (!v.supported()) continue;
      for (SamplerBits sampler : kLinearSamplers) {
        const float* coord = is_normalized(sampler) ? normalized : unnormalized;
        const Lanes4 got = read(v, sampler, Result::kFloat, d, coord);
        const Lanes4 want = model(v, sampler, Result::kFloat, d, image, coord);
        EXPECT_TRUE(ref::same_bits(got, want))
            << v.name << " " << describe_xy_call(sampler, Result::kFloat, coord);
      }
    }
  }
  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    U8T_EXPECT_BITS(read_linear(v, 0x12, d, s, 0.5f), texel_float(image, width - 1, 0), v.name);
    U8T_EXPECT_BITS(read_linear(v, 0x1C, d, 1.0f, 0.25f), texel_float(image, width - 1, 0), v.name);
  }
}

// The pixel-interleaved unit's copy of the unnormalized clamp-to-edge read is in no
// table; it returns what the transposed entry returns.
TEST_P(Read2D, InterleavedClampToEdgeCopy) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const std::string name =
      std::string("__read_2d_ff_unnormalized_linear_clamp_edge_unorm8_1rgb_") + v.name;
  const void* copy = LibrarySymbols::get().address_of(name);
  ASSERT_NE(copy, nullptr) << name << " is missing";
  const unorm8_1rgb::EntryPtr transposed = v.transposed[slots::kRead2D_ff + 0x12];
  ASSERT_NE(reinterpret_cast<const void*>(transposed), copy);
  GuardedImage image({5, 3, 1, 4 * 5 + 12, 0});
  image.fill_random(13);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  std::mt19937 rng(17);
  for (int i = 0; i < 2000; ++i) {
    const float coord[4] = {random_lane(rng, 5.0f, false, kWild2D),
                            random_lane(rng, 3.0f, false, kWild2D), kNaN, 1.0f};
    const Lanes4 want = v.call->read_ff(transposed, &d, coord);
    const Lanes4 got = v.call->read_ff(
        reinterpret_cast<unorm8_1rgb::EntryPtr>(const_cast<void*>(copy)), &d, coord);
    ASSERT_TRUE(ref::same_bits(got, want)) << describe_xy_call(0x12, Result::kFloat, coord);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, Read2D, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace u8t
