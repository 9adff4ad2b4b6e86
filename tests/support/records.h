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

}  // namespace u8t
