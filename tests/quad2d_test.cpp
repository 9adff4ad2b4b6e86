// Four-wide 2D reads of both result layouts, through the table slots of every variant:
// the index rules and fetch paths spelled out, the fetch paths identified by their
// fingerprints, the scalar reference model on seeded random and wild quads (on guarded
// images, so that a read outside the image faults), the agreement of the layouts and
// of the variants, and the registers of the calling convention.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/float_reads.h"
#include "support/image.h"
#include "support/records.h"
#include "support/reference.h"
#include "support/quad_checks.h"
#include "support/quad_layouts.h"
#include "support/random_coords.h"
#include "support/reference_quad.h"
#include "support/reference_sampling.h"
#include "support/variants.h"

namespace u8t {
namespace {

using ref::QuadPath;
using unorm8_1rgb::AddressMode;
using unorm8_1rgb::EntryPtr;
using unorm8_1rgb::ImageDescriptor;
using unorm8_1rgb::SamplerBits;
namespace slots = unorm8_1rgb::slots;

ref::QuadResult model(const Variant& v, Layout l, SamplerBits s, const ImageDescriptor& d,
                      const GuardedImage& image, const float x[4], const float y[4]) {
  return ref::read4_2d(d, image, s, l == Layout::kTransposed, x, y, v.isa);
}

// The standard colour of texel (x, y): (R, G, B, 1.0) scaled by unormScale.
Lanes4 texel_colour(const GuardedImage& image, int x, int y) {
  return ref::texel_to_float(image.texel(x, y), standard_constants().read.unormScale);
}

// Constant blocks that make a fetch path show in the A channel: with byteMask 0 the
// pixel-interleaved row-wise loads keep the stored pad (never 0xff in test images),
// while gathers force it with a constant of their own; with alphaOnes 2.0 the
// transposed row-wise paths return A = 2.0, gathers the converted pad, 1.0.
const ConstantBlocks& fingerprint_constants(Layout l) {
  static const ConstantBlocks interleaved = [] {
    ConstantBlocks c;
    for (std::int32_t& m : c.read.byteMask) m = 0;
    return c;
  }();
  static const ConstantBlocks transposed = [] {
    ConstantBlocks c;
    for (float& a : c.read.alphaOnes) a = 2.0f;
    return c;
  }();
  return l == Layout::kTransposed ? transposed : interleaved;
}

// Calls the entry and the model and compares them bit for bit; returns the model's path.
QuadPath expect_model(const Variant& v, Layout l, SamplerBits s, const ImageDescriptor& d,
                      const GuardedImage& image, const float x[4], const float y[4]) {
  const Lanes16 got = read4_2d(v, l, s, d, x, y);
  const ref::QuadResult want = model(v, l, s, d, image, x, y);
  EXPECT_TRUE(same(got, want.values))
      << v.name << " " << show_call(s, l, x, y) << " (" << ref::to_string(want.path) << ")\n  got  "
      << show(got) << "\n  want " << show(want.values);
  return want.path;
}

class Quad2D : public ::testing::TestWithParam<Variant> {};

// ---------------------------------------------------------------------------------
// Nearest reads.

struct IndexCase {
  SamplerBits sampler;
  float s;
  int index;  // -1: the border colour
};

// On an axis of 8 texels.
// clang-format off
const IndexCase kNearestCases[] = {
    // clamp_none: bounded above only (and the library raises a negative index to 0)
    {0x00, 3.7f, 3}, {0x00, -0.9f, 0}, {0x00, 7.5f, 7}, {0x00, 8.0f, 7}, {0x00, 100.0f, 7},
    {0x00, kInf, 7}, {0x00, kNaN, 7}, {0x08, 0.5f, 4}, {0x08, 0.999f, 7}, {0x08, 1.0f, 7},
    {0x08, kNaN, 7}, {0x08, -0.1f, 0},
    // clamp_edge
    {0x02, 8.0f, 7}, {0x02, 7.999999f, 7}, {0x02, kInf, 7}, {0x02, kNaN, 7}, {0x02, -0.0f, 0},
    {0x02, -3.0f, 0}, {0x02, -kInf, 0}, {0x0A, 0.5f, 4}, {0x0A, 0.999f, 7}, {0x0A, 1.0f, 7},
    {0x0A, 2.0f, 7}, {0x0A, kNaN, 7}, {0x0A, -1.0f, 0},
    // clamp (border colour)
    {0x01, -0.0f, 0}, {0x01, -0.001f, -1}, {0x01, 7.999f, 7}, {0x01, 8.0f, -1}, {0x01, kInf, -1},
    {0x01, -kInf, -1}, {0x01, kNaN, -1}, {0x01, 3.0e9f, -1}, {0x09, 0.999f, 7}, {0x09, 1.0f, -1},
    {0x09, -0.001f, -1}, {0x09, -0.0f, 0},
    // clamp_repeat
    {0x0B, 0.0f, 0}, {0x0B, 1.0f, 0}, {0x0B, 16777216.0f, 0}, {0x0B, -0.25f, 6}, {0x0B, 2.5f, 4},
    {0x0B, 0.999999f, 7}, {0x0B, -9.31322575e-10f /* -2^-30 */, 0}, {0x0B, 3.0e9f, 0},
    {0x0B, -3.0e9f, 0},
    // clamp_mirrored_repeat
    {0x0C, 0.25f, 2}, {0x0C, -0.25f, 2}, {0x0C, 0.5f, 4}, {0x0C, 1.0f, 7}, {0x0C, 3.0f, 7},
    {0x0C, 0.999f, 7}, {0x0C, 1.25f, 6}, {0x0C, 2.0f, 0}, {0x0C, 5.0e9f, 0},
    // Repeat and mirror outside their domain (NaN, infinities) read inside the image.
    {0x0B, kNaN, 0}, {0x0B, kInf, 0}, {0x0C, -kInf, 0}, {0x0C, kNaN, 0},
};
// clang-format on

// Each case in each lane, on x and on y, the other lanes scattered inside the image.
TEST_P(Quad2D, NearestIndexRules) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({8, 8, 1, 4 * 8 + 12, 0});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const int others[4] = {6, 1, 4, 2};
  for (const IndexCase& c : kNearestCases)
    for (int axis = 0; axis < 2; ++axis)
      for (int lane = 0; lane < 4; ++lane) {
        const float unit = is_normalized(c.sampler) ? 1.0f / 8 : 1.0f;
        float coord[2][4];
        for (int k = 0; k < 4; ++k) {
          coord[0][k] = (others[k] + 0.5f) * unit;
          coord[1][k] = (others[3 - k] + 0.5f) * unit;
        }
        coord[axis][lane] = c.s;
        for (Layout l : kLayouts) {
          const Lanes16 got = read4_2d(v, l, c.sampler, d, coord[0], coord[1]);
          for (int k = 0; k < 4; ++k) {
            int tx = others[k], ty = others[3 - k];
            if (k == lane) (axis == 0 ? tx : ty) = c.index;
            const Lanes4 want =
                k == lane && c.index < 0 ? ref::border_colour() : texel_colour(image, tx, ty);
            for (int ch = 0; ch < 4; ++ch)
              EXPECT_EQ(channel(got, l, k, ch), want.bits[ch])
                  << v.name << " " << show_call(c.sampler, l, coord[0], coord[1]) << " pixel " << k
                  << " channel " << ch;
          }
        }
      }
}

// The path each quad takes, shown by the fingerprint constants; R, G and B are the
// lanes' own texels on every path, and the stored pad never shows with the standard
// constants.
TEST_P(Quad2D, NearestPaths) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({8, 6, 1});
  image.set_texel(3, 3, 0, Texel{0x00, 0x10, 0x80, 0xFF});
  image.set_texel(4, 3, 0, Texel{0x37, 0x00, 0x00, 0x03});
  struct Case {
    SamplerBits sampler;
    float x[4], y[4];
    QuadPath path;
  };
  const Case cases[] = {
      {0x00, {2.2f, 3.9f, 4.0f, 5.5f}, {3.5f, 3.1f, 3.9f, 3.0f}, QuadPath::kContiguous},
      {0x00, {5.5f, 4.0f, 3.9f, 2.2f}, {3.5f, 3.5f, 3.5f, 3.5f}, QuadPath::kGather},
      {0x00, {2.2f, 3.9f, 4.0f, 5.5f}, {3.5f, 3.5f, 4.5f, 3.5f}, QuadPath::kGather},
      {0x00, {3.5f, 3.5f, 3.5f, 3.5f}, {3.5f, 3.5f, 3.5f, 3.5f}, QuadPath::kGather},
      {0x02, {-4.0f, 1.0f, 2.0f, 3.0f}, {-1.0f, 0.0f, 0.5f, 0.9f}, QuadPath::kContiguous},
      {0x02, {5.0f, 6.0f, 7.0f, 13.0f}, {3.5f, 3.5f, 3.5f, 3.5f}, QuadPath::kGather},
      {0x01, {2.2f, 3.9f, 4.0f, 8.5f}, {3.5f, 3.5f, 3.5f, 3.5f}, QuadPath::kMasked},
      {0x01, {2.2f, 3.9f, 4.0f, 5.5f}, {3.5f, 3.5f, 3.5f, 3.5f}, QuadPath::kContiguous},
      {0x01, {2.2f, 3.9f, 4.0f, 5.5f}, {3.5f, 3.5f, 3.5f, kNaN}, QuadPath::kMasked},
      {0x01, {-1.0f, 3.9f, 4.0f, -0.0f}, {3.5f, 3.5f, 3.5f, 3.5f}, QuadPath::kMasked},
      {0x09, {0.375f, 0.5f, 0.625f, 0.75f}, {0.5f, 0.5f, 0.5f, 0.5f}, QuadPath::kContiguous},
      {0x0B, {1.375f, -0.5f, 2.625f, 0.75f}, {0.5f, 0.5f, 0.5f, 0.5f}, QuadPath::kContiguous},
      {0x0B, {0.875f, 1.0f, 0.125f, 0.25f}, {0.5f, 0.5f, 0.5f, 0.5f}, QuadPath::kGather},
      {0x0C, {-0.375f, 0.5f, 1.375f, 1.25f}, {0.5f, 0.5f, 0.5f, 0.5f}, QuadPath::kContiguous},
  };
  for (const Case& c : cases)
    for (Layout l : kLayouts) {
      const ImageDescriptor standard = describe(image, ImageKind::k2D);
      const ImageDescriptor marked = describe(image, ImageKind::k2D, fingerprint_constants(l));
      EXPECT_EQ(expect_model(v, l, c.sampler, marked, image, c.x, c.y), c.path)
          << show_call(c.sampler, l, c.x, c.y);
      // Standard constants: A is 1.0 wherever a texel is read, the stored pad never shows.
      const Lanes16 got = read4_2d(v, l, c.sampler, standard, c.x, c.y);
      EXPECT_TRUE(same(got, model(v, l, c.sampler, standard, image, c.x, c.y).values))
          << show_call(c.sampler, l, c.x, c.y);
      for (int k = 0; k < 4; ++k) {
        const bool zero = channel(got, l, k, 0) == 0 && channel(got, l, k, 3) == 0;
        EXPECT_EQ(channel(got, l, k, 3), zero ? 0u : bits(1.0f))
            << show_call(c.sampler, l, c.x, c.y);
      }
    }

