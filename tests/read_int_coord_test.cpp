// Integer-coordinate reads of 2D, 3D and 2D-array images, through the table slots of
// every variant, against the reference model and against spelled-out expectations.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "support/image.h"
#include "support/records.h"
#include "support/reference.h"
#include "support/variants.h"

namespace u8t {
namespace {

using unorm8_1rgb::AddressMode;
using unorm8_1rgb::kClamp;
using unorm8_1rgb::kClampEdge;
using unorm8_1rgb::kClampNone;
namespace slots = unorm8_1rgb::slots;

// Calls the integer-coordinate entries of one variant and compares the four result lanes bit for
// bit with an expectation. A read is chosen by image kind, result type and address mode:
// block_base turns the first two into a table slot, and read adds the mode and goes through the
// caller that fits the entry. One test sweeps coordinates over padded and odd-pitch images against
// the reference model. The other two use expectations spelled out here, so a mistake shared by the
// model and the entries can still show.
enum class Result { kFloat, kInt, kUint };
constexpr Result kResults[] = {Result::kFloat, Result::kInt, Result::kUint};
// The value of a mode is also its offset inside a block of entries, because read adds it to the
// block's base slot.
constexpr AddressMode kModes[] = {kClampNone, kClamp, kClampEdge};
// A kind added here also needs its own case in block_base, shape_of and odd_pitch_shape_of;
// without one it falls into their default branch and is handled as a 2D array.
constexpr ImageKind kKinds[] = {ImageKind::k2D, ImageKind::k3D, ImageKind::k2DArray};

// Gives the first slot of the block for a kind and result type. It is not an entry to call by
// itself until the address mode has been added.
int block_base(ImageKind kind, Result r) {
  switch (kind) {
    case ImageKind::k2D:
      return r == Result::kFloat ? slots::kRead2D_fi
             : r == Result::kInt ? slots::kRead2D_ii
                                 : slots::kRead2D_ui;
    case ImageKind::k3D:
      return r == Result::kFloat ? slots::kRead3D_fi
             : r == Result::kInt ? slots::kRead3D_ii
                                 : slots::kRead3D_ui;
    default:
      return r == Result::kFloat ? slots::kRead2DArray_fi
             : r == Result::kInt ? slots::kRead2DArray_ii
                                 : slots::kRead2DArray_ui;
  }
}

// The result type picks both the slot and the caller, and the two must stay in step, since a
// caller matches the signature of its block's entries. The result comes back as raw lanes, so
// float, int and uint reads can share one comparison.
Lanes4 read(const Variant& v, ImageKind kind, Result r, AddressMode mode,
            const unorm8_1rgb::ImageDescriptor& d, const std::int32_t coord[4]) {
  const unorm8_1rgb::EntryPtr e = v.transposed[block_base(kind, r) + mode];
  const Callers& c = *v.call;
  if (kind == ImageKind::k2D)
    return r == Result::kFloat ? c.read_fi_2d(e, &d, coord)
           : r == Result::kInt ? c.read_ii_2d(e, &d, coord)
                               : c.read_ui_2d(e, &d, coord);
  // 2D arrays go through the 3D callers too: the layer travels in lane 2, just where a 3D read has
  // z.
  return r == Result::kFloat ? c.read_fi_3d(e, &d, coord)
         : r == Result::kInt ? c.read_ii_3d(e, &d, coord)
                             : c.read_ui_3d(e, &d, coord);
}

// Images with padded rows and slices (the padding is poisoned), so that a wrong pitch
// or a read between rows shows in the result.
ImageShape shape_of(ImageKind kind) {
  switch (kind) {
    case ImageKind::k2D:
      return {5, 3, 1, 4 * 5 + 12, 0};
    case ImageKind::k3D:
      // A row holds 16 bytes of texels in a pitch of 24, and a slice 72 bytes of rows in a pitch
      // of 92, so mixing up either pitch with the tight size lands on other bytes.
      return {4, 3, 3, 4 * 4 + 8, (4 * 4 + 8) * 3 + 20};
    default:
      return {3, 2, 4, 4 * 3 + 4, (4 * 3 + 4) * 2 + 16};
  }
}

// The same kinds with odd row and slice pitches, so that rows start at every byte
// alignment (the first row too in an image guarded at its end: the byte extents are
// odd).
ImageShape odd_pitch_shape_of(ImageKind kind) {
  switch (kind) {
    case ImageKind::k2D:
      // With a pitch of 17, the four rows start at offsets 0, 17, 34 and 51, which are 0, 1, 2 and
      // 3 modulo 4.
      return {4, 4, 1, 4 * 4 + 1, 0};
    case ImageKind::k3D:
      return {3, 2, 3, 4 * 3 + 1, (4 * 3 + 1) * 2 + 1};
    default:
      return {1, 4, 3, 7, 7 * 4 + 1};
  }
}

// Lists the coordinates to try on one axis. Extent 5 gives 0 to 4 and, unless the mode is
// clamp_none, also -5, -1, 5, 8 and the two values at each end of the int range, where an addition
// or subtraction in the bounds check could wrap. Under clamp_none x, y and a 3D z must be inside
// already, so nothing outside is listed.
std::vector<std::int32_t> axis_values(int extent, AddressMode mode) {
  std::vector<std::int32_t> values;
  for (int i = 0; i < extent; ++i) values.push_back(i);
  if (mode != kClampNone)
    for (std::int32_t v : {INT_MIN, INT_MIN + 1, -5, -1, extent, extent + 3, INT_MAX - 1, INT_MAX})
      values.push_back(v);
  return values;
}

class IntCoordRead : public ::testing::TestWithParam<Variant> {};

// Tries the full product of the axis values, so corners with several axes outside at once are
// covered as well.
TEST_P(IntCoordRead, MatchesModelInsideAndOutside) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  for (ImageKind kind : kKinds)
    for (const ImageShape& shape : {shape_of(kind), odd_pitch_shape_of(kind)})
      for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
        GuardedImage image(shape, guard);
        const unorm8_1rgb::ImageDescriptor d = describe(image, kind);
        for (AddressMode mode : kModes) {
          const auto xs = axis_values(image.width(), mode);
          const auto ys = axis_values(image.height(), mode);
          // An array layer is clamped under every mode, so it may always lie outside.
          const auto zs = kind == ImageKind::k2D        ? std::vector<std::int32_t>{-1}
                          : kind == ImageKind::k2DArray ? axis_values(image.depth(), kClamp)
                                                        : axis_values(image.depth(), mode);
          for (std::int32_t z : zs)
            for (std::int32_t y : ys)
              for (std::int32_t x : xs) {
                // Lanes the image kind does not use carry garbage.
                const std::int32_t coord[4] = {x, y, z, INT_MIN};
                for (Result r : kResults) {
                  const Lanes4 got = read(v, kind, r, mode, d, coord);
                  // The model is told only whether the result is float: int and uint share one
                  // expectation, as values from 0 to 255 have the same bits in both.
                  const Lanes4 want =
                      ref::read_int_coord(d, image, kind, mode, r == Result::kFloat, coord);
                  // The assertion ends the test at the first mismatch, which keeps a broken entry
                  // from reporting thousands of coordinates.
                  ASSERT_TRUE(ref::same_bits(got, want))
                      << "kind " << int(kind) << " rowPitch " << shape.row_pitch << " mode "
                      << int(mode) << " result " << int(r)
                      << " at (" << x << ", " << y << ", " << z << "): got "
                      << ref::to_string(got, r == Result::kFloat) << " want "
                      << ref::to_string(want, r == Result::kFloat);
                }
              }
        }
      }
}

