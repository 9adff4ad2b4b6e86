// 3D reads with float coordinates, nearest and trilinear, through the table slots of
// every variant: spelled-out cases, the reference model on random and wild coordinates
// on guarded images (any read outside the image faults), and the agreement of the
// variants.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/float_reads.h"
#include "support/image.h"
#include "support/records.h"
#include "support/reference.h"
#include "support/reference_volume.h"
#include "support/variants.h"

namespace u8t {
namespace {

using unorm8_1rgb::ImageDescriptor;
using unorm8_1rgb::SamplerBits;
namespace slots = unorm8_1rgb::slots;

// Float results from block 1280, int and uint results from blocks 3588 and 5126.
Lanes4 read_3d(const Variant& v, SamplerBits s, Result r, const ImageDescriptor& d,
               const float coord[4]) {
  return read_entry(v, k3DBlocks, s, r, d, coord);
}

Lanes4 model_3d(const Variant& v, SamplerBits s, Result r, const ImageDescriptor& d,
                const GuardedImage& image, const float coord[4]) {
  return is_linear(s) ? ref::read_3d_linear(d, image, s, coord, v.isa)
                      : ref::read_3d_nearest(d, image, s, r == Result::kFloat, coord, v.isa);
}

const float* unorm_scale() { return standard_constants().read.unormScale; }
Lanes4 texel_float(const GuardedImage& image, int x, int y, int z) {
  return ref::texel_to_float(image.texel(x, y, z), unorm_scale());
}
Lanes4 expected(const GuardedImage& image, Result r, int x, int y, int z) {
  return r == Result::kFloat ? texel_float(image, x, y, z) : ref::texel_to_int(image.texel(x, y, z));
}

Lanes4 read_linear(const Variant& v, SamplerBits s, const ImageDescriptor& d, float x, float y,
                   float z) {
  const float coord[4] = {x, y, z, kNaN};
  return read_3d(v, s, Result::kFloat, d, coord);
}

class Read3D : public ::testing::TestWithParam<Variant> {};

// ---------------------------------------------------------------------------------
// Nearest, on a 4 x 2 x 3 image with rowPitch 16 and padded slices (slicePitch 64), so
// that texel (1, 1, 2) lies 148 bytes after the origin.

struct NearestCase {
  SamplerBits sampler;
  float x, y, z;
  int ix, iy, iz;  // ix < 0: the border colour
};

constexpr float kX2 = 2.5f / 4, kY1 = 1.5f / 2;  // normalized centres of column 2, row 1

// clang-format off
const NearestCase kNearestCases[] = {
    // The far corner, normalized, in every mode.
    {0x08, 1.0f, 1.0f, 1.0f, 3, 1, 2}, {0x0A, 1.0f, 1.0f, 1.0f, 3, 1, 2},
    {0x09, 1.0f, 1.0f, 1.0f, -1, 0, 0}, {0x0B, 1.0f, 1.0f, 1.0f, 0, 0, 0},
    {0x0C, 1.0f, 1.0f, 1.0f, 3, 1, 2},
    // clamp_none bounds z from above only.
    {0x00, 1.5f, 1.5f, 2.5f, 1, 1, 2}, {0x00, 1.5f, 0.5f, -0.5f, 1, 0, 0},
    {0x00, 1.5f, 0.5f, 7.5f, 1, 0, 2}, {0x00, 1.5f, 0.5f, kNaN, 1, 0, 2},
    {0x08, kX2, kY1, kInf, 2, 1, 2},
    // clamp: any axis outside gives the border colour; -0.0 is inside.
    {0x01, 3.999f, 1.5f, 2.999f, 3, 1, 2}, {0x01, 0.0f, 0.0f, 3.0f, -1, 0, 0},
    {0x01, 0.0f, 0.0f, -0.0f, 0, 0, 0}, {0x01, 1.5f, 0.5f, kNaN, -1, 0, 0},
    {0x01, 1.5f, 0.5f, -0.25f, -1, 0, 0}, {0x01, 1.5f, 2.0f, 0.5f, -1, 0, 0},
    {0x01, -kInf, 0.5f, 0.5f, -1, 0, 0}, {0x09, kX2, kY1, -0.01f, -1, 0, 0},
    {0x09, kX2, kNaN, 0.5f, -1, 0, 0},
    // clamp_edge: every input inside.
    {0x0A, kNaN, -5.0f, 7.0f, 3, 0, 2}, {0x02, -kInf, kInf, kNaN, 0, 1, 2},
    {0x02, 3.75f, 1.0f, 3.0f, 3, 1, 2},
    // clamp_repeat on z (S = 3).
    {0x0B, kX2, kY1, -0.1f, 2, 1, 2}, {0x0B, kX2, kY1, -1.0e-9f, 2, 1, 0},
    {0x0B, kX2, kY1, 3.0e9f, 2, 1, 0}, {0x0B, kX2, kY1, 0.5f, 2, 1, 1},
    // clamp_mirrored_repeat on z.
    {0x0C, kX2, kY1, 1.0f, 2, 1, 2}, {0x0C, kX2, kY1, 3.0f, 2, 1, 2},
    {0x0C, kX2, kY1, 2.0f, 2, 1, 0}, {0x0C, kX2, kY1, -0.25f, 2, 1, 0},
    {0x0C, kX2, kY1, 2.5f, 2, 1, 1}, {0x0C, kX2, kY1, 4294967296.0f, 2, 1, 0},
    // Repeat and mirror fold NaN and the infinities like 0.
    {0x0B, kNaN, kInf, -kInf, 0, 0, 0}, {0x0C, kNaN, kInf, -kInf, 0, 0, 0},
};
// clang-format on

TEST_P(Read3D, NearestEdgeCases) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({4, 2, 3, 16, 64});
  const ImageDescriptor d = describe(image, ImageKind::k3D);
  for (const NearestCase& c : kNearestCases)
    for (float w : {kNaN, kInf, -kInf, 1.0e30f}) {  // lane 3 never matters
      const float coord[4] = {c.x, c.y, c.z, w};
      for (Result r : results_of(c.sampler)) {
        const Lanes4 want = c.ix < 0 ? ref::border_colour() : expected(image, r, c.ix, c.iy, c.iz);
        const Lanes4 got = read_3d(v, c.sampler, r, d, coord);
        EXPECT_TRUE(ref::same_bits(got, want))
            << describe_call(c.sampler, r, coord) << ": got "
            << ref::to_string(got, r == Result::kFloat) << " want "
            << ref::to_string(want, r == Result::kFloat);
      }
    }
}

// The pad byte never shows; the three result types convert alike.
TEST_P(Read3D, NearestConversion) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({2, 2, 2});
  image.set_texel(1, 0, 1, Texel{0x00, 10, 20, 30});
  const ImageDescriptor d = describe(image, ImageKind::k3D);
  const float coord[4] = {1.5f, 0.5f, 1.5f, 0.0f};
  const float k = 1.0f / 255;
  EXPECT_TRUE(ref::same_bits(read_3d(v, 0x00, Result::kFloat, d, coord),
                             float_lanes(10 * k, 20 * k, 30 * k, 1.0f)));
  EXPECT_TRUE(ref::same_bits(read_3d(v, 0x00, Result::kInt, d, coord), Lanes4{{10, 20, 30, 255}}));
  EXPECT_TRUE(ref::same_bits(read_3d(v, 0x00, Result::kUint, d, coord), Lanes4{{10, 20, 30, 255}}));
}

