// 2D-array reads with float coordinates through the table slots of every variant: the
// layer rule shared by every array read (2D-array and 1D-array blocks alike), the
// equality with the 2D read of the selected layer, and the reference model on random
// and wild coordinates on guarded arrays with padded layers.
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

class ReadArray : public ::testing::TestWithParam<Variant> {};

// ---------------------------------------------------------------------------------
// The layer rule, L = 3: lane 2 rounded to nearest even, then clamped; never scaled
// (normalized samplers included), wrapped or tested against the border.

struct LayerCase {
  float z;
  int layer;
};
// clang-format off
const LayerCase kLayerCases[] = {
    {-kInf, 0}, {-5.0f, 0}, {-3.0f, 0}, {-1.0f, 0}, {-0.6f, 0}, {-0.5f, 0}, {-0.4f, 0},
    {-0.3f, 0}, {-0.0f, 0}, {0.0f, 0}, {1.0e-45f, 0}, {0.4f, 0}, {0.5f, 0}, {0.5000001f, 1},
    {1.0f, 1}, {1.4999999f, 1}, {1.5f, 2}, {2.0f, 2}, {2.5f, 2}, {2.6f, 2}, {3.0f, 2},
    {7.0f, 2}, {8388609.0f, 2}, {2147483648.0f, 2}, {3.0e9f, 2}, {1.0e10f, 2}, {kInf, 2},
    {kNaN, 2}, {-2147483648.0f, 0}, {-3.0e9f, 0}, {-8388609.0f, 0},
};
// clang-format on

// Every entry of the 2D-array blocks and of the 1D-array block, at a texel centre of
// the layer, reads that layer; texels encode their coordinates (B = layer).
TEST_P(ReadArray, LayerRuleInEveryArrayEntry) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const float* scale = standard_constants().read.unormScale;
  GuardedImage array2d({2, 2, 3, 0, 4 * 2 * 2 + 8});
  GuardedImage array1d({3, 1, 3, 0, 4 * 3 + 4});
  const ImageDescriptor d2 = describe(array2d, ImageKind::k2DArray);
  const ImageDescriptor d1 = describe(array1d, ImageKind::k1DArray);
  for (const LayerCase& c : kLayerCases)
    for (const SamplerBits* list : {kNearestSamplers, kLinearSamplers})
      for (int k = 0; k < 8; ++k) {
        const SamplerBits s = list[k];
        const bool n = is_normalized(s);
        const float x2[4] = {n ? 0.75f : 1.5f, n ? 0.75f : 1.5f, c.z, kNaN};
        for (Result r : results_of(s)) {
          const Texel t = array2d.texel(1, 1, c.layer);
          const Lanes4 want = r == Result::kFloat ? ref::texel_to_float(t, scale) : ref::texel_to_int(t);
          const Lanes4 got = read_entry(v, k2DArrayBlocks, s, r, d2, x2);
          EXPECT_TRUE(ref::same_bits(got, want))
              << "2D array " << describe_call(s, r, x2) << ": got "
              << ref::to_string(got, r == Result::kFloat) << " want layer " << c.layer;
        }
        const float x1[4] = {n ? 0.5f : 1.5f, 0.5f, c.z, kNaN};
        U8T_EXPECT_BITS(v.call->read_ff(v.transposed[slots::kRead1DArray_ff + s], &d1, x1),
                        ref::texel_to_float(array1d.texel(1, 0, c.layer), scale),
                        "1D array " << describe_call(s, Result::kFloat, x1));
      }
}