// Expectations written out by hand, independent of the model.
TEST_P(IntCoordRead, ConvertsPixelBytes) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  GuardedImage image({2, 1, 1});
  // The pad byte comes first in a Texel, then the three colour bytes: 0x12, 0x34 and 0x56 are the
  // 18, 52 and 86 expected below.
  image.set_texel(0, 0, 0, Texel{0x00, 0x12, 0x34, 0x56});
  image.set_texel(1, 0, 0, Texel{0x7F, 0xFF, 0x00, 0x80});
  const unorm8_1rgb::ImageDescriptor d = describe(image, ImageKind::k2D);
  const std::int32_t first[4] = {0, 0, 0, 0}, second[4] = {1, 0, 0, 0};
  const float s = 1.0f / 255.0f;
  // Lanes4 holds bit patterns, so float expectations are copied over byte by byte; a plain
  // conversion would turn 1.0f into the integer 1.
  const auto bits = [](float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  };
  // Both coordinates are inside the image, so the address mode must make no difference.
  for (AddressMode mode : kModes) {
    EXPECT_TRUE(ref::same_bits(read(v, ImageKind::k2D, Result::kInt, mode, d, first),
                               Lanes4{{18, 52, 86, 255}}));
    EXPECT_TRUE(ref::same_bits(read(v, ImageKind::k2D, Result::kUint, mode, d, second),
                               Lanes4{{255, 0, 128, 255}}));
    EXPECT_TRUE(ref::same_bits(read(v, ImageKind::k2D, Result::kFloat, mode, d, first),
                               Lanes4{{bits(18 * s), bits(52 * s), bits(86 * s), bits(1.0f)}}));
    // 128 * unormScale is 0x3F008081; a pad of 0x7F still reads as alpha 1.0.
    EXPECT_TRUE(ref::same_bits(read(v, ImageKind::k2D, Result::kFloat, mode, d, second),
                               Lanes4{{bits(1.0f), 0, 0x3F008081u, bits(1.0f)}}));
  }
}