// ---------------------------------------------------------------------------------
// Trilinear.

// A texel centre reads exactly that texel's scaled value, in every address mode.
TEST_P(Read3D, LinearTexelCentres) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({4, 2, 4, 4 * 4 + 4, 4 * 5 * 2 + 12});
  image.fill_random(21);
  const ImageDescriptor d = describe(image, ImageKind::k3D);
  for (SamplerBits s : kLinearSamplers)
    for (int z = 0; z < 4; ++z)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
          const bool n = is_normalized(s);
          U8T_EXPECT_BITS(read_linear(v, s, d, n ? (x + 0.5f) / 4 : x + 0.5f,
                                      n ? (y + 0.5f) / 2 : y + 0.5f, n ? (z + 0.5f) / 4 : z + 0.5f),
                          texel_float(image, x, y, z),
                          "sampler " << int(s) << " texel " << x << "," << y << "," << z);
        }
}

// The x step's blend form follows the sample's path: raw on the in-range path, scaled
// on the border path even for a row whose x taps are both inside.
TEST_P(Read3D, LinearBlendFormByPath) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({2, 1, 1});
  image.set_texel(0, 0, 0, Texel{0x00, 255, 0, 0});
  image.set_texel(1, 0, 0, Texel{0x00, 0, 0, 0});
  const ImageDescriptor d = describe(image, ImageKind::k3D);
  Lanes4 got = read_linear(v, 0x11, d, 0.75f, 0.5f, 0.5f);  // in-range path
  EXPECT_EQ(got.bits[0], 0x3F400001u);
  EXPECT_EQ(got.bits[3], bits(1.0f));
  got = read_linear(v, 0x11, d, 0.75f, 0.5f, 0.75f);  // second z tap outside: border path
  EXPECT_EQ(got.bits[0], bits(0.5625f));
  EXPECT_EQ(got.bits[3], bits(0.75f));
  got = read_linear(v, 0x12, d, 0.75f, 0.5f, 0.75f);  // z taps clamped to slice 0
  EXPECT_EQ(got.bits[0], 0x3F400001u);
  EXPECT_EQ(got.bits[3], bits(1.0f));
}

