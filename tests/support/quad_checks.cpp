/*
 * Runs each given sampler through the supported variants and both layouts, keeping the results so
 * that they can be compared three ways: with the model, between layouts and between variants. The
 * comparisons rest on one pixel-wise routine that can skip chosen pixels, and the text helpers
 * build the failure messages.
 */
#include "support/quad_checks.h"

#include <cmath>
#include <cstdio>

#include "support/float_reads.h"
#include "support/reference_quad.h"

namespace u8t {
namespace {

// Prints one group per lane, taking lane k from each axis array, so two axes give (x, y) and three
// give (x, y, z).
std::string show_lanes(unorm8_1rgb::SamplerBits s, Layout l,
                       std::initializer_list<const float*> axes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "sampler 0x%02x %s at", unsigned(s), name_of(l));
  std::string out = buf;
  for (int k = 0; k < 4; ++k) {
    const char* separator = " (";
    for (const float* axis : axes) {
      std::snprintf(buf, sizeof buf, "%s%.9g", separator, double(axis[k]));
      out += buf;
      separator = ", ";
    }
    out += ")";
  }
  return out;
}

std::string in_parentheses(const char* how) {
  return how ? std::string(" (") + how + ")" : std::string();
}

}  // namespace

bool same_value(std::uint32_t a, std::uint32_t b) {
  // Comparing bits first keeps +0 and -0 apart, which a float comparison would call equal.
  return a == b || (std::isnan(as_float(a)) && std::isnan(as_float(b)));
}

unorm8_1rgb::EntryPtr read4_2d_entry(const Variant& v, Layout l, unorm8_1rgb::SamplerBits s) {
  // The two layouts live in different tables as well as different slot blocks; the sampler word is
  // the offset within the block.
  return l == Layout::kTransposed ? v.transposed[unorm8_1rgb::slots::kRead4_2D_T + s]
                                  : v.table[unorm8_1rgb::slots::kRead4_2D + s];
}
Lanes16 read4_2d(const Variant& v, Layout l, unorm8_1rgb::SamplerBits s,
                 const unorm8_1rgb::ImageDescriptor& d, const float x[4], const float y[4]) {
  return v.call->read4_2d(read4_2d_entry(v, l, s), &d, x, y);
}

// With no pixel skipped all 16 lanes are compared index by index, so the layout named here does
// not affect the outcome.
bool same(const Lanes16& a, const Lanes16& b) { return same_pixels(a, b, Layout::kInterleaved, 0); }

bool same_pixels(const Lanes16& a, const Lanes16& b, Layout l, unsigned skip_pixels) {
  // A mask of 5 skips pixels 0 and 2 and compares all four channels of pixels 1 and 3.
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 4; ++c)
      if (!(skip_pixels & (1u << k)) && !same_value(channel(a, l, k, c), channel(b, l, k, c)))
        return false;
  return true;
}

std::string show(const Lanes16& q) {
  std::string s;
  for (int i = 0; i < 16; ++i) {
    char buf[40];
    const char* separator = i == 0 ? "" : i % 4 ? " " : " | ";
    std::snprintf(buf, sizeof buf, "%s%.9g[%08x]", separator, double(as_float(q.bits[i])),
                  q.bits[i]);
    s += buf;
  }
  return s;
}

std::string show_call(unorm8_1rgb::SamplerBits s, Layout l, const float x[4], const float y[4]) {
  return show_lanes(s, l, {x, y});
}
std::string show_call(unorm8_1rgb::SamplerBits s, Layout l, const float x[4], const float y[4],
                      const float z[4]) {
  return show_lanes(s, l, {x, y, z});
}

void check_quads_at(std::span<const unorm8_1rgb::SamplerBits> samplers, const QuadRead& read,
                    const QuadModel& model, const Sse3MayDiffer& sse3_may_differ,
                    const QuadDescribe& describe) {
  for (unorm8_1rgb::SamplerBits s : samplers) {
    Lanes16 interleaved[3];
    bool have[3] = {};
    for (const Variant& v : variants()) {
      if (!v.supported()) continue;
      Lanes16 by_layout[2];
      for (Layout l : kLayouts) {
        // The layout's value is the index; the code below takes 0 as interleaved and 1 as
        // transposed.
        Lanes16& got = by_layout[static_cast<int>(l)];
        got = read(v, l, s);
        const ModelQuad want = model(v, l, s);
        // A failed ASSERT returns from this function only, so a caller that loops over inputs must
        // test for a fatal failure itself to stop.
        ASSERT_TRUE(same(got, want.values))
            << v.name << " " << describe(s, l) << in_parentheses(want.how) << "\n  got  "
            << show(got) << "\n  want " << show(want.values);
      }
      // Transposing the second result puts it in pixel order, so equal lanes line up.
      ASSERT_TRUE(same(by_layout[0], ref::transpose(by_layout[1])))
          << v.name << " layouts differ: " << describe(s, Layout::kInterleaved);
      const int at = static_cast<int>(v.isa);
      interleaved[at] = by_layout[0];
      have[at] = true;
    }
    // Bit k stands for pixel k: if pixels 0 and 3 may differ, the mask is 1 + 8 = 9.
    unsigned may_differ = 0;
    for (int k = 0; k < 4; ++k)
      if (sse3_may_differ(s, k)) may_differ |= 1u << k;
    constexpr int kSse3 = static_cast<int>(Isa::kSSE3);
    // Visits each pair once and skips unsupported variants, whose lanes were never filled. The
    // mask applies only to pairs that include SSE3; other pairs must agree in every pixel.
    for (int a = 0; a < 3; ++a)
      for (int b = a + 1; b < 3; ++b)
        if (have[a] && have[b])
          ASSERT_TRUE(same_pixels(interleaved[a], interleaved[b], Layout::kInterleaved,
                                  a == kSse3 || b == kSse3 ? may_differ : 0))
              << variants()[a].name << " and " << variants()[b].name
              << " differ: " << describe(s, Layout::kInterleaved);
  }
}

}  // namespace u8t
