// Typed calls of table slots. One caller unit per variant is compiled with that
// variant's instruction-set flags, so each entry is called exactly as a host built for
// the variant calls it. The units exchange arguments and results through memory only,
// so the tests themselves need no particular flags.
#pragma once

#include <cstdint>
#include <unorm8_1rgb.h>

namespace u8t {

using unorm8_1rgb::EntryPtr;
using unorm8_1rgb::ImageDescriptor;

// Four result lanes as raw bits (float or integer results alike).
struct Lanes4 {
  std::uint32_t bits[4];
};

struct Callers {
  // Integer-coordinate reads; coord holds x, y (2D) or x, y, z/layer (3D, array) and
  // the remaining lanes are passed as they are.
  Lanes4 (*read_fi_2d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_ii_2d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_ui_2d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_fi_3d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_ii_3d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
  Lanes4 (*read_ui_3d)(EntryPtr, const ImageDescriptor*, const std::int32_t coord[4]);
};

extern const Callers callers_SSE3;
extern const Callers callers_SSE41;
extern const Callers callers_AVX10;

}  // namespace u8t