// The border colour on a 1 x 1 x 2 image: fading in along z, fully outside, NaN and
// the infinities.
TEST_P(Read3D, LinearBorder) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
    GuardedImage image({1, 1, 2}, guard);
    image.set_texel(0, 0, 0, Texel{0x00, 100, 50, 200});
    image.set_texel(0, 0, 1, Texel{0x00, 255, 0, 0});
    const ImageDescriptor d = describe(image, ImageKind::k3D);
    const Lanes4 t0 = texel_float(image, 0, 0, 0);
    Lanes4 quarter;
    for (int k = 0; k < 4; ++k) quarter.bits[k] = bits(0.25f * as_float(t0.bits[k]));
    U8T_EXPECT_BITS(read_linear(v, 0x11, d, 0.5f, 0.5f, -0.25f), quarter, "z = -0.25");
    U8T_EXPECT_BITS(read_linear(v, 0x11, d, 0.5f, 0.5f, 2.25f), float_lanes(0.25f, 0, 0, 0.25f),
                    "z = 2.25");
    for (float z : {-0.5f, 2.5f, -3.0e9f, 3.0e9f})
      U8T_EXPECT_BITS(read_linear(v, 0x11, d, 0.5f, 0.5f, z), ref::border_colour(), "z = " << z);
    EXPECT_TRUE(all_nan(read_linear(v, 0x11, d, 0.5f, 0.5f, kNaN)));
    EXPECT_TRUE(all_nan(read_linear(v, 0x19, d, 0.5f, kNaN, 0.25f)));
    // Both y taps outside: no x blend, so the NaN weight never shows.
    U8T_EXPECT_BITS(read_linear(v, 0x11, d, kNaN, 3.0f, 0.5f), ref::border_colour(), "NaN x");
    for (float z : {kInf, -kInf}) {
      const Lanes4 got = read_linear(v, 0x11, d, 0.5f, 0.5f, z);
      if (v.isa == Isa::kSSE3)
        EXPECT_TRUE(all_nan(got)) << z << ": " << ref::to_string(got, true);
      else
        U8T_EXPECT_BITS(got, ref::border_colour(), "z = " << z);
    }
  }
}

TEST_P(Read3D, LinearClampToEdgeCorners) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({4, 3, 2, 4 * 4 + 8, 0});
  image.fill_random(22);
  const ImageDescriptor d = describe(image, ImageKind::k3D);
  const Lanes4 first = texel_float(image, 0, 0, 0), last = texel_float(image, 3, 2, 1);
  U8T_EXPECT_BITS(read_linear(v, 0x12, d, 0.0f, 0.0f, 0.0f), first, "origin");
  U8T_EXPECT_BITS(read_linear(v, 0x1A, d, 0.0f, -kInf, -2.0f), first, "normalized origin");
  for (float far : {1.0f, 1.5f, 1.0e30f, kInf, kNaN}) {
    U8T_EXPECT_BITS(read_linear(v, 0x1A, d, far, far, far), last, "normalized " << far);
    U8T_EXPECT_BITS(read_linear(v, 0x12, d, 4.0f * far, 3.0f * far, 2.0f * far), last,
                    "unnormalized " << far);
  }
}

