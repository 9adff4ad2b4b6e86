// The per-pixel values of the scalar models of the four-wide reads: four floats in
// channel order (R, G, B, A); and the blend all the read models share.
#pragma once

namespace u8t::ref {

// One pixel's four values in channel order (R, G, B, A).
struct Channels {
  float c[4];
};

// a + w * (b - a), lane by lane, rounded at each step: the blend of every read model.
inline void blend_lanes(const float a[4], const float b[4], float w, float out[4]) {
  for (int k = 0; k < 4; ++k) {
    const float difference = b[k] - a[k];
    const float step = w * difference;
    out[k] = a[k] + step;
  }
}

inline Channels blend(const Channels& a, const Channels& b, float w) {
  Channels out;
  blend_lanes(a.c, b.c, w, out.c);
  return out;
}

}  // namespace u8t::ref
