// Four-wide 3D reads of both result layouts, through the table slots of every variant:
// the nearest index rules and a few trilinear results spelled out, the scalar
// reference model on seeded random and wild coordinates (on guarded images, so that a
// read outside the image faults), the agreement of the layouts, of the variants and
// of the lanes, and the pitches' high halves.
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
#include "support/reference_quad3d.h"
#include "support/variants.h"

namespace u8t {
namespace {

using unorm8_1rgb::AddressMode;
using unorm8_1rgb::ImageDescriptor;
using unorm8_1rgb::kClamp;
using unorm8_1rgb::kClampNone;
using unorm8_1rgb::kClampMirroredRepeat;
using unorm8_1rgb::kClampRepeat;
using unorm8_1rgb::SamplerBits;
namespace slots = unorm8_1rgb::slots;

constexpr SamplerBits kSamplers[] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                                     0x10, 0x11, 0x12, 0x18, 0x19, 0x1A, 0x1B, 0x1C};

unorm8_1rgb::EntryPtr entry(const Variant& v, Layout l, SamplerBits s) {
  return l == Layout::kTransposed ? v.transposed[slots::kRead4_3D_T + s]
                                  : v.table[slots::kRead4_3D + s];
}

Lanes16 read4(const Variant& v, Layout l, SamplerBits s, const ImageDescriptor& d,
              const float x[4], const float y[4], const float z[4]) {
  return v.call->read4_3d(entry(v, l, s), &d, x, y, z);
}

Lanes16 model(const Variant& v, Layout l, SamplerBits s, const ImageDescriptor& d,
              const GuardedImage& image, const float x[4], const float y[4], const float z[4]) {
  return ref::read4_3d(d, image, s, l == Layout::kTransposed, x, y, z, v.isa);
}

// The lanes of maxIndex and size that no entry reads hold junk.
ImageDescriptor describe3d(const GuardedImage& image) {
  ImageDescriptor d = describe(image, ImageKind::k3D);
  d.maxIndex[3] = -7;
  d.size[3] = kNaN;
  return d;
}

// Padded rows and slices (the padding is poisoned), so that a wrong pitch shows.
ImageShape padded(int w, int h, int depth) {
  const std::int64_t row = 4 * w + 12;
  return {w, h, depth, row, row * h + 20};
}

const float* unorm_scale() { return standard_constants().read.unormScale; }
Lanes4 texel_float(const GuardedImage& image, int x, int y, int z) {
  return ref::texel_to_float(image.texel(x, y, z), unorm_scale());
}

class Quad3D : public ::testing::TestWithParam<Variant> {};

// ---------------------------------------------------------------------------------
// Nearest index rules on a 5 x 5 x 5 image, one axis at a time: lane 0 holds the case
// on that axis and the centre of texel 2 on the others; lanes 1-3 read fixed texels
// (so an outside lane 0 sits beside inside lanes).

struct NearestCase {
  SamplerBits sampler;
  float s;
  int index;  // -1: the border colour
};

// clang-format off
const NearestCase kNearestCases[] = {
    // clamp_none: bounded above only
    {0x00, 4.9f, 4}, {0x00, 7.0f, 4}, {0x00, kNaN, 4}, {0x00, kInf, 4}, {0x00, -0.5f, 0},
    {0x08, 1.0f, 4}, {0x08, 0.99f, 4}, {0x08, 0.0f, 0}, {0x08, -0.1f, 0},
    // clamp_edge
    {0x02, 5.0f, 4}, {0x02, 4.999f, 4}, {0x02, kNaN, 4}, {0x02, kInf, 4}, {0x02, -3.0f, 0},
    {0x02, -kInf, 0}, {0x0A, 1.0f, 4}, {0x0A, 2.0f, 4}, {0x0A, -0.1f, 0}, {0x0A, 0.5f, 2},
    {0x0A, kNaN, 4},
    // clamp (border colour)
    {0x01, -0.5f, -1}, {0x01, 5.0f, -1}, {0x01, kNaN, -1}, {0x01, kInf, -1}, {0x01, -kInf, -1},
    {0x01, 1.0e10f, -1}, {0x01, -0.0f, 0}, {0x01, 0.0f, 0}, {0x01, 4.999f, 4},
    {0x09, 1.0f, -1}, {0x09, 0.999f, 4}, {0x09, -0.0f, 0}, {0x09, -1.0e-30f, -1},
    // clamp_repeat
    {0x0B, -0.25f, 3}, {0x0B, 1.0f, 0}, {0x0B, 2.5f, 2}, {0x0B, -1.0e-10f, 0},
    {0x0B, 0.9999999f, 4}, {0x0B, 3.0e9f, 0}, {0x0B, -3.0e9f, 0}, {0x0B, 2147483648.0f, 0},
    {0x0B, -2147483648.0f, 0},
    // clamp_mirrored_repeat
    {0x0C, 0.5f, 2}, {0x0C, 1.0f, 4}, {0x0C, 1.25f, 3}, {0x0C, -0.25f, 1}, {0x0C, 2.0f, 0},
    {0x0C, 3.0f, 4}, {0x0C, 5.0f, 4}, {0x0C, -1.0f, 4}, {0x0C, 6.0e9f, 0},
    {0x0C, -4294967296.0f, 0},
};
// clang-format on

TEST_P(Quad3D, NearestIndexRules) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(padded(5, 5, 5));
  const ImageDescriptor d = describe3d(image);
  const int fixed[3][3] = {{1, 3, 0}, {4, 0, 2}, {0, 4, 4}};  // texels of lanes 1-3
  for (const NearestCase& c : kNearestCases) {
    const auto at = [&](int i) { return is_normalized(c.sampler) ? (i + 0.5f) / 5 : i + 0.5f; };
    for (int axis = 0; axis < 3; ++axis) {
      float coord[3][4];  // [axis][lane]
      for (int k = 1; k < 4; ++k)
        for (int a = 0; a < 3; ++a) coord[a][k] = at(fixed[k - 1][a]);
      for (int a = 0; a < 3; ++a) coord[a][0] = a == axis ? c.s : at(2);
      for (Layout l : kLayouts) {
        Lanes16 want{};
        if (c.index >= 0)
          set_pixel(want, l, 0,
                    texel_float(image, axis == 0 ? c.index : 2, axis == 1 ? c.index : 2,
                                axis == 2 ? c.index : 2));
        for (int k = 1; k < 4; ++k)
          set_pixel(want, l, k,
                    texel_float(image, fixed[k - 1][0], fixed[k - 1][1], fixed[k - 1][2]));
        const Lanes16 got = read4(v, l, c.sampler, d, coord[0], coord[1], coord[2]);
        U8T_EXPECT_QUAD(got, want, show_call(c.sampler, l, coord[0], coord[1], coord[2]));
      }
    }
  }
}

