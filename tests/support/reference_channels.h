// The per-pixel values of the scalar models of the four-wide reads: four floats in
// channel order (R, G, B, A), and their blend.
#pragma once

namespace u8t::ref {

// One pixel's four values in channel order (R, G, B, A).
struct Channels {
  float c[4];
};

// a + w * (b - a), channel by channel, rounded at each step.
inline Channels blend(const Channels& a, const Channels& b, float w) {
  Channels out;
  for (int k = 0; k < 4; ++k) {
    const float difference = b.c[k] - a.c[k];
    const float step = w * difference;
    out.c[k] = a.c[k] + step;
  }
  return out;
}

}  // namespace u8t::ref
