// Every write entry and the pixel conversion, through the table slots of every variant:
// the packs against the scalar model and spelled-out bytes, the pixel address rule, and
// the span writes' runs on guarded, poison-filled images, where any byte written outside
// the run shows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/image.h"
#include "support/records.h"
#include "support/reference_write.h"
#include "support/variants.h"

namespace u8t {
namespace {

using unorm8_1rgb::ImageDescriptor;
namespace slots = unorm8_1rgb::slots;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t kGarbageLane = INT32_MIN + 12345;  // lanes an entry must ignore

float float_of(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// Standard values in every slot, and every byte between the slots poisoned, so that a
// read of the wrong slot shows in the bytes written.
const ConstantBlocks& poisoned_constants() {
  static const ConstantBlocks blocks = [] {
    ConstantBlocks b;
    auto& w = b.write;
    std::memset(w.reserved0, 0x7f, sizeof w.reserved0);
    std::memset(w.reserved1, 0x7f, sizeof w.reserved1);
    std::memset(w.reserved2, 0x7f, sizeof w.reserved2);
    return b;
  }();
  return blocks;
}
const ref::WriteScaling kScaling = ref::write_scaling(poisoned_constants().write);

struct alignas(16) Colour {
  float c[4];  // R, G, B, A
};

std::string describe_colour(const Colour& c) {
  std::string s = "(";
  for (int k = 0; k < 4; ++k) {
    std::uint32_t bits;
    std::memcpy(&bits, &c.c[k], sizeof bits);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g [%08x]%s", static_cast<double>(c.c[k]), bits,
                  k < 3 ? ", " : ")");
    s += buf;
  }
  return s;
}

// ---------------------------------------------------------------------------------
// The ways a float colour reaches pixel memory.

enum class Path {
  kWrite2D,
  kWrite3D,
  kConvert,
  kWrite4,
  kWrite4T,
  kWrite8,
  kWrite8T,
  kSpan,
  kSpanT
};

struct PathInfo {
  Path path;
  const char* name;
  std::size_t multiple;  // pixels are written in runs of this many
  bool planar_groups;    // groups use the planar pack
};
constexpr PathInfo kPaths[] = {
    {Path::kWrite2D, "write_2d_fi", 1, false},
    {Path::kWrite3D, "write_3d_fi", 1, false},
    {Path::kConvert, "convert_pixel", 1, false},
    {Path::kWrite4, "write4_2d_fi", 4, false},
    {Path::kWrite4T, "write4_2d_fi_transposed", 4, true},
    {Path::kWrite8, "write8_2d_fi", 8, false},
    {Path::kWrite8T, "write8_2d_fi_transposed", 8, true},
    {Path::kSpan, "write_array_2d_fi", 1, false},
    {Path::kSpanT, "write_array_2d_fi_transposed", 1, false},
};

// The model's word for a colour written through `info`.
std::uint32_t model_word(const PathInfo& info, const Colour& c) {
  return info.planar_groups ? ref::pack_planar(c.c[0], c.c[1], c.c[2], kScaling)
                            : ref::pack_pixel(c.c, kScaling);
}

// Floats in guarded memory: the array starts on a 16-byte boundary and its last 16-byte
// block ends at a guard page, so reading a block past it faults.
class GuardedFloats {
 public:
  explicit GuardedFloats(std::size_t n)
      : memory_(ImageShape{static_cast<int>(n == 0 ? 4 : (n + 3) / 4 * 4), 1}) {}
  float* data() const { return reinterpret_cast<float*>(memory_.data()); }

