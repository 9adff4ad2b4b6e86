// The scalar reference model of the four-wide 3D reads, lane by lane on the per-axis
// rules of reference_sampling.h: nearest, and trilinear with its eight corners, each
// converted and scaled before the blends along x, then y, then z.
#pragma once

#include <unorm8_1rgb.h>

#include "support/callers.h"
#include "support/image.h"
#include "support/reference_sampling.h"
#include "support/variants.h"

namespace u8t::ref {

// The four-wide 3D read of `sampler` at (x[k], y[k], z[k]), pixel-interleaved or
// transposed. The image is read through GuardedImage::texel, which aborts on a texel
// outside it. Under clamp_none a nearest index below 0 is raised to 0 and linear
// indices are kept in [0, maxIndex], as the entries guard them.
Lanes16 read4_3d(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                 unorm8_1rgb::SamplerBits sampler, bool transposed, const float x[4],
                 const float y[4], const float z[4], Isa isa);

}  // namespace u8t::ref