  // The spelled-out pixels: [0x00, 0x10, 0x80, 0xFF] reads (16, 128, 255) * unormScale
  // with A = 1.0, and [0x37, 0, 0, 3] reads (0, 0, 3 * unormScale = 0x3C40C0C2, 1.0),
  // on the contiguous path (lanes 0-1) and the gather path (lanes reversed).
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const float scale = standard_constants().read.unormScale[0];
  const std::uint32_t p33[4] = {bits(16 * scale), bits(128 * scale), bits(1.0f), bits(1.0f)};
  const std::uint32_t p43[4] = {0, 0, 0x3C40C0C2u, bits(1.0f)};
  const float xs[2][4] = {{3.5f, 4.5f, 5.5f, 6.5f}, {6.5f, 5.5f, 4.5f, 3.5f}};
  const float ys[4] = {3.5f, 3.5f, 3.5f, 3.5f};
  for (Layout l : kLayouts)
    for (int order = 0; order < 2; ++order) {
      const Lanes16 q = read4_2d(v, l, 0x00, d, xs[order], ys);
      for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(channel(q, l, order ? 3 : 0, ch), p33[ch]) << name_of(l) << " order " << order;
        EXPECT_EQ(channel(q, l, order ? 2 : 1, ch), p43[ch]) << name_of(l) << " order " << order;
      }
    }
}

// ---------------------------------------------------------------------------------
// The calling convention: registers checked in assembly, elements in their places.

TEST_P(Quad2D, ResultRegistersAndElementOrder) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({8, 6, 1});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  // Under AVX the upper halves of the coordinate registers hold other coordinates,
  // NaN included: they must have no effect.
  const float x[8] = {1.5f, 2.5f, 6.5f, 3.5f, kNaN, 0.5f, -3.0f, 7.5f};
  const float y[8] = {0.5f, 4.5f, 2.5f, 5.5f, 1.5f, kInf, 2.5f, 3.5f};
  std::vector<SamplerBits> samplers(std::begin(kNearestSamplers), std::end(kNearestSamplers));
  samplers.insert(samplers.end(), std::begin(kLinearSamplers), std::end(kLinearSamplers));
  for (SamplerBits s : samplers)
    for (Layout l : kLayouts) {
      float sx[4], sy[4];
      for (int k = 0; k < 4; ++k) {
        sx[k] = is_normalized(s) ? x[k] / 8 : x[k];
        sy[k] = is_normalized(s) ? y[k] / 6 : y[k];
      }
      float wide_x[8], wide_y[8];
      std::memcpy(wide_x, x, sizeof x);
      std::memcpy(wide_y, y, sizeof y);
      std::memcpy(wide_x, sx, sizeof sx);
      std::memcpy(wide_y, sy, sizeof sy);
      const Lanes16 by_registers = v.call->read4_2d_registers(read4_2d_entry(v, l, s), &d, wide_x, wide_y);
      EXPECT_TRUE(same(by_registers, model(v, l, s, d, image, sx, sy).values))
          << v.name << " " << show_call(s, l, sx, sy) << "\n  got " << show(by_registers);
    }
  // Element 6 of a PixelQuad is pixel 1's B; of a TransposedPixelQuad pixel 2's G
  // (texels encode their coordinates: G = y, B = 0).
  const float ex[4] = {1.5f, 2.5f, 6.5f, 3.5f}, ey[4] = {0.5f, 4.5f, 2.5f, 5.5f};
  const float scale = standard_constants().read.unormScale[0];
  EXPECT_EQ(read4_2d(v, Layout::kInterleaved, 0x00, d, ex, ey).bits[6], 0u);
  EXPECT_EQ(read4_2d(v, Layout::kInterleaved, 0x00, d, ex, ey).bits[5], bits(4 * scale));
  EXPECT_EQ(read4_2d(v, Layout::kTransposed, 0x00, d, ex, ey).bits[6], bits(2 * scale));
  EXPECT_EQ(read4_2d(v, Layout::kTransposed, 0x00, d, ex, ey).bits[2], bits(6 * scale));
}

// ---------------------------------------------------------------------------------
// Bilinear reads.

// Images of the spelled-out cases: padded rows (poisoned padding, so that a wrong row
// address shows), random colours.
GuardedImage& bilinear_image(int which) {
  static GuardedImage images[] = {GuardedImage({16, 8, 1, 4 * 16 + 12, 0}),
                                  GuardedImage({9, 6, 1, 4 * 9 + 4, 0}), GuardedImage({8, 4, 1}),
                                  GuardedImage({9, 4, 1}), GuardedImage({8, 6, 1})};
  static const bool filled = [] {
    for (int k = 0; k < 5; ++k) images[k].fill_random(40 + k);
    return true;
  }();
  (void)filled;
  return images[which];
}