 private:
  GuardedImage memory_;  // one float per "pixel"
};

std::uintptr_t pixel_address(const ImageDescriptor& d, std::int64_t x, std::int64_t y) {
  return reinterpret_cast<std::uintptr_t>(d.data) + static_cast<std::uintptr_t>(x) * 4u +
         static_cast<std::uintptr_t>(y) * static_cast<std::uintptr_t>(d.rowPitch);
}

// Writes colours[i] to pixel (x + i, y) through `path`; the 3D write has z = 0 and
// garbage in its fourth lane.
void write_through(const Variant& v, Path path, const ImageDescriptor& d, std::int64_t x,
                   std::int64_t y, const std::vector<Colour>& colours) {
  const Callers& call = *v.call;
  const std::size_t n = colours.size();
  const auto coord = [&](std::size_t i, std::int32_t z) {
    return std::array<std::int32_t, 4>{static_cast<std::int32_t>(x + static_cast<std::int64_t>(i)),
                                       static_cast<std::int32_t>(y), z, kGarbageLane};
  };
  switch (path) {
    case Path::kWrite2D:
      for (std::size_t i = 0; i < n; ++i)
        call.write_2d_f(v.transposed[slots::kWrite2D_fi], &d, colours[i].c,
                        coord(i, kGarbageLane).data());
      return;
    case Path::kWrite3D:
      for (std::size_t i = 0; i < n; ++i)
        call.write_3d_f(v.transposed[slots::kWrite3D_fi], &d, colours[i].c, coord(i, 0).data());
      return;
    case Path::kConvert:
      for (std::size_t i = 0; i < n; ++i) {
        alignas(16) float unaligned[8];
        std::memcpy(unaligned + 1, colours[i].c, sizeof colours[i].c);
        call.convert_pixel(
            v.transposed[slots::kConvertPixel], unaligned + 1,
            reinterpret_cast<void*>(pixel_address(d, x + static_cast<std::int64_t>(i), y)),
            d.writeConstants);
      }
      return;
    case Path::kWrite4:
    case Path::kWrite4T:
      for (std::size_t g = 0; g < n; g += 4) {
        float vectors[16];  // four colours, or the R, G, B and A planes
        for (int k = 0; k < 4; ++k)
          for (int c = 0; c < 4; ++c)
            vectors[path == Path::kWrite4 ? 4 * k + c : 4 * c + k] = colours[g + k].c[c];
        call.write4(
            path == Path::kWrite4 ? v.table[slots::kWrite4_2D] : v.transposed[slots::kWrite4_2D_T],
            &d, vectors, coord(g, kGarbageLane).data());
      }
      return;
    case Path::kWrite8:
    case Path::kWrite8T:
      for (std::size_t g = 0; g < n; g += 8) {
        float vectors[32];
        for (int k = 0; k < 8; ++k)
          for (int c = 0; c < 4; ++c) {
            // Pixel-interleaved: vector j holds pixel j in lanes 0-3 and pixel 4 + j in
            // lanes 4-7. Transposed: vector c is plane c, lane k for pixel k.
            const int at = path == Path::kWrite8 ? 8 * (k % 4) + 4 * (k / 4) + c : 8 * c + k;
            vectors[at] = colours[g + k].c[c];
          }
        call.write8(
            path == Path::kWrite8 ? v.table[slots::kWrite8_2D] : v.transposed[slots::kWrite8_2D_T],
            &d, vectors, coord(g, kGarbageLane).data());
      }
      return;
    case Path::kSpan: {
      const GuardedFloats buffer(4 * n);
      if (n) std::memcpy(buffer.data(), colours.data(), n * sizeof(Colour));
      EXPECT_EQ(1, call.write_array(v.table[slots::kWriteArray2D], &d, x, y, n, buffer.data()));
      return;
    }
    case Path::kSpanT: {
      const GuardedFloats red(n), green(n), blue(n);
      for (std::size_t i = 0; i < n; ++i) {
        red.data()[i] = colours[i].c[0];
        green.data()[i] = colours[i].c[1];
        blue.data()[i] = colours[i].c[2];
      }
      EXPECT_EQ(1, call.write_array_t(v.transposed[slots::kWriteArray2D_T], &d, x, y, n, red.data(),
                                      green.data(), blue.data()));
      return;
    }
  }
}

std::vector<std::uint8_t> bytes_of(const GuardedImage& image) {
  return std::vector<std::uint8_t>(image.data(), image.data() + image.byte_extent());
}

void put_words(std::vector<std::uint8_t>& bytes, std::size_t offset,
               const std::vector<std::uint32_t>& words) {
  if (!words.empty()) std::memcpy(bytes.data() + offset, words.data(), 4 * words.size());
}

// The whole image against `want`; a difference inside the run [offset, offset + 4n) is
// reported with its pixel and colour.
void expect_image(const GuardedImage& image, const std::vector<std::uint8_t>& want,
                  std::size_t offset, const std::vector<Colour>& colours) {
  const std::vector<std::uint8_t> got = bytes_of(image);
  for (std::size_t b = 0; b < got.size(); ++b) {
    if (got[b] == want[b]) continue;
    if (b >= offset && b < offset + 4 * colours.size()) {
      const std::size_t i = (b - offset) / 4;
      std::uint32_t got_word, want_word;
      std::memcpy(&got_word, &got[offset + 4 * i], 4);
      std::memcpy(&want_word, &want[offset + 4 * i], 4);
      ADD_FAILURE() << "pixel " << i << " of the run, colour " << describe_colour(colours[i])
                    << ": stored " << hex(got_word) << ", want " << hex(want_word);
    } else {
      ADD_FAILURE() << "byte " << b << " outside the run [" << offset << ", "
                    << offset + 4 * colours.size() << ") changed from " << int(want[b]) << " to "
                    << int(got[b]);
    }
    return;
  }
}

// Writes `colours` through `path` from pixel 4 of a fresh random image whose descriptor
// origin lies `shift` bytes past the image's first byte, and checks the whole image: the
// run holds `want`, every other byte is unchanged.
void check_path(const Variant& v, const PathInfo& info, const std::vector<Colour>& colours,
                const std::vector<std::uint32_t>& want, int shift) {
  SCOPED_TRACE(std::string(info.name) + " " + v.name + " shift " + std::to_string(shift));
  ASSERT_EQ(colours.size() % info.multiple, 0u);
  GuardedImage image({static_cast<int>(colours.size()) + 8, 1}, GuardAt::kStart);
  image.fill_random(7);
  ImageDescriptor d = describe(image, ImageKind::k2D, poisoned_constants());
  d.data += shift;
  std::vector<std::uint8_t> expected = bytes_of(image);
  const std::size_t offset = 16 + static_cast<std::size_t>(shift);
  put_words(expected, offset, want);
  write_through(v, info.path, d, 4, 0, colours);
  expect_image(image, expected, offset, colours);
}

std::vector<std::uint32_t> model_words(const PathInfo& info, const std::vector<Colour>& colours) {
  std::vector<std::uint32_t> words;
  for (const Colour& c : colours) words.push_back(model_word(info, c));
  return words;
}

// ---------------------------------------------------------------------------------
// Float packs.

struct ChannelCase {
  float value;
  std::uint8_t byte;
};
// For the fractions (k + 0.5) / 255 (the nearest floats), the product with 255 lies
// exactly halfway between two integers and goes to the even one.
const ChannelCase kChannelCases[] = {
    {kNaN, 0},
    {-kNaN, 0},
    {float_of(0x7fc12345u), 0},  // NaN with a payload
    {-kInf, 0},
    {-1.0f, 0},
    {-0.0f, 0},
    {0.0f, 0},
    {-0.001f, 0},
    {0.5f / 255.0f, 0},
    {1.5f / 255.0f, 2},
    {2.5f / 255.0f, 2},
    {0.004f, 1},
    {0.25f, 64},
    {0.5f, 128},
    {254.5f / 255.0f, 254},
    {std::nextafter(1.0f, 0.0f), 255},
    {1.0f, 255},
    {1.5f, 255},
    {3e9f, 255},
    {kInf, 255},
};
// Alpha values that must change nothing.
const float kAlphas[] = {0.0f, kNaN, -kInf, kInf, 0.5f, -3e9f, 1.0f};

// Colour i has R = case i, G = case i + 1, B = case i + 2; the run is padded to a
// multiple of 8 pixels.
std::vector<Colour> channel_table_colours() {
  const std::size_t n = std::size(kChannelCases);
  std::vector<Colour> colours;
  for (std::size_t i = 0; i < (n + 7) / 8 * 8; ++i)
    colours.push_back(Colour{{kChannelCases[i % n].value, kChannelCases[(i + 1) % n].value,
                              kChannelCases[(i + 2) % n].value, kAlphas[i % std::size(kAlphas)]}});
  return colours;
}
std::vector<std::uint32_t> channel_table_words() {
  const std::size_t n = std::size(kChannelCases);
  std::vector<std::uint32_t> words;
  for (std::size_t i = 0; i < (n + 7) / 8 * 8; ++i)
    words.push_back(ref::pixel_word(kChannelCases[i % n].byte, kChannelCases[(i + 1) % n].byte,
                                    kChannelCases[(i + 2) % n].byte));
  return words;
}

TEST(WriteModel, MatchesChannelTable) {
  const std::vector<Colour> colours = channel_table_colours();
  const std::vector<std::uint32_t> want = channel_table_words();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Colour& c = colours[i];
    EXPECT_EQ(hex(ref::pack_pixel(c.c, kScaling)), hex(want[i])) << describe_colour(c);
    EXPECT_EQ(hex(ref::pack_planar(c.c[0], c.c[1], c.c[2], kScaling)), hex(want[i]))
        << describe_colour(c);
  }
}

class Writes : public ::testing::TestWithParam<Variant> {};

// Every value of the table through every float path: singles and groups of both units
// (a span whose destination is not a multiple of 4 is written pixel by pixel, an aligned
// one in groups), on aligned, odd and even unaligned destinations. Alpha never matters;
// the pad is always 0xff.
TEST_P(Writes, ChannelTableThroughEveryPath) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const std::vector<Colour> colours = channel_table_colours();
  const std::vector<std::uint32_t> want = channel_table_words();
  for (const PathInfo& info : kPaths)
    for (int shift : {0, 1, 2}) check_path(v, info, colours, want, shift);
}