// The layer never gives the border colour (LayerRuleInEveryArrayEntry reads clamp
// entries at layers far outside), but x or y outside does, whatever the layer.
TEST_P(ReadArray, BorderComesFromXAndYOnly) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({3, 2, 4});
  const ImageDescriptor d = describe(image, ImageKind::k2DArray);
  for (SamplerBits s : {SamplerBits{0x01}, SamplerBits{0x11}})
    for (float z : {-1.0f, 1.0f, 7.0f, kNaN, kInf}) {
      const float left[4] = {-0.75f, 0.5f, z, 0.0f}, below[4] = {1.5f, 2.75f, z, 0.0f};
      for (const float* c : {left, below})
        EXPECT_TRUE(ref::same_bits(read_entry(v, k2DArrayBlocks, s, Result::kFloat, d, c),
                                   ref::border_colour()))
            << describe_call(s, Result::kFloat, c);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ReadArray, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// Random and wild coordinates on guarded arrays: the model, the 2D read of the selected
// layer (a 2D descriptor whose data is the layer's first pixel), and the agreement of
// the variants.

void check_all_entries(const ImageDescriptor& d, const GuardedImage& image, const float coord[4]) {
  ImageDescriptor plane = d;
  const int layer = ref::array_layer(coord[2], d.size[2]);
  plane.data = image.data() + layer * image.slice_pitch();
  plane.maxIndex[2] = 0;
  plane.size[2] = 0.0f;
  // Identical bits across variants, but for an infinite texel-space x or y under the
  // border colour in the bilinear reads, where SSE3's floor differs.
  check_entries_at(
      d, coord, 2,
      [&](const Variant& v, SamplerBits s, Result r) {
        return read_entry(v, k2DArrayBlocks, s, r, d, coord);
      },
      [&](const Variant& v, SamplerBits s, Result r) {
        return is_linear(s) ? ref::read_2d_arr_linear(d, image, s, coord, v.isa)
                            : ref::read_2d_arr_nearest(d, image, s, r == Result::kFloat, coord, v.isa);
      },
      [&](const Variant& v, SamplerBits s, Result r, const Lanes4& got) {
        const Lanes4 as_2d = read_entry(v, k2DBlocks, s, r, plane, coord);
        ASSERT_TRUE(ref::same_bits(got, as_2d))
            << v.name << " " << describe_call(s, r, coord) << " differs from the 2D read of layer "
            << layer << ": " << ref::to_string(as_2d, r == Result::kFloat);
      },
      [&](SamplerBits s, Result r) { return describe_call(s, r, coord); });
}

// Padded rows and layers where the pitches are given; the last two with odd row and
// layer pitches, so that rows start at every byte alignment (the first row too in an
// image guarded at its end: their byte extents are odd).
const ImageShape kShapes[] = {{1, 1, 1},
                              {4, 4, 3, 4 * 4 + 8, 4 * 24 + 20},
                              {5, 3, 2},
                              {3, 2, 5, 4 * 3 + 4, 0},
                              {1, 1, 6, 0, 12},
                              {6, 1, 2},
                              {2, 5, 4, 0, 4 * 2 * 5 + 4},
                              {1, 4, 3, 7, 7 * 4 + 1},
                              {3, 2, 5, 4 * 3 + 1, (4 * 3 + 1) * 2 + 1}};

TEST(ReadArrayModel, RandomCoordinates) {
  std::mt19937 rng(20240613);
  for (const ImageShape& shape : kShapes)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image(shape, guard);
      image.fill_random(rng());
      const ImageDescriptor d = describe(image, ImageKind::k2DArray);
      for (int i = 0; i < 300; ++i) {
        const bool normalized = rng() % 2;
        const float coord[4] = {random_lane(rng, d.size[0], normalized),
                                random_lane(rng, d.size[1], normalized),
                                random_layer(rng, d.size[2]),
                                kGarbage[rng() % std::size(kGarbage)]};
        check_all_entries(d, image, coord);
        if (HasFatalFailure()) return;
      }
    }
}

// Every pair of wild values on x and y, with a random layer.
TEST(ReadArrayModel, WildCoordinatesStayInside) {
  std::mt19937 rng(31);
  for (const ImageShape& shape : {kShapes[0], kShapes[1]})
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image(shape, guard);
      image.fill_random(rng());
      const ImageDescriptor d = describe(image, ImageKind::k2DArray);
      for (float x : kWild)
        for (float y : kWild) {
          const float coord[4] = {x, y, random_layer(rng, d.size[2]), 0.0f};
          check_all_entries(d, image, coord);
          if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace u8t
