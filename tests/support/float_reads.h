// Helpers of the float-coordinate read tests: sampler words, raw float bits, the
// single-pixel entries by result kind and block, the contract and the variant rule the
// model checks follow; the coordinates come from random_coords.h.
#pragma once

#include <gtest/gtest.h>
#include <unorm8_1rgb.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/bits.h"
#include "support/callers.h"
#include "support/random_coords.h"
#include "support/reference.h"
#include "support/variants.h"

namespace u8t {

inline constexpr unorm8_1rgb::SamplerBits kNearestSamplers[] = {0x00, 0x01, 0x02, 0x08,
                                                                0x09, 0x0A, 0x0B, 0x0C};
inline constexpr unorm8_1rgb::SamplerBits kLinearSamplers[] = {0x10, 0x11, 0x12, 0x18,
                                                               0x19, 0x1A, 0x1B, 0x1C};

inline bool is_linear(unorm8_1rgb::SamplerBits s) {
  return (s & unorm8_1rgb::kFilterMask) == unorm8_1rgb::kFilterLinear;
}
inline bool is_normalized(unorm8_1rgb::SamplerBits s) {
  return (s & unorm8_1rgb::kNormalizedCoords) != 0;
}
inline unorm8_1rgb::AddressMode mode_of(unorm8_1rgb::SamplerBits s) {
  return static_cast<unorm8_1rgb::AddressMode>(s & unorm8_1rgb::kAddressModeMask);
}

inline std::uint32_t bits(float f) { return ref::bits_of(f); }
inline float as_float(std::uint32_t b) { return ref::float_of(b); }
inline bool all_nan(const Lanes4& c) {
  for (std::uint32_t b : c.bits)
    if (!std::isnan(as_float(b))) return false;
  return true;
}
// Four float lanes as a colour.
inline Lanes4 float_lanes(float r, float g, float b, float a) {
  return Lanes4{{bits(r), bits(g), bits(b), bits(a)}};
}

// The result kinds of the single-pixel float-coordinate reads, and the three blocks
// (float, int and uint results) of one image kind.
enum class Result { kFloat, kInt, kUint };

struct ReadBlocks {
  int ff, if_, uf;
};
inline constexpr ReadBlocks k2DBlocks{unorm8_1rgb::slots::kRead2D_ff,
                                      unorm8_1rgb::slots::kRead2D_if,
                                      unorm8_1rgb::slots::kRead2D_uf};
inline constexpr ReadBlocks k3DBlocks{unorm8_1rgb::slots::kRead3D_ff,
                                      unorm8_1rgb::slots::kRead3D_if,
                                      unorm8_1rgb::slots::kRead3D_uf};
inline constexpr ReadBlocks k2DArrayBlocks{unorm8_1rgb::slots::kRead2DArray_ff,
                                           unorm8_1rgb::slots::kRead2DArray_if,
                                           unorm8_1rgb::slots::kRead2DArray_uf};

// The entry of sampler s for result kind r in its slot of the blocks b.
inline Lanes4 read_entry(const Variant& v, const ReadBlocks& b, unorm8_1rgb::SamplerBits s,
                         Result r, const unorm8_1rgb::ImageDescriptor& d, const float coord[4]) {
  switch (r) {
    case Result::kFloat:
      return v.call->read_ff(v.transposed[b.ff + s], &d, coord);
    case Result::kInt:
      return v.call->read_if(v.transposed[b.if_ + s], &d, coord);
    case Result::kUint:
      return v.call->read_if(v.transposed[b.uf + s], &d, coord);
  }
  return {};
}

// Linear samplers have float results only.
inline std::vector<Result> results_of(unorm8_1rgb::SamplerBits s) {
  if (is_linear(s)) return {Result::kFloat};
  return {Result::kFloat, Result::kInt, Result::kUint};
}

// The call, all four coordinate lanes and the bits of the first three.
inline std::string describe_call(unorm8_1rgb::SamplerBits s, Result r, const float c[4]) {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "sampler 0x%02x result %d at (%.9g, %.9g, %.9g, %.9g) [%08x %08x %08x]",
                unsigned(s), int(r), double(c[0]), double(c[1]), double(c[2]), double(c[3]),
                bits(c[0]), bits(c[1]), bits(c[2]));
  return buf;
}