// Seeded random colours, specials and ties included, per channel.
std::vector<Colour> random_colours(std::uint32_t seed, std::size_t n) {
  std::mt19937 rng(seed);
  const float specials[] = {
      kNaN, -kNaN, kInf, -kInf, 0.0f, -0.0f, 1.0f, std::nextafter(1.0f, 0.0f),
      std::nextafter(1.0f, 2.0f), 254.5f / 255.0f, 3e9f, -3e9f, 2147483648.0f, -2147483648.0f,
      std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
      -std::numeric_limits<float>::max()};
  const auto channel = [&]() -> float {
    const std::uint32_t r = rng();
    switch (r % 8) {
      case 0:
        return specials[(r >> 3) % std::size(specials)];
      case 1:
        return float_of(rng());  // any bit pattern, NaNs included
      case 2:
      case 3: {  // halfway between two bytes, or a neighbour
        const float tie = (static_cast<float>((r >> 3) % 260) - 1.5f) / 255.0f;
        const std::uint32_t pick = (r >> 16) % 3;
        return pick == 0 ? tie : std::nextafter(tie, pick == 1 ? -1.0f : 2.0f);
      }
      default:
        return std::uniform_real_distribution<float>(-0.05f, 1.05f)(rng);
    }
  };
  std::vector<Colour> colours(n);
  for (Colour& c : colours) {
    for (int k = 0; k < 3; ++k) c.c[k] = channel();
    c.c[3] = float_of(rng());
  }
  return colours;
}

