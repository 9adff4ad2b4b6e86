/*
 * Turns a test image and a block of constants into the descriptor that reads take, deriving
 * extents from the image kind and borrowing the constants' memory.
 */
#include "support/records.h"

namespace u8t {

const ConstantBlocks& standard_constants() {
  // Built on the first call and kept until the program ends, so descriptors that point into it
  // stay valid.
  static const ConstantBlocks blocks;
  return blocks;
}

unorm8_1rgb::ImageDescriptor describe(const GuardedImage& image, ImageKind kind,
                                      const ConstantBlocks& constants) {
  unorm8_1rgb::ImageDescriptor d{};
  int extents[3] = {image.width(), 0, 0};
  switch (kind) {
    case ImageKind::k1D:
      extents[1] = 1;
      break;
    case ImageKind::k1DArray:
      extents[1] = 1;
      extents[2] = image.depth();
      break;
    case ImageKind::k2D:
      extents[1] = image.height();
      break;
    case ImageKind::k2DArray:
    case ImageKind::k3D:
      extents[1] = image.height();
      extents[2] = image.depth();
      break;
  }
  for (int k = 0; k < 3; ++k) {
    // An extent of 0 gives maxIndex 0, not -1, while size stays 0; a height of 5 gives maxIndex 4
    // and size 5.0.
    d.maxIndex[k] = extents[k] > 0 ? extents[k] - 1 : 0;
    d.size[k] = static_cast<float>(extents[k]);
  }
  d.rowPitch = image.row_pitch();
  d.slicePitch = image.slice_pitch();
  d.data = image.data();
  // The descriptor holds pointers into `constants`, which must therefore outlive it.
  d.readConstants = constants.read.anchor();
  d.writeConstants = constants.write.anchor();
  return d;
}

unorm8_1rgb::ImageDescriptor describe_one_row(const GuardedImage& image, ImageKind kind,
                                              OneRow form) {
  unorm8_1rgb::ImageDescriptor d = describe(image, kind);
  // slicePitch is kept, so the layers of a 1D array remain distinct.
  if (form == OneRow::kZeroPitch) d.rowPitch = 0;
  return d;
}

}  // namespace u8t
