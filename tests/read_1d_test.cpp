// 1D images and 1D arrays with float coordinates through the table slots of every
// variant: the border-colour bilinear entries that filter along x only (slots 0x11 and
// 0x19 of the 1D and 1D-array blocks), and the whole of both blocks under the two ways
// a host presents the one row (rowPitch 0, or y at the row's centre), and with a y lane
// and rowPitch that break that presentation, on guarded images where a read of any
// other row faults.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/float_reads.h"
#include "support/image.h"
#include "support/records.h"
#include "support/reference.h"
#include "support/reference_sampling.h"
#include "support/reference_volume.h"
#include "support/variants.h"

namespace u8t {
namespace {

using unorm8_1rgb::ImageDescriptor;
using unorm8_1rgb::SamplerBits;
namespace slots = unorm8_1rgb::slots;

// The two row kinds and their blocks.
struct RowKind {
  const char* name;
  ImageKind kind;
  int block;           // the 1D or the 1D-array block
  int full_block;      // the 2D or 2D-array block whose entries the block shares
  int layers;          // of the test images
};
const RowKind kRowKinds[] = {
    {"1D", ImageKind::k1D, slots::kRead1D_ff, slots::kRead2D_ff, 1},
    {"1D array", ImageKind::k1DArray, slots::kRead1DArray_ff, slots::kRead2DArray_ff, 3},
};

bool own_entry(SamplerBits s) { return s == 0x11 || s == 0x19; }

Lanes4 read(const Variant& v, int block, SamplerBits s, const ImageDescriptor& d, float x,
            float y, float layer, float w = kNaN) {
  const float coord[4] = {x, y, layer, w};
  return v.call->read_ff(v.transposed[block + s], &d, coord);
}

// The model of slot `s` of a row kind's block.
Lanes4 model(const RowKind& k, const Variant& v, SamplerBits s, const ImageDescriptor& d,
             const GuardedImage& image, const float coord[4]) {
  const int layer = k.kind == ImageKind::k1D ? 0 : ref::array_layer(coord[2], d.size[2]);
  if (own_entry(s)) return ref::read_row_linear(d, image, is_normalized(s), coord, v.isa, layer);
  return is_linear(s) ? ref::read_2d_linear(d, image, s, coord, v.isa, layer)
                      : ref::read_2d_nearest(d, image, s, true, coord, v.isa, layer);
}

std::string describe_call(SamplerBits s, const float c[4], std::int64_t pitch) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "sampler 0x%02x at (%.9g, %.9g, %.9g, %.9g) rowPitch %lld",
                unsigned(s), double(c[0]), double(c[1]), double(c[2]), double(c[3]),
                static_cast<long long>(pitch));
  return buf;
}

// Per lane, in (R, G, B, A) order, of colours given as lanes.
Lanes4 fade_in(const Lanes4& t, float w) {  // 0 + w * (t - 0)
  Lanes4 out;
  for (int k = 0; k < 4; ++k) out.bits[k] = bits(0.0f + w * (as_float(t.bits[k]) - 0.0f));
  return out;
}
Lanes4 fade_out(const Lanes4& t, float w) {  // t + w * (0 - t)
  Lanes4 out;
  for (int k = 0; k < 4; ++k) {
    const float c = as_float(t.bits[k]);
    out.bits[k] = bits(c + w * (0.0f - c));
  }
  return out;
}
// The raw blend of two texels, scaled.
Lanes4 raw_blend(Texel a, Texel b, float w) {
  const float* scale = standard_constants().read.unormScale;
  return ref::to_colour(ref::scaled(ref::blend(ref::raw_texel(a), ref::raw_texel(b), w), scale));
}

class Read1D : public ::testing::TestWithParam<Variant> {};

