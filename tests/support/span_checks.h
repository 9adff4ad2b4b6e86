// The checks of the span reads shared by the span suites: one call through its table
// slot with the frame checked (result, every group written, canaries intact), the span
// in every variant and layout against the span model.
#pragma once

#include <gtest/gtest.h>
#include <unorm8_1rgb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/callers.h"
#include "support/image.h"
#include "support/quad_layouts.h"
#include "support/reference_span.h"
#include "support/variants.h"

namespace u8t {

// Calls the span in variant v and layout l and checks the frame: the result 0, every
// float of the (count + 3) / 4 groups written, the canaries after them intact. Groups
// [first, last) of the output are returned.
std::vector<Lanes16> run_span(const Variant& v, Layout l, const unorm8_1rgb::ImageDescriptor& d,
                              const ref::SpanCall& c, std::size_t first = 0,
                              std::size_t last = SIZE_MAX);

// The span in every supported variant and layout (or only `only`) against the model,
// groups [first, last); with both layouts, the layouts of each variant against each
// other wherever the model gives both the same values. Returns false at the first
// difference.
struct SpanGroups {
  std::size_t first = 0, last = SIZE_MAX;
};
bool expect_span_model(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                       const ref::SpanCall& c, SpanGroups groups = {},
                       const Layout* only = nullptr);

// A span cut after k of its pixels (k a multiple of four): the first k pixels, and the
// rest from startIndex + k on.
struct SplitSpan {
  ref::SpanCall head, tail;
};
SplitSpan split_span(const ref::SpanCall& whole, std::size_t k);
// Group g of the groups of `head` followed by those of `tail`.
const Lanes16& joined_group(const std::vector<Lanes16>& head, const std::vector<Lanes16>& tail,
                            std::size_t g);

}  // namespace u8t
