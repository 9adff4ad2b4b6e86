// The scalar reference model of the sampling rules: plain C++, one operation at a time,
// no intrinsics. Tests compare entries against it bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <unorm8_1rgb.h>

#include "support/callers.h"
#include "support/image.h"
#include "support/records.h"

namespace u8t::ref {

using Colour = Lanes4;  // four lanes of float or int32 bits

bool same_bits(const Colour& a, const Colour& b);
std::string to_string(const Colour& c, bool float_lanes);

// The read conversions of a stored texel: the pad reads as 255; float results are each
// byte times the matching lane of unormScale, (R, G, B, A) order.
Colour texel_to_float(Texel t, const float unorm_scale[4]);
Colour texel_to_int(Texel t);
Colour border_colour();  // zeros in all four lanes, float and integer alike

// Integer-coordinate read of a 2D, 3D or 2D-array image. `coord` holds x, y and z or
// the layer. Under clamp_none the coordinate must lie inside the image.
Colour read_int_coord(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                      ImageKind kind, unorm8_1rgb::AddressMode mode, bool float_result,
                      const std::int32_t coord[4]);

}  // namespace u8t::ref
