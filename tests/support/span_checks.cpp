/*
 * Runs a span entry and compares what it writes with the reference model. run_span makes one call
 * into a SpanOutput, checks the return value, canaries and unwritten floats, and hands back the
 * requested groups. expect_span_model builds on it for each supported variant, first against the
 * model and then layout against layout. split_span and joined_group cut a span in two and index
 * the results of both parts as one sequence.
 */
#include "support/span_checks.h"

#include <algorithm>

#include "support/quad_checks.h"
#include "support/reference_quad.h"
#include "support/span_calls.h"

namespace u8t {

std::vector<Lanes16> run_span(const Variant& v, Layout l, const unorm8_1rgb::ImageDescriptor& d,
                              const ref::SpanCall& c, std::size_t first, std::size_t last) {
  const std::size_t groups = ref::span_groups(c.count);
  // The default of SIZE_MAX becomes the real group count here: a count of 5 gives (5 + 3) / 4 = 2
  // groups, so last is 2.
  last = std::min(last, groups);
  // Just the groups to be returned are prefilled with kUnwritten, so the loop below can tell an
  // unwritten float from a written one in these groups alone.
  SpanOutput out(l, groups, first, last);
  EXPECT_EQ(call_span(v, l, d, c, out), 0) << v.name << " " << show_span(c, l);
  EXPECT_TRUE(out.canaries_intact()) << v.name << " wrote past the last group: " << show_span(c, l);
  std::vector<Lanes16> got;
  for (std::size_t g = first; g < last; ++g) {
    got.push_back(out.group(g));
    for (std::uint32_t b : got.back().bits)
      if (b == kUnwritten) {
        ADD_FAILURE() << v.name << " left group " << g << " unwritten: " << show_span(c, l);
        break;
      }
  }
  return got;
}

bool expect_span_model(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                       const ref::SpanCall& c, SpanGroups groups, const Layout* only) {
  const std::size_t first = groups.first, last = groups.last;
  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    std::vector<Lanes16> by_layout[2], model[2];
    for (Layout l : kLayouts) {
      if (only && l != *only) continue;
      const std::vector<Lanes16> got = run_span(v, l, d, c, first, last);
      const std::vector<Lanes16> want =
          ref::read_span(d, image, c, l == Layout::kTransposed, v.isa, first, last);
      if (got.size() != want.size()) {
        ADD_FAILURE() << "group count " << got.size() << " vs " << want.size();
        return false;
      }
      for (std::size_t g = 0; g < got.size(); ++g)
        if (!same(got[g], want[g])) {
          ADD_FAILURE() << v.name << " " << show_span(c, l) << " ("
                        << ref::to_string(ref::span_path(d, c, v.isa)) << ") group " << first + g
                        << "\n  got  " << show(got[g]) << "\n  want " << show(want[g]);
          return false;
        }
      by_layout[static_cast<int>(l)] = got;
      model[static_cast<int>(l)] = want;
    }
    // With `only` set, the other layout's vectors stay empty, so the cross-layout loop would index
    // past their end.
    if (only) continue;
    for (std::size_t g = 0; g < by_layout[0].size(); ++g) {
      // Where the model itself gives the two layouts different bits, the entries may differ too,
      // so the group is skipped.
      if (!same(model[0][g], ref::transpose(model[1][g]))) continue;
      if (!same(by_layout[0][g], ref::transpose(by_layout[1][g]))) {
        ADD_FAILURE() << v.name << " layouts differ in group " << first + g << ": "
                      << show_span(c, Layout::kInterleaved);
        return false;
      }
    }
  }
  return true;
}

// With start_index 10, count 10 and k 4, the head covers indices 10 to 13 and the tail starts at
// 14 with count 6.
SplitSpan split_span(const ref::SpanCall& whole, std::size_t k) {
  SplitSpan s{whole, whole};
  s.head.count = k;
  s.tail.start_index = whole.start_index + static_cast<std::int32_t>(k);
  s.tail.count = whole.count - k;
  return s;
}

// The result refers into one of the two vectors, so both must outlive its use. With two head
// groups, g = 3 is tail[1].
const Lanes16& joined_group(const std::vector<Lanes16>& head, const std::vector<Lanes16>& tail,
                            std::size_t g) {
  return g < head.size() ? head[g] : tail[g - head.size()];
}

}  // namespace u8t