// Nearest clamp_none leaves n <= -1, on any of the first `axes` lanes, to the caller.
inline bool within_contract(unorm8_1rgb::SamplerBits s, const float coord[4],
                            const unorm8_1rgb::ImageDescriptor& d, int axes) {
  if (is_linear(s) || mode_of(s) != unorm8_1rgb::kClampNone) return true;
  for (int a = 0; a < axes; ++a)
    if ((is_normalized(s) ? d.size[a] * coord[a] : coord[a]) <= -1.0f) return false;
  return true;
}

// Whether SSE3 may differ from the other variants: under the border colour in the
// linear reads, at an infinite texel-space coordinate (a normalized one may overflow)
// on any of the first `axes` lanes, where SSE3's floor differs.
inline bool sse3_may_differ(unorm8_1rgb::SamplerBits s, const float coord[4],
                            const unorm8_1rgb::ImageDescriptor& d, int axes) {
  bool may_differ = false;
  for (int a = 0; a < axes; ++a)
    may_differ = may_differ ||
                 (is_linear(s) && mode_of(s) == unorm8_1rgb::kClamp &&
                  std::isinf(is_normalized(s) ? d.size[a] * coord[a] : coord[a]));
  return may_differ;
}

// Every entry of a read family at one coordinate: each variant against the model, then
// the variants against each other (SSE3 may differ where sse3_may_differ says so).
// read(v, s, r) and model(v, s, r) give the lanes, also(v, s, r, got) adds checks of its
// own, describe(s, r) names the call in failure messages.
template <class Read, class Model, class Also, class Describe>
void check_entries_at(const unorm8_1rgb::ImageDescriptor& d, const float coord[4], int axes,
                      Read read, Model model, Also also, Describe describe) {
  for (const unorm8_1rgb::SamplerBits* list : {kNearestSamplers, kLinearSamplers})
    for (int k = 0; k < 8; ++k) {
      const unorm8_1rgb::SamplerBits s = list[k];
      if (!within_contract(s, coord, d, axes)) continue;
      for (Result r : results_of(s)) {
        Lanes4 by_variant[3];
        bool have[3] = {};
        for (const Variant& v : variants()) {
          if (!v.supported()) continue;
          const int at = static_cast<int>(v.isa);
          by_variant[at] = read(v, s, r);
          have[at] = true;
          const Lanes4 want = model(v, s, r);
          ASSERT_TRUE(ref::same_bits(by_variant[at], want))
              << v.name << " " << describe(s, r) << ": got "
              << ref::to_string(by_variant[at], r == Result::kFloat) << " want "
              << ref::to_string(want, r == Result::kFloat);
          also(v, s, r, by_variant[at]);
          if (::testing::Test::HasFatalFailure()) return;
        }
        const bool may_differ = sse3_may_differ(s, coord, d, axes);
        for (int a = 0; a < 3; ++a)
          for (int b = a + 1; b < 3; ++b)
            if (have[a] && have[b] && !(may_differ && a == 0))
              ASSERT_TRUE(ref::same_bits(by_variant[a], by_variant[b]))
                  << "variants " << a << " and " << b << " differ: " << describe(s, r);
      }
    }
}

#define U8T_EXPECT_BITS(got, want, what) \
  EXPECT_TRUE(::u8t::ref::same_bits(got, want)) \
      << what << ": got " << ::u8t::ref::to_string(got, true) << " want " \
      << ::u8t::ref::to_string(want, true)

}  // namespace u8t