// The path of each quad, shown by the fingerprint constants, and its values against
// the model.
TEST_P(Quad2D, BilinearPaths) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  using P = QuadPath;
  struct Case {
    SamplerBits sampler;
    int image;  // bilinear_image
    float x[4], y[4];
    QuadPath path;
  };
  const float r16 = 1.0f / 16, r8 = 1.0f / 8;
  // clang-format off
  const Case cases[] = {
      // clamp_none on 16 x 8: both skips; two columns, two rows; one column, two rows;
      // own y weights; stride two; stride two on centres; a lane on a row centre;
      // identical and descending lanes; the domain corners; rows not shared.
      {0x10, 0, {3.5f, 4.5f, 5.5f, 6.5f}, {2.5f, 2.5f, 2.5f, 2.5f}, P::kContiguous},
      {0x10, 0, {2.3f, 3.3f, 4.3f, 5.3f}, {3.7f, 3.7f, 3.7f, 3.7f}, P::kContiguous},
      {0x10, 0, {2.5f, 3.5f, 4.5f, 5.5f}, {3.7f, 3.7f, 3.7f, 3.7f}, P::kContiguous},
      {0x10, 0, {2.5f, 3.5f, 4.5f, 5.5f}, {3.55f, 3.6f, 3.7f, 3.9f}, P::kContiguous},
      {0x10, 0, {2.3f, 4.3f, 6.3f, 8.3f}, {3.5f, 3.5f, 3.5f, 3.5f}, P::kStrideTwo},
      {0x10, 0, {1.75f, 3.75f, 5.75f, 7.75f}, {2.3f, 2.3f, 2.3f, 2.3f}, P::kStrideTwo},
      {0x10, 0, {2.5f, 4.5f, 6.5f, 8.5f}, {3.5f, 3.5f, 3.5f, 3.5f}, P::kGather},
      {0x10, 0, {2.5f, 3.5f, 4.5f, 5.5f}, {3.5f, 3.7f, 3.7f, 3.7f}, P::kGather},
      {0x10, 0, {5.3f, 5.3f, 5.3f, 5.3f}, {3.2f, 3.2f, 3.2f, 3.2f}, P::kGather},
      {0x10, 0, {5.3f, 4.3f, 3.3f, 2.3f}, {3.2f, 3.2f, 3.2f, 3.2f}, P::kGather},
      {0x10, 0, {0.5f, 1.5f, 2.5f, 3.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, P::kContiguous},
      {0x10, 0, {12.5f, 13.5f, 14.5f, 15.5f}, {7.5f, 7.5f, 7.5f, 7.5f}, P::kContiguous},
      {0x10, 0, {3.25f, 5.25f, 7.25f, 9.25f}, {3.5f, 4.5f, 3.5f, 3.5f}, P::kGather},
      {0x18, 0, {2.5f * r16, 3.5f * r16, 4.5f * r16, 5.5f * r16}, {3.5f * r8, 3.5f * r8, 3.5f * r8, 3.5f * r8}, P::kContiguous},
      // clamp_edge on 9 x 6, then 16 x 8, 8 x 4 and 9 x 4.
      {0x12, 1, {-3.0f, 1.5f, 2.5f, 3.5f}, {2.5f, 2.5f, 2.5f, 2.5f}, P::kContiguous},
      {0x12, 1, {5.5f, 6.5f, 7.5f, 1e30f}, {2.5f, 2.5f, 2.5f, 2.5f}, P::kContiguous},
      {0x12, 1, {5.7f, 6.7f, 7.7f, 8.7f}, {2.5f, 2.5f, 2.5f, 2.5f}, P::kGather},
      {0x12, 1, {-1e30f, -kInf, 0.0f, 0.25f}, {3.5f, 3.5f, 3.5f, 3.5f}, P::kGather},
      {0x12, 1, {kNaN, kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN, kNaN}, P::kGather},
      {0x12, 1, {4.5f, 4.5f, 4.5f, 4.5f}, {0.2f, 0.7f, 0.2f, 0.2f}, P::kGather},
      {0x12, 1, {1.3f, 2.3f, 3.3f, 4.3f}, {5.8f, 11.0f, 1e9f, kInf}, P::kContiguous},
      {0x12, 0, {0.2f, 1.5f, 2.5f, 3.5f}, {1.5f, 1.5f, 1.5f, 1.5f}, P::kContiguous},
      {0x12, 0, {12.7f, 13.7f, 14.7f, 15.7f}, {2.3f, 2.3f, 2.3f, 2.3f}, P::kGather},
      {0x12, 0, {-3.0f, 0.2f, 16.0f, kNaN}, {3.5f, 3.5f, 3.5f, 3.5f}, P::kGather},
      {0x12, 0, {2.25f, 3.25f, 4.25f, 5.25f}, {-5.0f, -5.0f, -5.0f, -5.0f}, P::kContiguous},
      {0x12, 0, {2.25f, 3.25f, 4.25f, 5.25f}, {7.75f, 11.0f, 1e30f, kInf}, P::kContiguous},
      {0x12, 0, {0.7f, 2.7f, 4.7f, 6.7f}, {1.3f, 1.3f, 1.3f, 1.3f}, P::kStrideTwo},
      {0x12, 2, {2.0f, 4.0f, 6.0f, 8.0f}, {1.5f, 1.5f, 1.5f, 1.5f}, P::kGather},
      {0x12, 3, {2.0f, 4.0f, 6.0f, 8.0f}, {1.5f, 1.5f, 1.5f, 1.5f}, P::kStrideTwo},
      {0x1A, 0, {-0.5f, 0.0f, 1.0f, kNaN}, {0.3125f, 0.3125f, 0.3125f, 0.3125f}, P::kGather},
      {0x1A, 0, {0.28125f, 0.34375f, 0.40625f, 0.46875f}, {0.3125f, 0.3125f, 0.3125f, 0.3125f}, P::kContiguous},
      // clamp on 8 x 6: inside, the paths of clamp_none; any tap outside, the masked path.
      {0x11, 4, {4.25f, 5.25f, 6.25f, 7.25f}, {2.5f, 2.5f, 2.5f, 2.5f}, P::kContiguous},
      {0x11, 4, {5.25f, 6.25f, 7.25f, 8.25f}, {2.5f, 2.5f, 2.5f, 2.5f}, P::kMasked},
      {0x11, 0, {1.3f, 3.3f, 5.3f, 7.3f}, {2.5f, 2.5f, 2.5f, 2.5f}, P::kStrideTwo},
      {0x11, 0, {1.3f, 3.3f, 5.3f, -1.0f}, {2.5f, 2.5f, 2.5f, 2.5f}, P::kMasked},
      {0x11, 0, {2.5f, 3.5f, 4.5f, 5.5f}, {2.5f, 2.5f, 2.5f, 0.4f}, P::kMasked},
      {0x19, 4, {7.75f / 8, 0.5f, 0.25f, 0.75f}, {2.5f / 6, 0.5f, 0.5f, 0.5f}, P::kMasked},
      // Repeat on 16 x 8: rows 7 and 0 shared (one or two columns); stride two there;
      // every x = 0 (taps 15, 0); a run across the right edge; rows of which one wraps.
      {0x1B, 0, {5.5f * r16, 6.5f * r16, 7.5f * r16, 8.5f * r16}, {0.96875f, 0.96875f, 0.96875f, 0.96875f}, P::kContiguous},
      {0x1B, 0, {5.8f * r16, 6.8f * r16, 7.8f * r16, 8.8f * r16}, {0.96875f, 0.96875f, 0.96875f, 0.96875f}, P::kContiguous},
      {0x1B, 0, {5.8f * r16, 7.8f * r16, 9.8f * r16, 11.8f * r16}, {0.0f, 0.0f, 0.0f, 0.0f}, P::kStrideTwo},
      {0x1B, 0, {0.0f, 0.0f, 0.0f, 0.0f}, {2.5f * r8, 2.5f * r8, 2.5f * r8, 2.5f * r8}, P::kGather},
      {0x1B, 0, {14.5f * r16, 15.5f * r16, 16.5f * r16, 17.5f * r16}, {2.5f * r8, 2.5f * r8, 2.5f * r8, 2.5f * r8}, P::kGather},
      {0x1B, 0, {2.8f * r16, 3.8f * r16, 4.8f * r16, 5.8f * r16}, {0.0f, 0.5f, 0.5f, 0.5f}, P::kGather},
      // Mirrored repeat: the last half row (second-row skip); a run mirrored at 0.
      {0x1C, 0, {2.5f * r16, 3.5f * r16, 4.5f * r16, 5.5f * r16}, {0.975f, 0.975f, 0.975f, 0.975f}, P::kContiguous},
      {0x1C, 0, {-5.5f * r16, -4.5f * r16, -3.5f * r16, -2.5f * r16}, {1.3f, 1.3f, 1.3f, 1.3f}, P::kGather},
      {0x1C, 0, {2.75f * r16, 4.75f * r16, 6.75f * r16, 8.75f * r16}, {-0.3f, -0.3f, -0.3f, -0.3f}, P::kStrideTwo},
  };
  // clang-format on
  for (const Case& c : cases) {
    const GuardedImage& image = bilinear_image(c.image);
    for (Layout l : kLayouts) {
      const ImageDescriptor marked = describe(image, ImageKind::k2D, fingerprint_constants(l));
      EXPECT_EQ(expect_model(v, l, c.sampler, marked, image, c.x, c.y), c.path)
          << show_call(c.sampler, l, c.x, c.y);
      const ImageDescriptor d = describe(image, ImageKind::k2D);
      const Lanes16 got = read4_2d(v, l, c.sampler, d, c.x, c.y);
      EXPECT_TRUE(same(got, model(v, l, c.sampler, d, image, c.x, c.y).values))
          << v.name << " " << show_call(c.sampler, l, c.x, c.y) << "\n  got " << show(got);
    }
  }
}

