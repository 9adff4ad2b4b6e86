// What a host relies on beyond the results: the records' standard values, the 32-bit
// passing of 2D integer coordinates, and no MMX or x87 state left behind.
#include <gtest/gtest.h>

#include <cstring>

#include "support/image.h"
#include "support/records.h"
#include "support/reference.h"
#include "support/variants.h"

namespace u8t {
namespace {

namespace slots = unorm8_1rgb::slots;

std::uint32_t bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

TEST(Records, StandardConstants) {
  const auto& c = standard_constants();
  EXPECT_EQ(bits(c.read.unormScale[0]), 0x3B808081u);
  // Reads multiply by unormScale: 3 * unormScale is one unit above 3/255 rounded.
  EXPECT_EQ(bits(3.0f * c.read.unormScale[0]), 0x3C40C0C2u);
  EXPECT_EQ(255.0f * c.read.unormScale[0], 1.0f);
  EXPECT_EQ(c.read.redGather[2], 0x80808000u + 8 + 1);
  EXPECT_EQ(c.read.laneIndex[3], 3);
  EXPECT_EQ(reinterpret_cast<const char*>(c.read.anchor()) + unorm8_1rgb::ReadConstants::kUnormScale,
            reinterpret_cast<const char*>(c.read.unormScale));
  EXPECT_EQ(reinterpret_cast<const char*>(c.write.anchor()) + unorm8_1rgb::WriteConstants::kPadMask,
            reinterpret_cast<const char*>(c.write.padMask));
}

// The x87 tag word: all registers empty (0xFFFF) unless MMX or x87 state was left
// in use.
std::uint16_t x87_tag_word() {
  unsigned char env[28];
  asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(env));
  std::uint16_t tag;
  std::memcpy(&tag, env + 8, sizeof tag);
  return tag;
}

TEST(Convention, NoMmxOrX87StateLeftBehind) {
  GuardedImage image({3, 2, 2});
  const auto d2 = describe(image, ImageKind::k2D);
  const auto d3 = describe(image, ImageKind::k3D);
  const std::int32_t coord[4] = {1, 1, 1, 0};
  ASSERT_EQ(x87_tag_word(), 0xFFFF);
  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    for (int s = 0; s < 3; ++s) {
      v.call->read_fi_2d(v.transposed[slots::kRead2D_fi + s], &d2, coord);
      v.call->read_ii_2d(v.transposed[slots::kRead2D_ii + s], &d2, coord);
      v.call->read_fi_3d(v.transposed[slots::kRead3D_fi + s], &d3, coord);
      v.call->read_ii_3d(v.transposed[slots::kRead2DArray_ii + s], &d3, coord);
      EXPECT_EQ(x87_tag_word(), 0xFFFF) << v.name << " mode " << s;
    }
  }
}

#if defined(__i386__)
// 32-bit x86: a 2D coordinate is passed in memory like a struct of two int32, so a host
// whose compiler would put an 8-byte vector in an MMX register declares the struct.
TEST(Convention, Coord2IsPassedInMemoryOn32Bit) {
  GuardedImage image({4, 3, 1});
  const auto d = describe(image, ImageKind::k2D);
  using StructFi = unorm8_1rgb::float4 (*)(const unorm8_1rgb::ImageDescriptor*,
                                           unorm8_1rgb::Int2InMemory);
  using StructIi = unorm8_1rgb::int4 (*)(const unorm8_1rgb::ImageDescriptor*,
                                         unorm8_1rgb::Int2InMemory);
  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    for (int s = 0; s < 3; ++s)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
          const std::int32_t coord[4] = {x, y, 0, 0};
          const Lanes4 by_vector = v.call->read_fi_2d(v.transposed[slots::kRead2D_fi + s], &d, coord);
          const unorm8_1rgb::float4 f = reinterpret_cast<StructFi>(
              v.transposed[slots::kRead2D_fi + s])(&d, unorm8_1rgb::Int2InMemory{x, y});
          const unorm8_1rgb::int4 i = reinterpret_cast<StructIi>(
              v.transposed[slots::kRead2D_ii + s])(&d, unorm8_1rgb::Int2InMemory{x, y});
          Lanes4 by_struct, ints;
          std::memcpy(&by_struct, &f, sizeof f);
          std::memcpy(&ints, &i, sizeof i);
          EXPECT_TRUE(ref::same_bits(by_vector, by_struct)) << v.name << " (" << x << ", " << y << ")";
          EXPECT_TRUE(ref::same_bits(ints, ref::texel_to_int(image.texel(x, y))));
        }
  }
}
#endif

}  // namespace
}  // namespace u8t
