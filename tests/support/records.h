// Descriptor and constant-block builders, filled as a host runtime fills them.
#pragma once

#include <unorm8_1rgb.h>

#include "support/image.h"

namespace u8t {

enum class ImageKind { k1D, k1DArray, k2D, k2DArray, k3D };

// Both constant blocks with the standard values, 16-byte aligned.
struct ConstantBlocks {
  unorm8_1rgb::ReadConstants read = unorm8_1rgb::ReadConstants::standard();
  unorm8_1rgb::WriteConstants write = unorm8_1rgb::WriteConstants::standard();
};

// A shared, never-modified instance.
const ConstantBlocks& standard_constants();

// The descriptor of `image` seen as `kind`: maxIndex and size from the image's extents
// along the axes the kind uses (a 1D image or 1D array is presented as one row), lanes
// the kind does not use zero.
unorm8_1rgb::ImageDescriptor describe(const GuardedImage& image, ImageKind kind,
                                      const ConstantBlocks& constants = standard_constants());

// The two ways a host presents the single row of a 1D image (block 0) or of each layer
// of a 1D array (the 1D-array block) to the 2D and 2D-array entries there, which read
// lane 1 as y: rowPitch 0 with a y whose texel-space value lies in [0, 1) (every row
// index then addresses row 0), or the image's own rowPitch with y at the centre of row 0.
enum class OneRow { kZeroPitch, kRowCentre };

// describe(image, kind) for kind k1D or k1DArray, with the pitch of `form`.
unorm8_1rgb::ImageDescriptor describe_one_row(const GuardedImage& image, ImageKind kind,
                                              OneRow form);
// A y lane that `form` allows, normalized or not (the height is 1): 0.0 or 0.5.
inline float one_row_y(OneRow form) { return form == OneRow::kZeroPitch ? 0.0f : 0.5f; }

}  // namespace u8t