// Lanes that sample one texel alone (centres, edge zones, wrap and mirror points) return
// it exactly, whatever the other lanes do.
TEST_P(Quad2D, BilinearSingleTexels) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  struct Case {
    SamplerBits sampler;
    int image;
    float x[4], y[4];
    int texel[4][2];
  };
  const float r16 = 1.0f / 16;
  // clang-format off
  const Case cases[] = {
      {0x12, 1, {-3.0f, 1.5f, 2.5f, 3.5f}, {2.5f, 2.5f, 2.5f, 2.5f}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
      {0x12, 1, {5.5f, 6.5f, 7.5f, 1e30f}, {2.5f, 2.5f, 2.5f, 2.5f}, {{5, 2}, {6, 2}, {7, 2}, {8, 2}}},
      {0x12, 1, {-1e30f, -kInf, 0.0f, 0.25f}, {3.5f, 3.5f, 3.5f, 3.5f}, {{0, 3}, {0, 3}, {0, 3}, {0, 3}}},
      {0x12, 1, {kNaN, 3e9f, -2147483648.0f, 2147483648.0f}, {kNaN, -0.0f, 3e9f, 1e-40f}, {{8, 5}, {8, 0}, {0, 5}, {8, 0}}},
      {0x1A, 0, {-0.5f, 0.0f, 1.0f, kNaN}, {0.3125f, 0.3125f, 0.3125f, 0.3125f}, {{0, 2}, {0, 2}, {15, 2}, {15, 2}}},
      {0x1A, 1, {kNaN, kNaN, kNaN, kNaN}, {kNaN, 1.0f, 2.0f, -1.0f}, {{8, 5}, {8, 5}, {8, 5}, {8, 0}}},
      {0x12, 2, {2.0f, 4.0f, 6.0f, 8.0f}, {1.5f, 1.5f, 1.5f, 1.5f}, {{-1, 0}, {-1, 0}, {-1, 0}, {7, 1}}},
      {0x1B, 0, {0.5f * r16, 3.5f * r16, 1.40625f, -0.96875f}, {1.1875f, 0.1875f, -0.8125f, 0.1875f}, {{0, 1}, {3, 1}, {6, 1}, {0, 1}}},
      {0x1C, 0, {0.0f, 2.0f, 1.0f, -1.0f}, {3.5f / 8, 3.5f / 8, 3.5f / 8, 3.5f / 8}, {{0, 3}, {0, 3}, {15, 3}, {15, 3}}},
      {0x1C, 0, {3.0f, 1.0f - 0.25f * r16, 16777216.0f, 8388609.0f}, {-3.5f / 8, 0.5f / 8, 1e30f, 2.0f}, {{15, 3}, {15, 0}, {0, 0}, {15, 0}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const GuardedImage& image = bilinear_image(c.image);
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    for (Layout l : kLayouts) {
      const Lanes16 got = read4_2d(v, l, c.sampler, d, c.x, c.y);
      for (int k = 0; k < 4; ++k) {
        if (c.texel[k][0] < 0) continue;  // not a single texel
        const Lanes4 want = texel_colour(image, c.texel[k][0], c.texel[k][1]);
        for (int ch = 0; ch < 4; ++ch)
          EXPECT_EQ(channel(got, l, k, ch), want.bits[ch])
              << v.name << " " << show_call(c.sampler, l, c.x, c.y) << " pixel " << k;
      }
    }
  }
  // A 1 x 1 image: every lane is its texel, for any coordinates, NaN included.
  GuardedImage one({1, 1, 1});
  const ImageDescriptor d = describe(one, ImageKind::k2D);
  const float x[4] = {-3.0f, 0.3f, kNaN, 7.0f}, y[4] = {0.5f, kInf, 0.9f, -1e9f};
  for (SamplerBits s : {0x12, 0x1A, 0x1B, 0x1C})
    for (Layout l : kLayouts) {
      const Lanes16 got = read4_2d(v, l, s, d, x, y);
      for (int k = 0; k < 4; ++k)
        for (int ch = 0; ch < 4; ++ch)
          EXPECT_EQ(channel(got, l, k, ch), texel_colour(one, 0, 0).bits[ch])
              << v.name << " " << show_call(s, l, x, y);
    }
}

// The raw blend of the stride-two path against the scaled blend of the others: the
// lanes' colours depend on the path their call takes, in the last bits.
TEST_P(Quad2D, BilinearBlendForms) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const float scale = standard_constants().read.unormScale[0];
  const auto ulp_above = [](float f) { return std::nextafter(f, kInf); };
  {
    // Red 1 and 3 (blue 200 and 100) in texels (1, 3) and (2, 3); lane 0 at x = 2.0,
    // y = 3.5 blends them at weight 0.5.
    GuardedImage image({16, 8, 1});
    image.set_texel(1, 3, 0, Texel{0, 1, 0, 200});
    image.set_texel(2, 3, 0, Texel{0, 3, 0, 100});
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    const float y[4] = {3.5f, 3.5f, 3.5f, 3.5f};
    struct Case {
      SamplerBits sampler;
      float x[4];
      bool raw;
    };
    const Case cases[] = {
        {0x10, {2.0f, 4.0f, 6.0f, 8.0f}, true},   {0x10, {2.0f, 3.0f, 4.0f, 5.0f}, false},
        {0x10, {2.0f, 9.0f, 5.0f, 7.0f}, false},  {0x11, {2.0f, 4.0f, 6.0f, 8.0f}, true},
        {0x11, {2.0f, 4.0f, 6.0f, -3.0f}, false}, {0x11, {2.0f, 3.0f, 4.0f, 5.0f}, false},
        {0x11, {2.0f, 3.0f, 4.0f, -3.0f}, false}, {0x12, {2.0f, 4.0f, 6.0f, 8.0f}, true},
    };
    for (const Case& c : cases)
      for (Layout l : kLayouts) {
        const Lanes16 q = read4_2d(v, l, c.sampler, d, c.x, y);
        // Raw: (a + w * (b - a)) * unormScale; scaled: a' + w * (b' - a').
        const float red = 2 * scale, blue = 150 * scale;
        const float red_scaled = 1 * scale + 0.5f * (3 * scale - 1 * scale);
        const float blue_scaled = 200 * scale + 0.5f * (100 * scale - 200 * scale);
        ASSERT_EQ(red_scaled, ulp_above(red));
        ASSERT_EQ(blue_scaled, ulp_above(blue));
        EXPECT_EQ(channel(q, l, 0, 0), bits(c.raw ? red : red_scaled))
            << v.name << " " << show_call(c.sampler, l, c.x, y);
        EXPECT_EQ(channel(q, l, 0, 2), bits(c.raw ? blue : blue_scaled))
            << v.name << " " << show_call(c.sampler, l, c.x, y);
      }
  }
  {
    // Red 10 and 20 in pixels 1 and 2 of row 2 (lane 0 at weight 0.25), red 100 and 200
    // in pixels 5 and 6 (lane 2 at weight 0.75).
    GuardedImage image({16, 8, 1});
    image.set_texel(1, 2, 0, Texel{0, 10, 0, 0});
    image.set_texel(2, 2, 0, Texel{0, 20, 0, 0});
    image.set_texel(5, 2, 0, Texel{0, 100, 0, 0});
    image.set_texel(6, 2, 0, Texel{0, 200, 0, 0});
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    const float y[4] = {2.5f, 2.5f, 2.5f, 2.5f};
    const float stride_a[4] = {1.75f, 3.75f, 5.75f, 7.75f},
                gather_a[4] = {1.75f, 9.75f, 5.75f, 3.75f};
    const float stride_b[4] = {2.25f, 4.25f, 6.25f, 8.25f},
                gather_b[4] = {2.25f, 9.25f, 6.25f, 4.25f};
    for (Layout l : kLayouts) {
      EXPECT_EQ(channel(read4_2d(v, l, 0x10, d, stride_a, y), l, 0, 0), 0x3D48C8CAu) << name_of(l);
      EXPECT_EQ(channel(read4_2d(v, l, 0x10, d, gather_a, y), l, 0, 0), 0x3D48C8C9u) << name_of(l);
      EXPECT_EQ(channel(read4_2d(v, l, 0x10, d, stride_b, y), l, 2, 0), 0x3F2FAFB0u) << name_of(l);
      EXPECT_EQ(channel(read4_2d(v, l, 0x10, d, gather_b, y), l, 2, 0), 0x3F2FAFB1u) << name_of(l);
    }
  }
}

// Texels outside the image are (0, 0, 0, 0), alpha included, and blend like any other:
// each case in each lane of a call whose other lanes sit on texel centres inside.
TEST_P(Quad2D, BilinearBorderColour) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({4, 4, 1});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      image.set_texel(x, y, 0, Texel{static_cast<std::uint8_t>(x), 200, 100, 0});
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const Lanes4 t = texel_colour(image, 1, 1);
  using F = float (*)(float);
  struct Case {
    SamplerBits sampler;
    float x, y;
    F f;  // the channel value from the texel's channel value
  };
  const Case cases[] = {
      {0x11, 0.25f, 1.5f, [](float c) { return 0.0f + 0.75f * (c - 0.0f); }},
      {0x11, 0.5f, 1.5f, [](float c) { return c; }},
      {0x11, -0.5f, 1.5f, [](float) { return 0.0f; }},
      {0x11, 4.5f, 1.5f, [](float) { return 0.0f; }},
      {0x11, 4.25f, 1.5f, [](float c) { return c + 0.75f * (0.0f - c); }},
      {0x11, 3.5f, 4.0f, [](float c) { return c + 0.5f * (0.0f - c); }},
      {0x11, 0.25f, 0.25f,
       [](float c) { return 0.0f + 0.75f * ((0.0f + 0.75f * (c - 0.0f)) - 0.0f); }},
      {0x11, 0.49999997f, 2.5f, [](float c) { return c; }},  // weight rounds to 1.0
      {0x11, 6.25f, 1.5f, [](float) { return 0.0f; }},       // both columns beyond the edge
      {0x11, 3.0e9f, 1.5f, [](float) { return 0.0f; }},
      {0x11, 1.5f, -3.0e9f, [](float) { return 0.0f; }},
      {0x19, 0.0f, 0.375f, [](float c) { return 0.0f + 0.5f * (c - 0.0f); }},
      {0x19, 1.0f, 0.375f, [](float c) { return c + 0.5f * (0.0f - c); }},
      {0x19, -0.125f, 0.375f, [](float) { return 0.0f; }},
      {0x19, 1.125f, 0.375f, [](float) { return 0.0f; }},
      {0x19, 1.5f, 0.375f, [](float) { return 0.0f; }},
  };
  const float centres[4] = {0.5f, 1.5f, 2.5f, 3.5f};
  for (const Case& c : cases)
    for (int lane = 0; lane < 4; ++lane) {
      float x[4], y[4];
      for (int k = 0; k < 4; ++k) {
        x[k] = is_normalized(c.sampler) ? centres[k] / 4 : centres[k];
        y[k] = is_normalized(c.sampler) ? centres[3 - k] / 4 : centres[3 - k];
      }
      x[lane] = c.x;
      y[lane] = c.y;
      for (Layout l : kLayouts) {
        const Lanes16 got = read4_2d(v, l, c.sampler, d, x, y);
        for (int ch = 0; ch < 4; ++ch) {
          const float want = c.f(as_float(t.bits[ch]));
          EXPECT_EQ(channel(got, l, lane, ch), bits(want))
              << v.name << " " << show_call(c.sampler, l, x, y) << " pixel " << lane << " channel "
              << ch << ": got " << as_float(channel(got, l, lane, ch)) << " want " << want;
        }
      }
    }
  // A 1 x 1 image: 0.5 the texel; 0.75 and 0.25 fade towards the right and left
  // borders; 1.0 halfway.
  GuardedImage one({1, 1, 1});
  one.set_texel(0, 0, 0, Texel{0, 200, 100, 0});
  const ImageDescriptor d1 = describe(one, ImageKind::k2D);
  const float x[4] = {0.5f, 0.75f, 0.25f, 1.0f}, y[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  const F f[4] = {[](float c) { return c; }, [](float c) { return c + 0.25f * (0.0f - c); },
                  [](float c) { return 0.0f + 0.75f * (c - 0.0f); },
                  [](float c) { return c + 0.5f * (0.0f - c); }};
  for (Layout l : kLayouts) {
    const Lanes16 got = read4_2d(v, l, 0x11, d1, x, y);
    for (int k = 0; k < 4; ++k)
      for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(channel(got, l, k, ch), bits(f[k](as_float(t.bits[ch]))))
            << v.name << " " << name_of(l) << " pixel " << k << " channel " << ch;
  }
}

// Repeat depends on a coordinate's fraction only; mirrored repeat is symmetric about 0
// and every whole number.
TEST_P(Quad2D, BilinearRepeatAndMirrorSymmetry) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const GuardedImage& image = bilinear_image(0);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const auto lane0 = [&](SamplerBits s, Layout l, float x, float y) {
    const float xs[4] = {x, 0.3f, 0.6f, 0.9f}, ys[4] = {y, 0.1f, 0.5f, 0.7f};
    const Lanes16 q = read4_2d(v, l, s, d, xs, ys);
    return std::vector<std::uint32_t>{channel(q, l, 0, 0), channel(q, l, 0, 1), channel(q, l, 0, 2),
                                      channel(q, l, 0, 3)};
  };
  for (Layout l : kLayouts) {
    for (float s : {1.0f, 3.0f, -1e-9f, -9.31322575e-10f, 7.0f, -3.0e9f, 3.0e38f})
      EXPECT_EQ(lane0(0x1B, l, s, 0.3f), lane0(0x1B, l, 0.0f, 0.3f)) << v.name << " repeat " << s;
    for (float s : {1.25f, -0.75f, 5.25f})
      EXPECT_EQ(lane0(0x1B, l, 0.7f, s), lane0(0x1B, l, 0.7f, 0.25f)) << v.name << " repeat " << s;
    EXPECT_EQ(lane0(0x1C, l, -0.25f, 0.4f), lane0(0x1C, l, 0.25f, 0.4f)) << v.name;
    EXPECT_EQ(lane0(0x1C, l, 1.25f, 0.4f), lane0(0x1C, l, 0.75f, 0.4f)) << v.name;
    EXPECT_EQ(lane0(0x1C, l, 0.6f, 1.75f), lane0(0x1C, l, 0.6f, 0.25f)) << v.name;
    EXPECT_EQ(lane0(0x1C, l, 0.6f, -2.5f), lane0(0x1C, l, 0.6f, 0.5f)) << v.name;
  }
}