struct EdgeCase {
  const char* what;
  ImageKind kind;
  AddressMode mode;
  std::int32_t coord[4];
  int x, y, z;  // the texel read, or x = -1 for the border colour
};

// Images: 2D 5x3, 3D 4x3x3, 2D array 3x2 with 4 layers (shape_of).
const EdgeCase kEdgeCases[] = {
    {"clamp at x = width", ImageKind::k2D, kClamp, {5, 1, 0, 0}, -1, 0, 0},
    {"clamp at x = -1", ImageKind::k2D, kClamp, {-1, 1, 0, 0}, -1, 0, 0},
    {"clamp ignores lanes 2 and 3", ImageKind::k2D, kClamp, {4, 2, -1, -1}, 4, 2, 0},
    {"clamp_edge (-5, height + 3)", ImageKind::k2D, kClampEdge, {-5, 6, 0, 0}, 0, 2, 0},
    {"clamp_edge INT_MAX, INT_MIN", ImageKind::k2D, kClampEdge, {INT_MAX, INT_MIN, 0, 0}, 4, 0, 0},
    {"3D clamp at z = depth", ImageKind::k3D, kClamp, {1, 1, 3, 0}, -1, 0, 0},
    {"3D clamp_edge at z = depth", ImageKind::k3D, kClampEdge, {1, 1, 3, 0}, 1, 1, 2},
    {"3D clamp_edge INT_MIN, INT_MAX", ImageKind::k3D, kClampEdge, {INT_MIN, INT_MAX, INT_MAX, 0},
     0, 2, 2},
    {"array layer -3 (clamp_none)", ImageKind::k2DArray, kClampNone, {2, 1, -3, 0}, 2, 1, 0},
    {"array layer count + 10 (clamp_none)", ImageKind::k2DArray, kClampNone, {0, 0, 14, 0}, 0, 0, 3},
    {"array layer -3 (clamp)", ImageKind::k2DArray, kClamp, {1, 0, -3, 0}, 1, 0, 0},
    {"array layer count + 10 (clamp)", ImageKind::k2DArray, kClamp, {1, 1, 14, 0}, 1, 1, 3},
    {"array x outside (clamp)", ImageKind::k2DArray, kClamp, {3, 1, 1, 0}, -1, 0, 0},
    {"array clamp_edge", ImageKind::k2DArray, kClampEdge, {INT_MAX, -2, INT_MIN, 0}, 2, 0, 0},
};

// Runs the table above with all three result types. The same z = 3 shows the contrast between
// kinds: with depth 3, a 3D clamp read gives the border colour, whereas an array layer of 14 out
// of 4 is clamped to layer 3 even under clamp.
TEST_P(IntCoordRead, EdgeCases) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.what);
    GuardedImage image(shape_of(c.kind));
    const unorm8_1rgb::ImageDescriptor d = describe(image, c.kind);
    // The sign of x is tested first, so the texel is looked up only for a case that names one. The
    // border colour has the same bits for integer and float results.
    const Lanes4 want_int = c.x < 0 ? ref::border_colour() : ref::texel_to_int(image.texel(c.x, c.y, c.z));
    const Lanes4 want_float =
        c.x < 0 ? ref::border_colour()
                : ref::texel_to_float(image.texel(c.x, c.y, c.z), standard_constants().read.unormScale);
    for (Result r : kResults) {
      const Lanes4 got = read(v, c.kind, r, c.mode, d, c.coord);
      const Lanes4& want = r == Result::kFloat ? want_float : want_int;
      EXPECT_TRUE(ref::same_bits(got, want)) << "result " << int(r) << ": got "
                                             << ref::to_string(got, r == Result::kFloat);
    }
  }
}

// Creates each test once per variant and uses the variant's name as suffix; GoogleTest needs these
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, IntCoordRead, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace u8t
