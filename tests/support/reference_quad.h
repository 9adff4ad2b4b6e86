// The scalar reference model of the four-wide 2D reads, built on the per-axis rules of
// reference_sampling.h: lane by lane, plus the tests over all four lanes that choose
// the fetch path (which decides the blend form along x, the source of the transposed
// A plane and which blends run at all).
#pragma once

#include <unorm8_1rgb.h>

#include <cstdint>

#include "support/callers.h"
#include "support/image.h"
#include "support/reference_sampling.h"
#include "support/variants.h"

namespace u8t::ref {

enum class QuadPath {
  kContiguous,  // one or two 16-byte loads per row
  kStrideTwo,   // 32 bytes per row, raw blend along x (bilinear only)
  kGather,      // one load per lane and texel
  kMasked,      // border colour with a texel outside: loads of inside texels only
};
const char* to_string(QuadPath path);

struct QuadResult {
  Lanes16 values;  // in the layout asked for
  QuadPath path;
};

// The four-wide 2D read of `sampler` at (x[k], y[k]), pixel-interleaved or transposed.
// The image is read through GuardedImage::texel, which aborts on a texel outside it.
QuadResult read4_2d(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                    unorm8_1rgb::SamplerBits sampler, bool transposed, const float x[4],
                    const float y[4], Isa isa);

// The 16 values of one layout reordered into the other's.
Lanes16 transpose(const Lanes16& q);

}  // namespace u8t::ref