// The row-wise loads read exactly the bytes of the texels they use: 16 bytes (one
// column per lane), 20 bytes (two) and 32 bytes (stride two) ending at the last byte of
// the image, with a guard page right after it, or starting at its first byte, with a
// guard page right before it; and the rows they pair, the last with row 0 under repeat.
TEST_P(Quad2D, RowLoadsTouchTheImageEnds) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  struct Case {
    SamplerBits sampler;
    float x0, dx, y;  // lane k at (x0 + k * dx, y), in texels
    bool at_end;      // x0 and y counted back from the right edge and the bottom
    QuadPath path;
  };
  const Case cases[] = {
      {0x00, 4.0f, 1, 0.5f, true, QuadPath::kContiguous},  // 16 bytes
      {0x10, 3.5f, 1, 0.5f, true, QuadPath::kContiguous},  // 16 bytes
      {0x10, 4.3f, 1, 0.5f, true, QuadPath::kContiguous},  // 20 bytes
      {0x10, 7.3f, 2, 0.5f, true, QuadPath::kStrideTwo},   // 32 bytes
      {0x12, 4.3f, 1, 1.2f, true, QuadPath::kContiguous},  // 20 bytes, two rows
      {0x12, 7.3f, 2, 1.2f, true, QuadPath::kStrideTwo},   // 32 bytes, two rows
      {0x11, 4.3f, 1, 1.2f, true, QuadPath::kContiguous},
      {0x11, 7.3f, 2, 0.5f, true, QuadPath::kStrideTwo},
      {0x1B, 4.3f, 1, 1.2f, true, QuadPath::kContiguous},
      {0x1C, 7.3f, 2, 1.2f, true, QuadPath::kStrideTwo},
      {0x00, 0.0f, 1, 0.5f, false, QuadPath::kContiguous},  // from the first byte
      {0x12, 0.5f, 1, 0.5f, false, QuadPath::kContiguous},
      {0x12, 0.7f, 1, 1.2f, false, QuadPath::kContiguous},
      {0x10, 0.7f, 2, 1.2f, false, QuadPath::kStrideTwo},
      {0x1A, 0.7f, 2, 0.5f, false, QuadPath::kStrideTwo},
      {0x1B, 0.7f, 1, 0.0f, false, QuadPath::kContiguous},  // rows (last, 0)
      {0x1B, 0.7f, 2, 0.0f, false, QuadPath::kStrideTwo},
  };
  for (int width : {8, 9, 16})
    for (const Case& c : cases)
      for (Layout l : kLayouts) {
        const GuardedImage image({width, 3, 1, c.sampler == 0x1B ? 4 * width + 20 : 0, 0},
                                 c.at_end ? GuardAt::kEnd : GuardAt::kStart);
        const ImageDescriptor d = describe(image, ImageKind::k2D, fingerprint_constants(l));
        float x[4], y[4];
        for (int k = 0; k < 4; ++k) {
          x[k] = c.at_end ? d.size[0] - c.x0 + k * c.dx : c.x0 + k * c.dx;
          y[k] = c.at_end ? d.size[1] - c.y : c.y;
          if (is_normalized(c.sampler)) {
            x[k] /= d.size[0];
            y[k] /= d.size[1];
          }
        }
        EXPECT_EQ(expect_model(v, l, c.sampler, d, image, x, y), c.path)
            << "width " << width << " " << show_call(c.sampler, l, x, y);
      }
}

