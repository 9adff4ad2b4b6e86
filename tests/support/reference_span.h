// The scalar reference model of the span reads: the frame (groups, the carried index
// vector, the sample points), the loop wrappers over the four-wide model, the nearest
// border-colour spans with their path choice and every run of the row shortcut, the
// clamp-to-edge bilinear span (reference_span_edge.h) and the border-clamped bilinear
// span (reference_span_border.h).
#pragma once

#include <unorm8_1rgb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/callers.h"
#include "support/image.h"
#include "support/variants.h"

namespace u8t::ref {

struct SpanCall {
  unorm8_1rgb::SamplerBits sampler;
  std::int32_t start_index;
  std::size_t count;
  float origin[4];
  float step[4];
};
// The call of sampler s at origin (ox, oy) with step (dx, dy), zeros in lanes 2 and 3.
inline SpanCall span_call(unorm8_1rgb::SamplerBits s, std::int32_t start, std::size_t count,
                          float ox, float oy, float dx, float dy) {
  return SpanCall{s, start, count, {ox, oy, 0.0f, 0.0f}, {dx, dy, 0.0f, 0.0f}};
}

enum class SpanPath {
  kLoop,         // every group by the four-wide read
  kPerGroup,     // nearest border colour: every group sampled as the four-wide read does
  kRowShortcut,  // nearest border colour, unit step along a row inside the image
  kRowOutside,   // the same with the row outside: every group zero
  // The clamp-to-edge bilinear span (sampler 0x12, reference_span_edge.h). The sloped
  // paths of both spans are numbered by their sign case (dx < 0) + 2 (dy < 0).
  kEdgeGeneral,     // every pixel sampled inline
  kEdgeRow,         // one row pair, x sampled per pixel
  kEdgeRightward,   // integral steps along a row, dx > 0
  kEdgeLeftward,    // integral steps along a row, dx < 0
  kEdgeStationary,  // a zero step: one single-pixel read fills the span
  kEdgeSloped0,     // integral steps across rows: dx >= 0, dy > 0
  kEdgeSloped1,     // dx < 0, dy > 0
  kEdgeSloped2,     // dx >= 0, dy < 0
  kEdgeSloped3,     // dx < 0, dy < 0
  // The border-clamped bilinear span (sampler 0x11, reference_span_border.h).
  kBorderExit,        // wholly outside: every group zero
  kBorderGeneral,     // every pixel sampled inline
  kBorderRow,         // one row pair, x sampled per pixel
  kBorderRightward,   // integral steps along a row, dx > 0
  kBorderLeftward,    // integral steps along a row, dx < 0
  kBorderSloped0,     // integral steps across rows: dx >= 0, dy > 0
  kBorderSloped1,     // dx < 0, dy > 0
  kBorderSloped2,     // dx >= 0, dy < 0
  kBorderSloped3,     // dx < 0, dy < 0
  kBorderStationary,  // a zero step: one sample fills the span
};
const char* to_string(SpanPath path);

// The group count of a call: (count + 3) / 4 at the width of the count.
std::size_t span_groups(std::size_t count);

// The index vector of group 0 and its successor (one carried addition of 4.0).
void first_index_vector(std::int32_t start_index, float index[4]);
void next_index_vector(float index[4]);
// The sample points of a group's lanes: origin + step * index per axis, the product
// rounded before the sum.
void group_points(const SpanCall& call, const float index[4], float x[4], float y[4]);

// Which path the span read of `call` takes in variant `isa`.
SpanPath span_path(const unorm8_1rgb::ImageDescriptor& d, const SpanCall& call, Isa isa);

// Groups [first, last) of the span read of `call` in the layout asked for, each the 16
// floats of one group in that layout's order. Every group is computed from group 0 on
// (the index vector is carried), so a late group of a long span costs its predecessors.
std::vector<Lanes16> read_span(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                               const SpanCall& call, bool transposed, Isa isa,
                               std::size_t first = 0, std::size_t last = SIZE_MAX);

}  // namespace u8t::ref