// ---------------------------------------------------------------------------------
// Trilinear results spelled out.

// Every trilinear sampler on a 2 x 2 x 2 image whose R byte is 0 at x = 0 and 255 at
// x = 1 (G 77, B 200 everywhere), halfway on every axis: R is exactly 0.5. And the
// order of the blend's operations: columns 1 and 2 of a 4 x 1 x 1 image with R bytes
// 1 and 0, blended with weight 0.75 as a + w * (b - a) on scaled texels, give R =
// 0x3a808080 (a fused multiply-add, (1 - w) * a + w * b or a blend of the bytes scaled
// afterwards give 0x3a808081).
TEST_P(Quad3D, TrilinearArithmetic) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage cube(padded(2, 2, 2));
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        cube.set_texel(x, y, z, Texel{0x12, static_cast<std::uint8_t>(x ? 255 : 0), 77, 200});
  GuardedImage row(padded(4, 1, 1));
  row.set_texel(1, 0, 0, Texel{0x00, 1, 0, 0});
  row.set_texel(2, 0, 0, Texel{0x00, 0, 0, 0});
  const ImageDescriptor dc = describe3d(cube), dr = describe3d(row);
  const float scale = unorm_scale()[0];
  for (SamplerBits s : kLinearSamplers) {
    const bool n = is_normalized(s);
    const float half[4] = {n ? 0.5f : 1.0f, n ? 0.5f : 1.0f, n ? 0.5f : 1.0f, n ? 0.5f : 1.0f};
    const float x[4] = {n ? 0.5625f : 2.25f, n ? 0.5625f : 2.25f, n ? 0.5625f : 2.25f,
                        n ? 0.5625f : 2.25f};
    const float centre[4] = {0.5f, 0.5f, 0.5f, 0.5f};  // the single row and slice
    for (Layout l : kLayouts) {
      Lanes16 got = read4(v, l, s, dc, half, half, half);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(channel(got, l, k, 0), bits(0.5f)) << show_call(s, l, half, half, half);
        EXPECT_EQ(channel(got, l, k, 1), bits(77 * scale));
        EXPECT_EQ(channel(got, l, k, 2), bits(200 * scale));
        EXPECT_EQ(channel(got, l, k, 3), bits(1.0f));
      }
      got = read4(v, l, s, dr, x, centre, centre);
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(channel(got, l, k, 0), 0x3a808080u) << show_call(s, l, x, centre, centre);
    }
  }
}