// ---------------------------------------------------------------------------------
// Eight-wide reads.

// The eight-wide read into `result` (128 bytes); then the 32 floats the two four-wide
// reads of lanes 0-3 and 4-7 give, in the octet layout.
void read8(const Variant& v, Layout l, SamplerBits s, const ImageDescriptor& d, const float x[8],
           const float y[8], void* result) {
  if (l == Layout::kTransposed)
    v.call->read8_2d_t(v.transposed[slots::kRead8_2D_T + s], &d, x, y, result);
  else
    v.call->read8_2d(v.table[slots::kRead8_2D + s], &d, x, y, result);
}
// The 32 floats of the quads of lanes 0-3 and 4-7 in the octet layout.
std::vector<std::uint32_t> octet_of(Layout l, const Lanes16 (&q)[2]) {
  std::vector<std::uint32_t> octet(32);
  for (int half = 0; half < 2; ++half)
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 4; ++c)
        octet[l == Layout::kTransposed ? 8 * c + 4 * half + k : 16 * half + 4 * k + c] =
            channel(q[half], l, k, c);
  return octet;
}
std::vector<std::uint32_t> two_four_wide(const Variant& v, Layout l, SamplerBits s,
                                         const ImageDescriptor& d, const float x[8],
                                         const float y[8]) {
  const Lanes16 q[2] = {read4_2d(v, l, s, d, x, y), read4_2d(v, l, s, d, x + 4, y + 4)};
  return octet_of(l, q);
}
bool same_octet(const std::vector<std::uint32_t>& want, const void* got) {
  for (int i = 0; i < 32; ++i) {
    std::uint32_t b;
    std::memcpy(&b, static_cast<const char*>(got) + 4 * i, 4);
    if (!same_value(b, want[i])) return false;
  }
  return true;
}

// A row of 2^31 texels (8 GiB of zero pages, but for the texels read), presented over
// the same bytes as two rows of 2^30: lane 0 clamped onto the last column (SSE3: onto
// column 0, where u = 2^31 truncates to INT32_MIN) and lanes 1-3 on columns 0, 1 and 2,
// every lane with one tap. Taken as pairs of taps summed, lane 0's 2 * (2^31 - 1) wraps
// to lane 1's less 2, which would pass as a contiguous run from the last column, 20
// bytes of it past the image's end; each lane reads its own texel.
TEST_P(Quad2D, WidestRowKeepsItsLanesApart) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  if (sizeof(void*) == 4) GTEST_SKIP() << "an 8 GiB image does not fit the 32-bit address space";
  const int half = 1 << 30;
  GuardedImage image({half, 2, 1}, GuardAt::kEnd, Fill::kZeroPages);
  image.fill_encoded_columns(0, 3);
  image.fill_encoded_columns(half - 1, half);
  ImageDescriptor d = describe(image, ImageKind::k2D);
  const float s = 2147483648.0f;
  d.maxIndex[0] = 2147483647;
  d.size[0] = s;
  d.maxIndex[1] = 0;
  d.size[1] = 1.0f;
  const Lanes4 want[4] = {v.isa == Isa::kSSE3 ? texel_colour(image, 0, 0)
                                              : texel_colour(image, half - 1, 1),
                          texel_colour(image, 0, 0),
                          texel_colour(image, 1, 0), texel_colour(image, 2, 0)};
  for (SamplerBits sampler : {0x12, 0x1A, 0x1C}) {
    const float n = is_normalized(sampler) ? 1.0f / s : 1.0f;
    const float x[4] = {s * n, 0.5f * n, 1.5f * n, 2.5f * n}, y[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (Layout l : kLayouts) {
      const Lanes16 got = read4_2d(v, l, sampler, d, x, y);
      for (int k = 0; k < 4; ++k)
        for (int ch = 0; ch < 4; ++ch)
          EXPECT_EQ(channel(got, l, k, ch), want[k].bits[ch])
              << v.name << " " << show_call(sampler, l, x, y) << " pixel " << k;
    }
  }
}