// Every path of every variant stores the model's words, at aligned, odd and even
// unaligned destinations, so the variants agree.
TEST(WritesAcrossVariants, RandomColoursMatchModel) {
  const std::vector<Colour> colours = random_colours(20240611, 2048);
  for (const PathInfo& info : kPaths) {
    const std::vector<std::uint32_t> want = model_words(info, colours);
    for (const Variant& v : variants()) {
      if (!v.supported()) continue;
      for (int shift : {0, 1, 2}) check_path(v, info, colours, want, shift);
    }
  }
}

// Planar groups and single pixels of the transposed unit agree for every colour, so a
// span's bytes do not depend on how the destination splits it.
TEST(WriteModel, PlanarAndSinglePacksAgree) {
  for (const Colour& c : random_colours(99, 4096))
    ASSERT_EQ(hex(ref::pack_planar(c.c[0], c.c[1], c.c[2], kScaling)),
              hex(ref::pack_pixel(c.c, kScaling)))
        << describe_colour(c);
}

// ---------------------------------------------------------------------------------
// Integer writes.

TEST_P(Writes, IntegerColoursSaturate) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  struct Case {
    std::int32_t colour[4];
    std::uint8_t r, g, b;
  };
  const Case cases[] = {
      {{300, -5, 7, 0}, 255, 0, 7},
      {{static_cast<std::int32_t>(0x80000000u), INT32_MAX, 255, -1}, 0, 255, 255},
      {{256, 0, -1, 0x12345678}, 255, 0, 0},
      {{INT32_MIN, 1, 254, INT32_MAX}, 0, 1, 254},
      {{static_cast<std::int32_t>(0xffffffffu), 128, 0x100000ff, INT32_MIN}, 0, 128, 255},
  };
  GuardedImage image({3, 2, 2});
  const ImageDescriptor d = describe(image, ImageKind::k3D, poisoned_constants());
  const struct {
    const char* name;
    int slot;
    bool three_d;
  } entries[] = {{"write_2d_ii", slots::kWrite2D_ii, false},
                 {"write_2d_ui", slots::kWrite2D_ui, false},
                 {"write_3d_ii", slots::kWrite3D_ii, true},
                 {"write_3d_ui", slots::kWrite3D_ui, true}};
  for (const auto& e : entries)
    for (const Case& c : cases) {
      SCOPED_TRACE(e.name);
      const std::uint32_t want = ref::pixel_word(c.r, c.g, c.b);
      ASSERT_EQ(hex(ref::pack_int_pixel(c.colour)), hex(want));
      image.fill_random(3);
      std::vector<std::uint8_t> expected = bytes_of(image);
      // Pixel (2, 1) of slice 1 in 3D, of slice 0 in 2D.
      const std::int32_t coord[4] = {2, 1, e.three_d ? 1 : kGarbageLane, kGarbageLane};
      const std::size_t offset = 8 + 12 + (e.three_d ? 24 : 0);
      put_words(expected, offset, {want});
      if (e.three_d)
        v.call->write_3d_i(v.transposed[e.slot], &d, c.colour, coord);
      else
        v.call->write_2d_i(v.transposed[e.slot], &d, c.colour, coord);
      EXPECT_EQ(bytes_of(image), expected) << "colour (" << c.colour[0] << ", " << c.colour[1]
                                           << ", " << c.colour[2] << ", " << c.colour[3] << ")";
    }
  // uint colours are int colours by their bits: one function in both slots.
  EXPECT_EQ(v.transposed[slots::kWrite2D_ii], v.transposed[slots::kWrite2D_ui]);
  EXPECT_EQ(v.transposed[slots::kWrite3D_ii], v.transposed[slots::kWrite3D_ui]);
}