// Border colour near the faces of a 4 x 4 x 4 image (unnormalized): outside corners
// count as (0, 0, 0, 0), so colour and alpha fade with the weight of the inside ones.
TEST_P(Quad3D, TrilinearBorderFades) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(padded(4, 4, 4));
  ImageDescriptor d = describe3d(image);
  const auto scaled = [&](float w, int x, int y, int z) {
    Lanes4 c = texel_float(image, x, y, z);
    for (std::uint32_t& b : c.bits) b = bits(w * as_float(b));
    return c;
  };
  const float u = -0.4f + -0.5f;
  struct Case {
    float x, y, z;
    Lanes4 want;
  };
  const Case cases[] = {
      {1.5f, 1.5f, 1.5f, texel_float(image, 1, 1, 1)},
      {0.25f, 1.5f, 1.5f, scaled(0.75f, 0, 1, 1)},  // indices -1 and 0, weight 0.75
      {4.0f, 1.5f, 1.5f, scaled(0.5f, 3, 1, 1)},    // indices 3 and 4, weight 0.5
      {0.0f, 0.0f, 0.0f, scaled(0.125f, 0, 0, 0)},  // only T111 inside
      {-0.0f, 2.5f, 0.5f, scaled(0.5f, 0, 2, 0)},
      {-0.4f, 1.5f, 2.5f, scaled(u - std::floor(u), 0, 1, 2)},  // alpha 0.100000024
      {-0.5f, 1.5f, 1.5f, ref::border_colour()},    // both x indices outside
      {1.5f, 4.5f, 1.5f, ref::border_colour()},
      {1.5f, 1.5f, 3.0e9f, ref::border_colour()},
  };
  for (SamplerBits s : {SamplerBits{0x11}, SamplerBits{0x19}}) {
    for (std::size_t first = 0; first < std::size(cases); first += 4) {
      float x[4], y[4], z[4];
      for (Layout l : kLayouts) {
        Lanes16 want{};
        for (int k = 0; k < 4; ++k) {
          const Case& c = cases[(first + k) % std::size(cases)];
          const float norm = is_normalized(s) ? 0.25f : 1.0f;  // exact: 4 texels an axis
          x[k] = c.x * norm, y[k] = c.y * norm, z[k] = c.z * norm;
          set_pixel(want, l, k, c.want);
        }
        U8T_EXPECT_QUAD(read4(v, l, s, d, x, y, z), want, show_call(s, l, x, y, z));
      }
    }
  }
  // An axis of no texel: every corner outside, nothing read.
  d.maxIndex[2] = -1;
  const float c[4] = {1.5f, 2.0f, 0.5f, 3.25f};
  for (Layout l : kLayouts)
    U8T_EXPECT_QUAD(read4(v, l, 0x11, d, c, c, c), Lanes16{}, "maxIndex.z = -1");
}

// ---------------------------------------------------------------------------------
// The model on seeded random coordinates: every sampler and layout, coordinates
// around the image (within the caller's limits under clamp_none), often on texel
// centres and faces, so that weights of 0 and single-texel axes occur.

// A coordinate for sampler s on an axis of `size` texels, within the caller's limits
// under clamp_none: trilinear reads inside [0.5, S - 0.5], nearest ones above -1.
float random_coordinate(std::mt19937& rng, SamplerBits s, float size) {
  const AddressMode mode = mode_of(s);
  float lo = -1.5f, hi = size + 1.5f;  // texel space
  if (mode == kClampNone) {
    if (is_linear(s))
      lo = 0.5f, hi = size - 0.5f;
    else
      lo = -0.9f, hi = size + 2.0f;
  } else if (mode == kClampRepeat || mode == kClampMirroredRepeat) {
    lo = -3.0f * size, hi = 3.0f * size;
  }
  float t = random_in(rng, lo, hi);
  if (mode == kClampNone && is_linear(s) && is_normalized(s)) {
    // S * (t / S) may round just outside [0.5, S - 0.5].
    t = std::fmin(std::fmax(t, 0.5f + 1e-3f), size - 0.5f - 1e-3f);
  }
  return is_normalized(s) ? t / size : t;
}