// The 1D and 1D-array entries on a row of width 4, whatever y, lane 3 and rowPitch
// hold; the normalized entry at x / 4 gives the same bits.
TEST_P(Read1D, RowEntriesEdgeCases) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const float* scale = standard_constants().read.unormScale;
  for (const RowKind& k : kRowKinds)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      GuardedImage image({4, 1, k.layers}, guard);
      image.fill_random(41);
      const int layer = k.layers - 2 < 0 ? 0 : k.layers - 2;
      const auto t = [&](int x) { return image.texel(x, 0, layer); };
      const auto scaled = [&](int x) { return ref::texel_to_float(t(x), scale); };
      struct Case {
        float x;
        Lanes4 want;
      };
      const Lanes4 zero = ref::border_colour();
      const Case cases[] = {
          {0.5f, scaled(0)},
          {1.5f, scaled(1)},
          {1.75f, raw_blend(t(1), t(2), 0.25f)},
          {3.5f, scaled(3)},
          {0.25f, fade_in(scaled(0), 0.75f)},  // tap -1 outside: A = 0.75
          {4.0f, fade_out(scaled(3), 0.5f)},   // tap 4 outside: A = 0.5
          {4.25f, fade_out(scaled(3), 0.75f)},
          {-0.5f, zero}, {-0.6f, zero}, {4.5f, zero}, {4.6f, zero}, {kNaN, zero}, {kInf, zero},
          {-kInf, zero}, {3.0e9f, zero}, {-3.0e9f, zero}, {2147483520.0f, zero},
      };
      ImageDescriptor d = describe(image, k.kind);
      for (std::int64_t pitch : {std::int64_t{0}, std::int64_t{16}, std::int64_t{2048}}) {
        d.rowPitch = pitch;
        for (const Case& c : cases)
          for (float y : {0.0f, 0.5f, 7.0f, -1.0f, kNaN, -3.0e9f}) {
            const std::string what = std::string(k.name) + " x " + std::to_string(c.x) + " y " +
                                     std::to_string(y) + " pitch " + std::to_string(pitch);
            U8T_EXPECT_BITS(read(v, k.block, 0x11, d, c.x, y, float(layer)), c.want, what);
            U8T_EXPECT_BITS(read(v, k.block, 0x19, d, c.x / 4, y, float(layer)), c.want,
                            "normalized " << what);
          }
      }
    }
}

