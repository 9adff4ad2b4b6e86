// The checks of the four-wide reads: comparing and showing the 16 result floats, the
// channels of a pixel in either layout, and one routine that checks a set of samplers
// at one input in every variant and both layouts against the model, the layouts
// against each other and the variants against each other.
#pragma once

#include <gtest/gtest.h>
#include <unorm8_1rgb.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "support/callers.h"
#include "support/quad_layouts.h"
#include "support/variants.h"

namespace u8t {

// The four-wide 2D read of sampler s in layout l of variant v, and one call of it.
unorm8_1rgb::EntryPtr read4_2d_entry(const Variant& v, Layout l, unorm8_1rgb::SamplerBits s);
Lanes16 read4_2d(const Variant& v, Layout l, unorm8_1rgb::SamplerBits s,
                 const unorm8_1rgb::ImageDescriptor& d, const float x[4], const float y[4]);

// Bit for bit, but that any NaN equals any NaN: which NaN a NaN lane holds depends on
// the order in which the compiler puts the operands of an operation.
bool same_value(std::uint32_t a, std::uint32_t b);
bool same(const Lanes16& a, const Lanes16& b);
// The same for the pixels whose bit in `skip_pixels` is clear (bit k: pixel k).
bool same_pixels(const Lanes16& a, const Lanes16& b, Layout l, unsigned skip_pixels);

// The 16 floats with their bits, pixel by pixel (interleaved) or plane by plane.
std::string show(const Lanes16& q);
// The sampler, the layout and the lanes' coordinates (x, y) or (x, y, z).
std::string show_call(unorm8_1rgb::SamplerBits s, Layout l, const float x[4], const float y[4]);
std::string show_call(unorm8_1rgb::SamplerBits s, Layout l, const float x[4], const float y[4],
                      const float z[4]);

// Channel c (R, G, B, A) of pixel k.
inline int channel_index(Layout l, int k, int c) {
  return l == Layout::kTransposed ? 4 * c + k : 4 * k + c;
}
inline std::uint32_t channel(const Lanes16& q, Layout l, int k, int c) {
  return q.bits[channel_index(l, k, c)];
}
inline std::uint32_t& channel(Lanes16& q, Layout l, int k, int c) {
  return q.bits[channel_index(l, k, c)];
}
inline void set_pixel(Lanes16& q, Layout l, int k, const Lanes4& colour) {
  for (int c = 0; c < 4; ++c) channel(q, l, k, c) = colour.bits[c];
}

#define U8T_EXPECT_QUAD(got, want, what)                                                      \
  EXPECT_TRUE(::u8t::same(got, want)) << what << "\n  got  " << ::u8t::show(got) << "\n  want " \
                                      << ::u8t::show(want)

// What the model gives for one call, and how it came by it (the fetch path, say) for
// failure messages, or null.
struct ModelQuad {
  Lanes16 values;
  const char* how = nullptr;
};

using QuadRead = std::function<Lanes16(const Variant&, Layout, unorm8_1rgb::SamplerBits)>;
using QuadModel = std::function<ModelQuad(const Variant&, Layout, unorm8_1rgb::SamplerBits)>;
// Whether pixel k of sampler s may differ between SSE3 and the other variants.
using Sse3MayDiffer = std::function<bool(unorm8_1rgb::SamplerBits, int k)>;
// The call in failure messages (show_call).
using QuadDescribe = std::function<std::string(unorm8_1rgb::SamplerBits, Layout)>;

// Every entry of `samplers` at one input: each supported variant in both layouts
// against the model (read and model give the 16 floats of a call), the two layouts of
// each variant against each other, and the variants against each other, but for the
// pixels that sse3_may_differ lets SSE3 differ in. The first failure is fatal.
void check_quads_at(std::span<const unorm8_1rgb::SamplerBits> samplers, const QuadRead& read,
                    const QuadModel& model, const Sse3MayDiffer& sse3_may_differ,
                    const QuadDescribe& describe);

}  // namespace u8t
