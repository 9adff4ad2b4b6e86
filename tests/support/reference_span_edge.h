// The scalar reference model of the clamp-to-edge bilinear span (sampler 0x12): the
// quantities the entry forms once per call (capped origin, integer steps, the
// integral-step and stable-fraction tests, taps, weights, the 64-bit range guard), the
// path choice, and every path group by group: the general path's per-pixel sample, the
// row path's phases, the horizontal integral-step paths' runs (edge-colour runs, entry
// and exit groups, the interior kernels with their extent rules per layout and variant,
// the two-pass vertical blend), the stationary span, and the four sloped sign cases.
// W and H are the last column and row (maxIndex). Plain C++, one float operation at a
// time.
#pragma once

#include <unorm8_1rgb.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/callers.h"
#include "support/image.h"
#include "support/reference_span.h"
#include "support/variants.h"

namespace u8t::ref {

inline constexpr unorm8_1rgb::SamplerBits kEdgeSpanSampler = 0x12;

// What the entry computes once per call; index 0 is x, 1 is y.
struct EdgePlan {
  float origin[4];            // O: each lane min(origin, 2^30), NaN giving 2^30
  std::int32_t step[2];       // dx, dy: the step lanes to nearest even (out of range: INT32_MIN)
  bool integral[2];           // float(step) == step lane
  bool stable[2];             // the stable-fraction test
  bool passes[2];             // integral && stable
  float threshold;            // t = alphaOnes - |N * 2^-23|
  float fraction_test[2];     // (O - halfTexel) - floor(O - halfTexel)
  float weight[2];            // fx, fy
  std::int32_t tap0[2];       // c0, r0
  std::int32_t tap1[2];       // c1, r1
  std::int32_t first_tap[2];  // C, R: tap0 + step * startIndex (32-bit wrap)
  // The range guard of the integral-step paths: the taps of the first and the last
  // written span index (second taps included) fit int32, computed in 64 bits, and the
  // origin's first taps are exact (floor(O - 0.5) within the int32 range).
  bool in_range;
  SpanPath path;
};
EdgePlan edge_plan(const unorm8_1rgb::ImageDescriptor& d, const SpanCall& call, Isa isa);

// How a group of the span was produced.
enum class EdgeSource : char {
  kSampled = 'S',     // the general path's inline sample
  kRowKernel = 'R',   // the row path's interior kernel
  kFallback = 'F',    // the four-wide read at the group's points
  kEdgeColour = 'E',  // one single-pixel read for a run
  kStationary = 'C',  // the stationary span's single-pixel read
  kKernel = 'K',      // a fixed-weight integer-tap kernel (with the vertical blend)
};

struct EdgeSpan {
  std::vector<Lanes16> groups;      // [first, last) in the layout asked for
  std::vector<EdgeSource> sources;  // one per group of the call (all of them)
};

// The span read of sampler 0x12, groups [first, last) in the layout asked for; the
// sources cover every group of the call.
EdgeSpan read_edge_span(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                        const SpanCall& call, bool transposed, Isa isa, std::size_t first = 0,
                        std::size_t last = SIZE_MAX);

// The sources as a string, one letter per group (the EdgeSource values).
std::string sources_string(const std::vector<EdgeSource>& sources);

// The general path's sample of one pixel at (x, y), in the layout's lane order for
// pixel k (the scale lane of the transposed layout is the pixel's): (R, G, B, A).
Lanes4 edge_sample(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image, float x,
                   float y, bool transposed, int k, Isa isa);

}  // namespace u8t::ref