// ---------------------------------------------------------------------------------
// The pixel address rule: padded rows and slices, the last byte of the image against a
// guard page, coordinates sign-extended from a descriptor origin inside the image, and
// the span writes' 64-bit x and y.

TEST_P(Writes, AddressRule) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  const std::vector<Colour> colours = random_colours(5, 8);
  // Padded rows and slices; and odd pitches, rows and slices then starting at every byte
  // alignment, with the pixels one byte after the page before them where the image's
  // start is guarded.
  const struct {
    ImageShape shape;
    GuardAt start_guard;
  } images[] = {{{16, 3, 3, 4 * 16 + 12, (4 * 16 + 12) * 3 + 20}, GuardAt::kStart},
                {{16, 3, 3, 4 * 16 + 1, (4 * 16 + 1) * 3 + 2}, GuardAt::kOddStart}};
  for (const auto& [shape, start_guard] : images) {
    SCOPED_TRACE("rowPitch " + std::to_string(shape.row_pitch));

    // 3D writes at every slice, the last pixel touching the guard page.
    {
      GuardedImage image(shape, GuardAt::kEnd);
      image.fill_random(11);
      const ImageDescriptor d = describe(image, ImageKind::k3D, poisoned_constants());
      std::vector<std::uint8_t> expected = bytes_of(image);
      const std::int32_t points[][3] = {{0, 0, 0}, {15, 2, 2}, {7, 1, 2}, {3, 2, 1}};
      for (std::size_t k = 0; k < std::size(points); ++k) {
        const auto [x, y, z] = points[k];
        const std::int32_t coord[4] = {x, y, z, kGarbageLane};
        v.call->write_3d_f(v.transposed[slots::kWrite3D_fi], &d, colours[k].c, coord);
        put_words(expected,
                  static_cast<std::size_t>(4 * x + y * shape.row_pitch + z * shape.slice_pitch),
                  {ref::pack_pixel(colours[k].c, kScaling)});
      }
      EXPECT_EQ(bytes_of(image), expected);
    }

    // Every path from a descriptor origin at pixel (8, 1, 1): x = -8 and y = -1 reach the
    // row above's first pixel (a zero-extended index would land gigabytes away).
    for (const PathInfo& info : kPaths) {
      SCOPED_TRACE(info.name);
      GuardedImage image(shape, start_guard);
      image.fill_random(13);
      ImageDescriptor d = describe(image, ImageKind::k3D, poisoned_constants());
      const std::int64_t origin = 4 * 8 + shape.row_pitch + shape.slice_pitch;
      d.data += origin;
      std::vector<std::uint8_t> expected = bytes_of(image);
      const std::size_t offset = static_cast<std::size_t>(shape.slice_pitch);  // (0, 0, 1)
      put_words(expected, offset, model_words(info, colours));
      write_through(v, info.path, d, -8, -1, colours);
      expect_image(image, expected, offset, colours);
    }

    // Span writes use all 64 bits of x and y: an origin 2^32 pixels and 2^32 rows before
    // the image (the same origin in the 32-bit build, where addresses wrap).
    for (const PathInfo& info : kPaths) {
      if (info.path != Path::kSpan && info.path != Path::kSpanT) continue;
      SCOPED_TRACE(info.name);
      GuardedImage image(shape, start_guard);
      image.fill_random(17);
      ImageDescriptor d = describe(image, ImageKind::k2D, poisoned_constants());
      const std::uint64_t far = std::uint64_t{1} << 32;
      d.data = reinterpret_cast<std::uint8_t*>(
          reinterpret_cast<std::uintptr_t>(image.data()) -
          static_cast<std::uintptr_t>(4 * far + far * static_cast<std::uint64_t>(shape.row_pitch)));
      std::vector<std::uint8_t> expected = bytes_of(image);
      const std::size_t offset = static_cast<std::size_t>(shape.row_pitch + 4 * 3);  // (3, 1)
      put_words(expected, offset, model_words(info, colours));
      write_through(v, info.path, d, static_cast<std::int64_t>(far) + 3,
                    static_cast<std::int64_t>(far) + 1, colours);
      expect_image(image, expected, offset, colours);
    }
  }
}