// An axis of 2^31 rows, as its size gives it (a small image stands for it, maxIndex
// kept): at y = 2^31, u = 2^31 truncates to INT32_MIN, whose pair of taps, summed,
// wraps onto the sum of lane 0's rows 0 and 1. Lanes 1-3 there clamp onto the last row
// (SSE3: onto row 0, as in WidestRowKeepsItsLanesApart) and read what they read at
// its centre; the rows are not shared, so the read gathers.
TEST_P(Quad2D, TallestAxisKeepsItsRowsApart) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const GuardedImage& image = bilinear_image(0);
  const float s = 2147483648.0f, centre = v.isa == Isa::kSSE3 ? 0.5f : 7.5f;
  for (SamplerBits sampler : {0x12, 0x1A, 0x1C}) {
    const float nx = is_normalized(sampler) ? 1.0f / 16 : 1.0f;
    const float ny = is_normalized(sampler) ? 1.0f / s : 1.0f;
    const float x[4] = {0.7f * nx, 1.7f * nx, 2.7f * nx, 3.7f * nx};
    const float y[4] = {1.2f * ny, s * ny, s * ny, s * ny};
    const float y_centre[4] = {y[0], centre * ny, centre * ny, centre * ny};
    for (Layout l : kLayouts) {
      ImageDescriptor d = describe(image, ImageKind::k2D, fingerprint_constants(l));
      d.size[1] = s;
      const ref::QuadResult want = model(v, l, sampler, d, image, x, y_centre);
      EXPECT_EQ(want.path, QuadPath::kGather);
      const Lanes16 got = read4_2d(v, l, sampler, d, x, y);
      EXPECT_TRUE(same(got, want.values)) << v.name << " " << show_call(sampler, l, x, y)
                                          << "\n  got  " << show(got) << "\n  want "
                                          << show(want.values);
    }
  }
}

// The read of lanes 0-3 followed by the read of lanes 4-7, bit for bit, in the octet's
// layout, and the model's values; exactly the 128 bytes of the buffer written (aligned
// to 32 bytes, or under SSE to 16 only), and the buffer's address returned (both seen
// in the 64-bit build, where a plain first argument takes the place of the hidden
// result address). On padded rows, and on rows at odd addresses (an odd pitch, the
// pixels one byte after a page).
TEST_P(Quad2D, EightWideIsTwoFourWide) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const struct {
    ImageShape shape;
    GuardAt guard;
  } images[] = {{{16, 8, 1, 4 * 16 + 8, 0}, GuardAt::kEnd},
                {{16, 8, 1, 4 * 16 + 1, 0}, GuardAt::kOddStart}};
  for (const auto& [shape, guard] : images) {
    GuardedImage image(shape, guard);
    image.fill_random(31);
    const ImageDescriptor d = describe(image, ImageKind::k2D);
    std::mt19937 rng(32);
    constexpr std::uint8_t kUntouched = 0xA5;
    alignas(64) std::uint8_t buffer[64 + 128 + 64];
    for (int i = 0; i < 40; ++i)
      for (const SamplerBits* list : {kNearestSamplers, kLinearSamplers})
        for (int j = 0; j < 8; ++j)
          for (Layout l : kLayouts) {
            const SamplerBits s = list[j];
            float x[8], y[8];
            random_quad(rng, d, is_normalized(s), x, y);
            random_quad(rng, d, is_normalized(s), x + 4, y + 4);
            const std::vector<std::uint32_t> want = two_four_wide(v, l, s, d, x, y);
            const Lanes16 modelled[2] = {model(v, l, s, d, image, x, y).values,
                                         model(v, l, s, d, image, x + 4, y + 4).values};
            const std::vector<std::uint32_t> model_octet = octet_of(l, modelled);
            const auto check_buffer = [&](std::size_t offset) {
              ASSERT_TRUE(same_octet(want, buffer + offset))
                  << v.name << " sampler " << int(s) << " " << name_of(l) << " rowPitch "
                  << image.row_pitch();
              ASSERT_TRUE(same_octet(model_octet, buffer + offset))
                  << v.name << " sampler " << int(s) << " " << name_of(l) << " rowPitch "
                  << image.row_pitch() << ": not the model's";
              for (std::size_t b = 0; b < sizeof buffer; ++b)
                if (b < offset || b >= offset + 128)
                  ASSERT_EQ(buffer[b], kUntouched) << "byte " << b;
            };
            std::memset(buffer, kUntouched, sizeof buffer);
            read8(v, l, s, d, x, y, buffer + 64);
            check_buffer(64);
            if (v.call->read8_2d_returned) {
              // Not as a C++ object, so the buffer may be aligned to 16 bytes only (SSE).
              const std::size_t offset = v.isa == Isa::kAVX10 ? 64 : 80;
              const EntryPtr e = l == Layout::kTransposed ? v.transposed[slots::kRead8_2D_T + s]
                                                          : v.table[slots::kRead8_2D + s];
              std::memset(buffer, kUntouched, sizeof buffer);
              ASSERT_EQ(v.call->read8_2d_returned(e, &d, x, y, buffer + offset), buffer + offset);
              check_buffer(offset);
            }
            if (HasFatalFailure()) return;
          }
  }
}