// On the one-row image at y = 0.5 the 1D entries give what the 2D (2D-array) border
// entries give, but where no tap is inside and the weight is not finite: there the 2D
// read blends two outside zeros (NaN), the 1D entry returns (0, 0, 0, 0). At y = 0 the
// 2D read also takes the row above as border with weight 0.5.
TEST_P(Read1D, AgainstTheBorderReadOfTheFullBlock) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  for (const RowKind& k : kRowKinds) {
    GuardedImage image({5, 1, k.layers});
    image.fill_random(42);
    const ImageDescriptor d = describe(image, k.kind);
    std::mt19937 rng(43);
    for (int i = 0; i < 2000; ++i) {
      const bool normalized = i % 2;
      const SamplerBits s = normalized ? 0x19 : 0x11;
      const float x = random_lane(rng, 5.0f, normalized);
      const float z = random_layer(rng, float(k.layers));
      const Lanes4 own = read(v, k.block, s, d, x, 0.5f, z);
      const Lanes4 full = read(v, k.full_block, s, d, x, 0.5f, z);
      const float n = normalized ? 5.0f * x : x;
      if (std::isnan(n)) {
        EXPECT_TRUE(ref::same_bits(own, ref::border_colour())) << k.name << " " << x;
        EXPECT_TRUE(all_nan(full)) << k.name << " " << x;
      } else if (std::isinf(n)) {
        EXPECT_TRUE(ref::same_bits(own, ref::border_colour())) << k.name << " " << x;
        if (v.isa == Isa::kSSE3)
          EXPECT_TRUE(all_nan(full)) << k.name << " " << x;
        else
          EXPECT_TRUE(ref::same_bits(full, ref::border_colour())) << k.name << " " << x;
      } else {
        U8T_EXPECT_BITS(own, full, k.name << " x " << x << " layer " << z);
      }
    }
    // (1.5, 0): the 2D read takes half of texel 1, alpha included; the 1D entry all.
    const int layer = k.layers - 1;
    const Lanes4 t1 = ref::texel_to_float(image.texel(1, 0, layer), standard_constants().read.unormScale);
    Lanes4 half;
    for (int c = 0; c < 4; ++c) {
      const float f = as_float(t1.bits[c]);
      half.bits[c] = bits(0.0f + 0.5f * (f - 0.0f));
    }
    U8T_EXPECT_BITS(read(v, k.full_block, 0x11, d, 1.5f, 0.0f, float(layer)), half, k.name);
    U8T_EXPECT_BITS(read(v, k.block, 0x11, d, 1.5f, 0.0f, float(layer)), t1, k.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, Read1D, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every slot of both blocks against the model, on one-row images (padded layers for
// the 1D array) guarded at either end or with their pixels one byte after the page
// before them (every texel, and every layer, then at an odd address):
// - under each host presentation, where the y lane never changes the result: it equals
//   the read at y = 0.5;
// - with a rowPitch of 2048 and any y (the presentation broken), where the 1D entries
//   still read row 0 and every other entry reads only inside the image (the nearest
//   clamp_none entries but for y at or below -1, which the caller keeps from them).
TEST(Read1DModel, BothBlocksUnderEveryPresentation) {
  std::mt19937 rng(20240614);
  for (const RowKind& k : kRowKinds)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart, GuardAt::kOddStart})
      for (int width : {1, 4, 7}) {
        GuardedImage image({width, 1, k.layers, 0, 4 * width + 8}, guard);
        image.fill_random(rng());
        const ImageDescriptor centre = describe_one_row(image, k.kind, OneRow::kRowCentre);
        ImageDescriptor broken = centre;
        broken.rowPitch = 2048;
        for (int i = 0; i < 300; ++i) {
          const bool normalized = rng() % 2;
          const float x = random_lane(rng, float(width), normalized);
          const float z = random_layer(rng, float(k.layers));
          const float w = kWild[rng() % kWildCount];
          struct Presentation {
            const ImageDescriptor d;
            float y;
            bool in_contract;
          };
          std::uniform_real_distribution<float> unit(0.0f, 1.0f);
          const Presentation presentations[] = {
              {describe_one_row(image, k.kind, OneRow::kZeroPitch),
               i % 3 ? unit(rng) : one_row_y(OneRow::kZeroPitch), true},
              {centre, one_row_y(OneRow::kRowCentre), true},
              {broken, random_lane(rng, 1.0f, normalized), false},
          };
          for (const Presentation& p : presentations)
            for (const SamplerBits* list : {kNearestSamplers, kLinearSamplers})
              for (int j = 0; j < 8; ++j) {
                const SamplerBits s = list[j];
                if (!is_linear(s) && mode_of(s) == unorm8_1rgb::kClampNone &&
                    ((is_normalized(s) ? p.d.size[0] * x : x) <= -1.0f || p.y <= -1.0f))
                  continue;
                const float coord[4] = {x, p.y, z, w};
                for (const Variant& v : variants()) {
                  if (!v.supported()) continue;
                  const Lanes4 got = v.call->read_ff(v.transposed[k.block + s], &p.d, coord);
                  const Lanes4 want = model(k, v, s, p.d, image, coord);
                  ASSERT_TRUE(ref::same_bits(got, want))
                      << k.name << " " << v.name << " " << describe_call(s, coord, p.d.rowPitch)
                      << ": got " << ref::to_string(got, true) << " want "
                      << ref::to_string(want, true);
                  if (p.in_contract) {
                    const Lanes4 at_centre = read(v, k.block, s, centre, x, 0.5f, z, w);
                    ASSERT_TRUE(ref::same_bits(got, at_centre))
                        << k.name << " " << v.name << " " << describe_call(s, coord, p.d.rowPitch)
                        << " differs from y = 0.5: " << ref::to_string(at_centre, true);
                  }
                }
              }
        }
      }
}

}  // namespace
}  // namespace u8t