// ---------------------------------------------------------------------------------
// Span writes: exactly `count` pixels, whatever the destination's alignment.

class SpanWrite : public ::testing::TestWithParam<Variant> {};

// Destinations at every offset from a 16-byte boundary (0: groups from pixel 0 on;
// 4, 8, 12: single pixels up to the boundary, then groups, then single pixels; others:
// pixel by pixel), runs in the middle of a row and against either guard page.
TEST_P(SpanWrite, StoresExactlyTheRun) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  constexpr int kWidth = 48;
  std::vector<std::uint64_t> counts;
  for (std::uint64_t n = 0; n <= 13; ++n) counts.push_back(n);
  for (std::uint64_t n : {16, 17, 37, 40}) counts.push_back(n);

  struct Placement {
    std::string what;
    ImageShape shape;
    GuardAt guard;
    int x, y;
  };
  for (const PathInfo& info : kPaths) {
    if (info.path != Path::kSpan && info.path != Path::kSpanT) continue;
    for (std::uint64_t count : counts) {
      const int n = static_cast<int>(count);
      std::vector<Placement> placements;
      // Row 1 from pixel 4 with a destination `misalign` bytes past a 16-byte boundary.
      for (int misalign : {0, 4, 8, 12, 1, 2, 3, 6})
        placements.push_back({"misalign " + std::to_string(misalign),
                              {kWidth, 3, 1, 4 * kWidth + 16 + misalign, 0},
                              GuardAt::kStart,
                              4,
                              1});
      placements.push_back({"at the image's end", {kWidth, 2}, GuardAt::kEnd, kWidth - n, 1});
      placements.push_back({"at the image's start", {kWidth, 2}, GuardAt::kStart, 0, 0});
      for (const Placement& p : placements) {
        SCOPED_TRACE(std::string(info.name) + " count " + std::to_string(count) + ", " + p.what);
        GuardedImage image(p.shape, p.guard);
        image.fill_random(static_cast<std::uint32_t>(count));
        const ImageDescriptor d = describe(image, ImageKind::k2D, poisoned_constants());
        const std::vector<Colour> colours =
            random_colours(static_cast<std::uint32_t>(count + 1), count);
        std::vector<std::uint8_t> expected = bytes_of(image);
        const auto offset = static_cast<std::size_t>(4 * p.x + p.y * image.row_pitch());
        put_words(expected, offset, model_words(info, colours));
        write_through(v, info.path, d, p.x, p.y, colours);
        expect_image(image, expected, offset, colours);
      }
    }
  }
}

TEST_P(SpanWrite, EightWideSpanWriteOnlyReturnsOne) {
  const Variant& v = GetParam();
  U8T_REQUIRE_VARIANT(v);
  EXPECT_EQ(1, v.call->write8_array_t(v.transposed[slots::kWrite8Array2D_T]));
}

INSTANTIATE_TEST_SUITE_P(Variants, Writes, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Variants, SpanWrite, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace u8t
