// The scalar reference model of the border-clamped bilinear span (sampler 0x11): what the
// entry forms once per call (group count, the last index in 64 bits, the wholly-outside
// early exit, the integral-step and stable-fraction tests, the span setup values, the
// 64-bit range guard of the integral-step paths), the path choice, and every path group
// by group: the general path's runs and per-pixel border sample, the row path's runs and
// interior, the horizontal integral-step paths rightward and leftward (zero runs, entry
// and exit groups, the single-tap, pair and sliding row kernels with outside taps as
// (0, 0, 0, 0), the one group more of the transposed sliding kernels, the two-pass
// vertical blend), the four sloped sign cases, and the stationary span. W and H are the
// last column and row (maxIndex). Plain C++, one float operation at a time, in the order
// the read performs them.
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

inline constexpr unorm8_1rgb::SamplerBits kBorderSpanSampler = 0x11;

// The two floors of the read (the exact floor of SSE4.1 and AVX; SSE3's truncation floor
// in its index form, used for every tap, and in its fraction-test form).
float border_floor(float v, Isa isa);
float border_fraction_floor(float v, Isa isa);
// int32 of an integral float: rounding to nearest, INT32_MIN for NaN and out of range.
std::int32_t border_index(float f);

// What the entry computes once per call; index 0 is x, 1 is y.
struct BorderPlan {
  std::size_t groups;          // G at the width of the count
  std::int64_t last_index;     // e = startIndex + count - 1, in 64 bits
  bool exit_tested;            // e lies in int32, so the early exit is made
  bool wholly_outside;         // the early exit fires
  bool integral[2];            // the step lane converts to int32 and back unchanged
  float fraction[2];           // v - floor(v), v = origin - halfTexel (fraction-test floor)
  float bound;                 // alphaOnes - |float(e) * 2^-23|
  bool stable[2];              // fraction < bound
  bool steady[2];              // integral && stable
  // The span setup values, formed once y is steady.
  float floor_u[2];            // floor(origin - 0.5)
  std::int32_t tap0[2];        // x0, y0
  std::int32_t tap1[2];        // x1, y1: one further when the weight is not zero
  float weight[2];             // fx, fy
  std::int32_t step[2];        // dx, dy
  bool in_range;               // the range guard: origin floors exact, taps of the first
                               // and last written index in int32
  SpanPath path;
};
BorderPlan border_plan(const unorm8_1rgb::ImageDescriptor& d, const SpanCall& call, Isa isa);

// How a group of the span was produced.
enum class BorderSource : char {
  kZero = 'Z',        // sixteen zeros, nothing read
  kSampled = 'S',     // the general path's inline sample (border or interior group)
  kRowInterior = 'R', // the row path's interior, taps per pixel on the fixed rows
  kFallback = 'F',    // the four-wide read at the group's points
  kKernel = 'K',      // a fixed-weight kernel with the vertical blend
  kStationary = 'C',  // the one sample of a stationary span
};

struct BorderSpan {
  std::vector<Lanes16> groups;       // [first, last) in the layout asked for
  std::vector<BorderSource> sources; // one per group of the call
};

// The span read of sampler 0x11, groups [first, last) in the layout asked for; the
// sources cover every group of the call.
BorderSpan read_border_span(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                            const SpanCall& call, bool transposed, Isa isa, std::size_t first = 0,
                            std::size_t last = SIZE_MAX);

// The sources as a string, one letter per group (the BorderSource values).
std::string border_sources(const std::vector<BorderSource>& sources);

// The stationary sample at `origin` as the pixel-interleaved span computes it inline
// from the setup values of `plan`: (R, G, B, A).
Lanes4 border_stationary_sample(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                                const BorderPlan& plan);

// The general path's sample of one pixel at (x, y): (R, G, B, A), the scale lane of
// pixel k in the transposed layout.
Lanes4 border_sample(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image, float x,
                     float y, bool transposed, int k, Isa isa);

}  // namespace u8t::ref