TEST_P(Read3D, LinearRepeatAndMirror) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({2, 2, 4, 4 * 2 + 4, 4 * 3 * 2 + 8});
  image.fill_random(23);
  const ImageDescriptor d = describe(image, ImageKind::k3D);
  // Repeat on z: 0, 1 and a tiny negative s sample halfway between the last and the
  // first slice (taps 3 and 0, the second slice read 3 slices back).
  Lanes4 halfway;
  const Lanes4 a = texel_float(image, 1, 0, 3), b = texel_float(image, 1, 0, 0);
  for (int k = 0; k < 4; ++k) {
    const float fa = as_float(a.bits[k]), fb = as_float(b.bits[k]);
    halfway.bits[k] = bits(fa + 0.5f * (fb - fa));
  }
  for (float s : {0.0f, 1.0f, -1.0e-10f, 5.0f})
    U8T_EXPECT_BITS(read_linear(v, 0x1B, d, 0.75f, 0.25f, s), halfway, "repeat z = " << s);
  // Mirror: s and -s agree on each axis.
  std::mt19937 rng(24);
  std::uniform_real_distribution<float> any(-5.0f, 5.0f);
  for (int i = 0; i < 200; ++i) {
    const float c[3] = {any(rng), any(rng), any(rng)};
    const int axis = i % 3;
    float m[3] = {c[0], c[1], c[2]};
    m[axis] = -m[axis];
    U8T_EXPECT_BITS(read_linear(v, 0x1C, d, c[0], c[1], c[2]),
                    read_linear(v, 0x1C, d, m[0], m[1], m[2]),
                    "mirror " << c[0] << ", " << c[1] << ", " << c[2]);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, Read3D, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// The model on random and wild coordinates, on guarded images touching either end;
// the variants agree with each other.

void check_all_entries(const ImageDescriptor& d, const GuardedImage& image, const float coord[4]) {
  // Identical bits across variants, but for an infinite texel-space coordinate under the
  // border colour in the trilinear reads, where SSE3's floor differs.
  check_entries_at(
      d, coord, 3,
      [&](const Variant& v, SamplerBits s, Result r) { return read_3d(v, s, r, d, coord); },
      [&](const Variant& v, SamplerBits s, Result r) { return model_3d(v, s, r, d, image, coord); },
      [](const Variant&, SamplerBits, Result, const Lanes4&) {},
      [&](SamplerBits s, Result r) { return describe_call(s, r, coord); });
}

// Padded rows and slices where the pitches are given; the last two with odd row and
// slice pitches, so that rows start at every byte alignment (the first row too in an
// image guarded at its end: their byte extents are odd).
const ImageShape kShapes[] = {{1, 1, 1},
                              {4, 4, 4, 4 * 4 + 8, 4 * 24 + 20},
                              {5, 3, 2},
                              {3, 2, 5, 4 * 3 + 4, 0},
                              {1, 1, 6},
                              {6, 1, 1},
                              {2, 5, 3, 0, 4 * 2 * 5 + 4},
                              {1, 4, 3, 7, 7 * 4 + 1},
                              {3, 2, 3, 4 * 3 + 1, (4 * 3 + 1) * 2 + 1}};

TEST(Read3DModel, RandomCoordinates) {
  std::mt19937 rng(20240612);
  for (const ImageShape& shape : kShapes)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image(shape, guard);
      image.fill_random(rng());
      const ImageDescriptor d = describe(image, ImageKind::k3D);
      for (int i = 0; i < 300; ++i) {
        const bool normalized = rng() % 2;
        const float coord[4] = {random_lane(rng, d.size[0], normalized),
                                random_lane(rng, d.size[1], normalized),
                                random_lane(rng, d.size[2], normalized),
                                kGarbage[rng() % std::size(kGarbage)]};
        check_all_entries(d, image, coord);
        if (HasFatalFailure()) return;
      }
    }
}

// Every wild value on each axis, the others random.
TEST(Read3DModel, WildCoordinatesStayInside) {
  std::mt19937 rng(25);
  for (const ImageShape& shape : {kShapes[0], kShapes[1], kShapes[4]})
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image(shape, guard);
      image.fill_random(rng());
      const ImageDescriptor d = describe(image, ImageKind::k3D);
      for (int axis = 0; axis < 3; ++axis)
        for (float wild : kWild)
          for (int i = 0; i < 8; ++i) {
            const bool normalized = rng() % 2;
            float coord[4] = {random_lane(rng, d.size[0], normalized),
                              random_lane(rng, d.size[1], normalized),
                              random_lane(rng, d.size[2], normalized), 0.0f};
            coord[axis] = wild;
            if (i == 0) coord[(axis + 1) % 3] = kWild[rng() % kWildCount];
            check_all_entries(d, image, coord);
            if (HasFatalFailure()) return;
          }
    }
}

}  // namespace
}  // namespace u8t
