#include "support/reference_quad3d.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "support/reference_channels.h"

namespace u8t::ref {
namespace {

using unorm8_1rgb::AddressMode;
using unorm8_1rgb::kClamp;
using unorm8_1rgb::kClampMirroredRepeat;
using unorm8_1rgb::kClampNone;
using unorm8_1rgb::kClampRepeat;

struct Pixel {
  const unorm8_1rgb::ImageDescriptor& d;
  const GuardedImage& image;
  bool transposed;
  int lane;

  // The unormScale lane that channel c of this pixel is multiplied by: the layouts
  // multiply their 16 values lane by lane.
  float scale(int c) const {
    const float* s = reinterpret_cast<const float*>(static_cast<const char*>(d.readConstants) +
                                                    unorm8_1rgb::ReadConstants::kUnormScale);
    return s[transposed ? lane : c];
  }
  // Texel (x, y, z) read, its pad forced to 255, converted and scaled.
  Channels texel(std::int32_t x, std::int32_t y, std::int32_t z) const {
    const Texel t = image.texel(x, y, z);
    const float bytes[4] = {static_cast<float>(t.r), static_cast<float>(t.g),
                            static_cast<float>(t.b), 255.0f};
    Channels out;
    for (int c = 0; c < 4; ++c) out.c[c] = bytes[c] * scale(c);
    return out;
  }
};

Channels nearest(const Pixel& p, AddressMode mode, bool normalized, const float s[3], Isa isa) {
  std::int32_t index[3];
  for (int axis = 0; axis < 3; ++axis) {
    const NearestAxis a = nearest_axis(mode, normalized, s[axis], p.d.size[axis], isa);
    if (a.outside) return Channels{};  // the border colour (0, 0, 0, 0)
    index[axis] = mode == kClampNone && a.index < 0 ? 0 : a.index;
  }
  return p.texel(index[0], index[1], index[2]);
}

Channels trilinear(const Pixel& p, AddressMode mode, bool normalized, const float s[3],
                   Isa isa) {
  LinearAxis a[3];
  for (int axis = 0; axis < 3; ++axis) {
    a[axis] = linear_axis(mode, normalized, s[axis], p.d.size[axis], p.d.maxIndex[axis], isa);
    // Repeat and mirror: the fraction and the fold of NaN and the infinities are NaN,
    // and so is the weight.
    if ((mode == kClampRepeat || mode == kClampMirroredRepeat) && !std::isfinite(s[axis]))
      a[axis].w = std::numeric_limits<float>::quiet_NaN();
  }
  // Corner (i, j, k): index i of x, j of y, k of z (0 the first, 1 the second).
  Channels corner[2][2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        const std::int32_t x = i ? a[0].i1 : a[0].i0, y = j ? a[1].i1 : a[1].i0,
                           z = k ? a[2].i1 : a[2].i0;
        // clamp marks an index outside the image negative; outside corners are zero.
        corner[i][j][k] = mode == kClamp && (x < 0 || y < 0 || z < 0) ? Channels{}
                                                                        : p.texel(x, y, z);
      }
  Channels along_x[2][2];
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k) along_x[j][k] = blend(corner[0][j][k], corner[1][j][k], a[0].w);
  const Channels along_y[2] = {blend(along_x[0][0], along_x[1][0], a[1].w),
                               blend(along_x[0][1], along_x[1][1], a[1].w)};
  return blend(along_y[0], along_y[1], a[2].w);
}

}  // namespace

Lanes16 read4_3d(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                 unorm8_1rgb::SamplerBits sampler, bool transposed, const float x[4],
                 const float y[4], const float z[4], Isa isa) {
  const auto mode = static_cast<AddressMode>(sampler & unorm8_1rgb::kAddressModeMask);
  const bool normalized = (sampler & unorm8_1rgb::kNormalizedCoords) != 0;
  const bool linear = (sampler & unorm8_1rgb::kFilterMask) == unorm8_1rgb::kFilterLinear;
  Lanes16 out;
  for (int lane = 0; lane < 4; ++lane) {
    const Pixel p{d, image, transposed, lane};
    const float s[3] = {x[lane], y[lane], z[lane]};
    const Channels c = linear ? trilinear(p, mode, normalized, s, isa)
                              : nearest(p, mode, normalized, s, isa);
    for (int channel = 0; channel < 4; ++channel)
      std::memcpy(&out.bits[transposed ? 4 * channel + lane : 4 * lane + channel], &c.c[channel],
                  sizeof(float));
  }
  return out;
}

}  // namespace u8t::ref