// Four lanes on each axis of d, each drawn by draw(rng, s, size of the axis).
using Draw = float (*)(std::mt19937&, SamplerBits, float);
void draw_lanes(std::mt19937& rng, SamplerBits s, const ImageDescriptor& d, Draw draw,
                float c[3][4]) {
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < 4; ++k) c[axis][k] = draw(rng, s, d.size[axis]);
}

// Both layouts of the entry against the model at the lanes c.
void expect_model(const Variant& v, SamplerBits s, const ImageDescriptor& d,
                  const GuardedImage& image, const float c[3][4]) {
  for (Layout l : kLayouts)
    U8T_EXPECT_QUAD(read4(v, l, s, d, c[0], c[1], c[2]), model(v, l, s, d, image, c[0], c[1], c[2]),
                    show_call(s, l, c[0], c[1], c[2]));
}

// On padded rows and slices, and on rows and slices at odd addresses (odd pitches, the
// pixels one byte after a page).
TEST_P(Quad3D, ModelOnRandomCoordinates) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const struct {
    ImageShape shape;
    GuardAt guard;
  } images[] = {{padded(5, 4, 3), GuardAt::kEnd},
                {{5, 4, 3, 4 * 5 + 1, (4 * 5 + 1) * 4 + 3}, GuardAt::kOddStart}};
  std::mt19937 rng(17);
  for (const auto& [shape, guard] : images) {
    GuardedImage image(shape, guard);
    image.fill_random(3);
    const ImageDescriptor d = describe3d(image);
    for (SamplerBits s : kSamplers) {
      for (int call = 0; call < 300; ++call) {
        float c[3][4];
        draw_lanes(rng, s, d, random_coordinate, c);
        expect_model(v, s, d, image, c);
      }
    }
  }
}

// ---------------------------------------------------------------------------------
// Wild coordinates on images whose first or last byte touches a guard page: every
// mode but clamp_none reads only texels of the image (a read outside faults) and
// returns what the model gives, NaN for NaN. The values include the ends of the
// ranges in which the SSE3 variant forms floor and rint by integer conversion.

float wild_or_plain(std::mt19937& rng, SamplerBits s, float size) {
  if (rng() % 2) return kWild[rng() % kWildCount];
  return random_coordinate(rng, s, size);
}

TEST_P(Quad3D, WildCoordinatesOnGuardedImages) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  for (GuardAt guard : {GuardAt::kStart, GuardAt::kEnd}) {
    for (const ImageShape& shape : {ImageShape{5, 4, 3}, padded(4, 3, 2), ImageShape{1, 1, 1}}) {
      GuardedImage image(shape, guard);
      image.fill_random(5);
      const ImageDescriptor d = describe3d(image);
      std::mt19937 rng(23);
      for (SamplerBits s : kSamplers) {
        if (mode_of(s) == kClampNone) continue;
        for (int call = 0; call < 200; ++call) {
          float c[3][4];
          draw_lanes(rng, s, d, wild_or_plain, c);
          expect_model(v, s, d, image, c);
        }
      }
    }
  }
}

// clamp_none leaves coordinates below the image (and beyond it for trilinear reads) to
// the caller; the entries still read nothing outside the image for them.
TEST_P(Quad3D, ClampNoneOutsideItsLimitsReadsInside) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  for (GuardAt guard : {GuardAt::kStart, GuardAt::kEnd}) {
    GuardedImage image({4, 3, 2}, guard);
    const ImageDescriptor d = describe3d(image);
    std::mt19937 rng(29);
    for (SamplerBits s : {SamplerBits{0x00}, SamplerBits{0x08}, SamplerBits{0x10},
                          SamplerBits{0x18}}) {
      for (int call = 0; call < 100; ++call) {
        float c[3][4];
        for (auto& axis : c)
          for (float& value : axis) value = rng() % 2 ? kWild[rng() % kWildCount] : -7.0f;
        for (Layout l : kLayouts) (void)read4(v, l, s, d, c[0], c[1], c[2]);
      }
    }
  }
}