// The buffer may overlap the image: nothing is stored until both four-wide reads have
// returned, so lanes 4-7, which read the pixels the result overwrites, see them as
// they were.
TEST_P(Quad2D, EightWideStoresAfterBothReads) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({32, 4, 1}, GuardAt::kStart);  // row 0 starts a page: 128 bytes
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const float x[8] = {3.5f, 9.3f, 20.5f, 30.7f, 0.6f, 7.5f, 16.2f, 31.5f};
  const float y[8] = {2.5f, 2.5f, 1.2f, 2.5f, 0.5f, 0.5f, 0.7f, 0.5f};
  for (SamplerBits s : {0x00, 0x02, 0x10, 0x11, 0x12})
    for (Layout l : kLayouts) {
      image.fill_random(5);
      const std::vector<std::uint32_t> want = two_four_wide(v, l, s, d, x, y);
      read8(v, l, s, d, x, y, image.data());
      EXPECT_TRUE(same_octet(want, image.data()))
          << v.name << " sampler " << int(s) << " " << name_of(l);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, Quad2D, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// The model on seeded random and wild quads, on guarded images touching either end;
// the layouts agree with each other and the variants too, but where stated below.

// Where the variants may differ, lane by lane (for every other lane and input they
// return the same bits):
// - bilinear border colour, a texel-space coordinate of +-inf on an axis: SSE3's floor
//   (from integer conversions) makes the two taps unequal and the weight infinite, so
//   the lane is NaN; the rounding instruction keeps the taps equal and the weight NaN,
//   so the lane is (0, 0, 0, 0) when the call leaves that axis' blend out, else NaN.
//   This is sse3_may_differ, the rule of the single-pixel reads, applied lane by lane.
// Not differences: the repeat and mirrored-repeat reads fold every coordinate the same
// way in all variants (SSE3 included beyond +-2^31 and +-2^32), and NaN and the
// infinities read inside the image there; clamp_edge clamps before any floor.

// Every entry of `samplers` at (x, y): against the model in every variant and layout,
// the layouts against each other, the variants against each other but where the rule
// above lets SSE3 differ.
void check_quad(const ImageDescriptor& d, const GuardedImage& image,
                const std::vector<SamplerBits>& samplers, const float x[4], const float y[4]) {
  check_quads_at(
      samplers, [&](const Variant& v, Layout l, SamplerBits s) { return read4_2d(v, l, s, d, x, y); },
      [&](const Variant& v, Layout l, SamplerBits s) {
        const ref::QuadResult want = model(v, l, s, d, image, x, y);
        return ModelQuad{want.values, ref::to_string(want.path)};
      },
      [&](SamplerBits s, int k) {
        const float lane[4] = {x[k], y[k], 0.0f, 0.0f};
        return sse3_may_differ(s, lane, d, 2);
      },
      [&](SamplerBits s, Layout l) { return show_call(s, l, x, y); });
}

// The variants side by side where their instructions could tell them apart. AVX10 always
// returns the bits of SSE41; SSE3 too, lane by lane, but where a row says otherwise.
TEST(Quad2DVariants, AgreeExceptWhereStated) {
  enum Lane { kSame, kSse3NaNOthersZero, kNaNEverywhere };
  struct Row {
    const char* what;
    SamplerBits sampler;
    float x[4], y[4];
    Lane lanes[4];
  };
  const float c = 1.5f;  // a texel centre
  // clang-format off
  const Row rows[] = {
      {"border, +inf x, no lane needs a second column", 0x11,
       {kInf, 1.5f, 2.5f, 3.5f}, {c, c, c, c}, {kSse3NaNOthersZero, kSame, kSame, kSame}},
      {"border, -inf y, no lane needs a second row", 0x11,
       {1.5f, 2.5f, 0.5f, 3.5f}, {c, -kInf, c, c}, {kSame, kSse3NaNOthersZero, kSame, kSame}},
      {"border, normalized x whose texel-space value overflows to inf", 0x19,
       {0.125f, 1e38f, 0.375f, 0.625f}, {0.5f, 0.5f, 0.5f, 0.5f}, {kSame, kSse3NaNOthersZero, kSame, kSame}},
      {"border, +inf x, another lane needs a second column", 0x11,
       {kInf, 1.7f, 2.5f, 3.5f}, {c, c, c, c}, {kNaNEverywhere, kSame, kSame, kSame}},
      {"border, NaN", 0x11,
       {kNaN, 1.5f, 2.5f, 3.5f}, {c, c, kNaN, c}, {kNaNEverywhere, kSame, kNaNEverywhere, kSame}},
      {"border, finite beyond +-2^31", 0x11,
       {3e9f, -3e9f, 1.5f, 2.5f}, {c, c, 3e38f, -2147483904.0f}, {kSame, kSame, kSame, kSame}},
      {"repeat beyond the SSE3 integer range", 0x1B,
       {3e9f, -3e9f, 4294967296.0f, -2147483904.0f}, {1e30f, -1e30f, 0.3f, 2147483648.0f}, {kSame, kSame, kSame, kSame}},
      {"repeat beyond the SSE3 integer range, nearest", 0x0B,
       {3e9f, -3e9f, 4294967296.0f, -2147483904.0f}, {1e30f, -1e30f, 0.3f, 2147483648.0f}, {kSame, kSame, kSame, kSame}},
      {"mirror beyond the SSE3 integer range", 0x1C,
       {5e9f, -5e9f, 8589934592.0f, 4294967808.0f}, {1e30f, 0.3f, -8589934592.0f, 3e38f}, {kSame, kSame, kSame, kSame}},
      {"mirror beyond the SSE3 integer range, nearest", 0x0C,
       {5e9f, -5e9f, 8589934592.0f, 4294967808.0f}, {1e30f, 0.3f, -8589934592.0f, 3e38f}, {kSame, kSame, kSame, kSame}},
      {"repeat and mirror outside their domain", 0x1B,
       {kNaN, kInf, -kInf, 0.3f}, {0.3f, kNaN, kInf, -kInf}, {kSame, kSame, kSame, kSame}},
      {"mirror outside its domain", 0x1C,
       {kNaN, kInf, -kInf, 0.3f}, {0.3f, kNaN, kInf, -kInf}, {kSame, kSame, kSame, kSame}},
      {"clamp_edge, NaN and infinities", 0x12,
       {kNaN, kInf, -kInf, 3e9f}, {-kInf, kNaN, kInf, -3e9f}, {kSame, kSame, kSame, kSame}},
      {"clamp_none outside its domain", 0x10,
       {kNaN, kInf, -kInf, 3e9f}, {-kInf, kNaN, kInf, -3e9f}, {kSame, kSame, kSame, kSame}},
      {"clamp_none outside its domain, nearest", 0x00,
       {kNaN, kInf, -kInf, -3e9f}, {-kInf, kNaN, kInf, -1.5f}, {kSame, kSame, kSame, kSame}},
  };
  // clang-format on
  for (const Variant& v : variants()) U8T_REQUIRE_VARIANT(v);
  const Variant &sse3 = variants()[0], &sse41 = variants()[1], &avx10 = variants()[2];
  GuardedImage image({4, 4, 1});
  image.fill_random(21);
  const ImageDescriptor d = describe(image, ImageKind::k2D);
  const auto all_nan = [](const Lanes16& q, Layout l, int k) {
    for (int ch = 0; ch < 4; ++ch)
      if (!std::isnan(as_float(channel(q, l, k, ch)))) return false;
    return true;
  };
  for (const Row& r : rows)
    for (Layout l : kLayouts) {
      SCOPED_TRACE(std::string(r.what) + ": " + show_call(r.sampler, l, r.x, r.y));
      const Lanes16 a = read4_2d(sse3, l, r.sampler, d, r.x, r.y);
      const Lanes16 b = read4_2d(sse41, l, r.sampler, d, r.x, r.y);
      EXPECT_TRUE(same(b, read4_2d(avx10, l, r.sampler, d, r.x, r.y)));
      for (int k = 0; k < 4; ++k) switch (r.lanes[k]) {
          case kSame:
            for (int ch = 0; ch < 4; ++ch)
              EXPECT_TRUE(same_value(channel(a, l, k, ch), channel(b, l, k, ch))) << show(a) << "\n"
                                                                                  << show(b);
            break;
          case kSse3NaNOthersZero:
            EXPECT_TRUE(all_nan(a, l, k)) << "pixel " << k << ": " << show(a);
            for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(channel(b, l, k, ch), 0u) << show(b);
            break;
          case kNaNEverywhere:
            EXPECT_TRUE(all_nan(a, l, k) && all_nan(b, l, k)) << show(a) << "\n" << show(b);
            break;
        }
    }
}

std::vector<SamplerBits> built_samplers(bool normalized) {
  std::vector<SamplerBits> out;
  for (const SamplerBits* list : {kNearestSamplers, kLinearSamplers})
    for (int k = 0; k < 8; ++k)
      if (is_normalized(list[k]) == normalized) out.push_back(list[k]);
  return out;
}

// Padded rows where the pitch is given; widths below and above the 4 and 8 columns
// of the row-wise loads. The last two have odd pitches, so that rows (and row-wise
// loads) start at every byte alignment, the first row too in an image guarded at its
// end (their byte extents are odd).
const ImageShape kShapes[] = {{1, 1, 1},
                              {4, 4, 1, 4 * 4 + 8, 0},
                              {5, 3, 1, 4 * 5 + 12, 0},
                              {9, 2, 1},
                              {8, 6, 1, 4 * 8 + 4, 0},
                              {16, 8, 1},
                              {3, 7, 1},
                              {2, 1, 1},
                              {1, 4, 1, 7, 0},
                              {9, 4, 1, 4 * 9 + 1, 0}};

TEST(Quad2DModel, RandomQuads) {
  std::mt19937 rng(20240612);
  for (const ImageShape& shape : kShapes)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image(shape, guard);
      image.fill_random(rng());
      const ImageDescriptor d = describe(image, ImageKind::k2D);
      for (int i = 0; i < 600; ++i) {
        const bool normalized = rng() % 2;
        float x[4], y[4];
        random_quad(rng, d, normalized, x, y);
        check_quad(d, image, built_samplers(normalized), x, y);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
}

// Every wild value on each axis of each lane, the other lanes on random texels.
TEST(Quad2DModel, WildCoordinatesStayInside) {
  std::mt19937 rng(7);
  for (const ImageShape& shape : {kShapes[0], kShapes[2], kShapes[5]})
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image(shape, guard);
      image.fill_random(rng());
      const ImageDescriptor d = describe(image, ImageKind::k2D);
      for (float wx : kWild)
        for (float wy : kWild)
          for (bool normalized : {false, true}) {
            float x[4], y[4];
            for (int k = 0; k < 4; ++k) {
              x[k] =
                  (static_cast<float>(rng() % shape.width) + 0.5f) / (normalized ? d.size[0] : 1);
              y[k] =
                  (static_cast<float>(rng() % shape.height) + 0.5f) / (normalized ? d.size[1] : 1);
            }
            const int lane = static_cast<int>(rng() % 4);
            x[lane] = wx;
            y[lane] = wy;
            check_quad(d, image, built_samplers(normalized), x, y);
            if (::testing::Test::HasFatalFailure()) return;
          }
    }
}

}  // namespace
}  // namespace u8t