// ---------------------------------------------------------------------------------
// Lanes are independent (rotating the coordinates rotates the pixels), and only the
// low 32 bits of the pitches take part in an address.
TEST_P(Quad3D, LanesAndPitches) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(padded(5, 4, 3));
  image.fill_random(9);
  const ImageDescriptor d = describe3d(image);
  ImageDescriptor high = d;
  high.rowPitch += std::int64_t{5} << 32;
  high.slicePitch += std::int64_t{3} << 32;
  std::mt19937 rng(31);
  for (SamplerBits s : kSamplers) {
    for (int call = 0; call < 40; ++call) {
      float c[3][4], r[3][4];
      draw_lanes(rng, s, d, mode_of(s) == kClampNone ? random_coordinate : wild_or_plain, c);
      for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 4; ++k) r[axis][k] = c[axis][(k + 1) % 4];
      for (Layout l : kLayouts) {
        Lanes16 got = read4(v, l, s, d, c[0], c[1], c[2]);
        U8T_EXPECT_QUAD(read4(v, l, s, high, c[0], c[1], c[2]), got,
                        "pitches with high bits: " << show_call(s, l, c[0], c[1], c[2]));
        const Lanes16 rotated = read4(v, l, s, d, r[0], r[1], r[2]);
        Lanes16 want;
        for (int k = 0; k < 4; ++k)
          for (int ch = 0; ch < 4; ++ch)
            channel(want, l, k, ch) = channel(got, l, (k + 1) % 4, ch);
        U8T_EXPECT_QUAD(rotated, want, "rotated lanes: " << show_call(s, l, r[0], r[1], r[2]));
      }
    }
  }
}

// The calling convention, checked in assembly: coordinates in the first three vector
// registers (under AVX the upper halves hold other values, NaN included, to no effect),
// the 16 floats back in ymm0-1 or xmm0-3, in the layout's order.
TEST_P(Quad3D, ResultRegisters) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image(padded(5, 4, 3));
  const ImageDescriptor d = describe3d(image);
  const float texels[3][8] = {{1.5f, 4.25f, 0.5f, 3.0f, kNaN, 0.5f, -3.0f, 7.5f},
                              {0.5f, 2.5f, 3.25f, 1.0f, kInf, 1.5f, 2.5f, kNaN},
                              {2.5f, 0.5f, 1.25f, 2.0f, -kInf, kNaN, 1.5f, 0.5f}};
  for (SamplerBits s : kSamplers)
    for (Layout l : kLayouts) {
      float wide[3][8];
      std::memcpy(wide, texels, sizeof wide);
      for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 4; ++k)
          if (is_normalized(s)) wide[axis][k] /= d.size[axis];
      const Lanes16 got =
          v.call->read4_3d_registers(entry(v, l, s), &d, wide[0], wide[1], wide[2]);
      U8T_EXPECT_QUAD(got, model(v, l, s, d, image, wide[0], wide[1], wide[2]),
                      show_call(s, l, wide[0], wide[1], wide[2]));
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, Quad3D, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return variant_name(info.param); });

// The variants and the two layouts return the same 16 values (NaN for NaN), those of
// the model, for the same coordinates, wild ones included, under every mode but
// clamp_none.
TEST(Quad3DAgreement, VariantsAndLayouts) {
  GuardedImage image(padded(5, 4, 3));
  image.fill_random(13);
  const ImageDescriptor d = describe3d(image);
  std::mt19937 rng(37);
  for (SamplerBits s : kSamplers) {
    if (mode_of(s) == kClampNone) continue;
    for (int call = 0; call < 200; ++call) {
      float c[3][4];
      draw_lanes(rng, s, d, wild_or_plain, c);
      const SamplerBits sampler[] = {s};
      check_quads_at(
          sampler,
          [&](const Variant& v, Layout l, SamplerBits s) {
            return read4(v, l, s, d, c[0], c[1], c[2]);
          },
          [&](const Variant& v, Layout l, SamplerBits s) {
            return ModelQuad{model(v, l, s, d, image, c[0], c[1], c[2])};
          },
          [](SamplerBits, int) { return false; },
          [&](SamplerBits s, Layout l) { return show_call(s, l, c[0], c[1], c[2]); });
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace u8t
