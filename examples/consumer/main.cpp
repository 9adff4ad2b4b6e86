// Links against the installed library and reads one pixel of a 2x2 image through the
// SSE3 tables, which run on every x86-64 processor. Exits 0 only if the colour is right.
#include <cstdint>
#include <cstdio>

#include "unorm8_1rgb.h"

namespace u = unorm8_1rgb;

int main() {
  static const u::ReadConstants read_constants = u::ReadConstants::standard();
  static const u::WriteConstants write_constants = u::WriteConstants::standard();

  // Pixels [pad, R, G, B]; pixel (x, y) has R = 10 + x, G = 20 + y, B = 30.
  std::uint8_t pixels[2 * 2 * 4];
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      std::uint8_t* p = pixels + 8 * y + 4 * x;
      p[0] = 0;
      p[1] = static_cast<std::uint8_t>(10 + x);
      p[2] = static_cast<std::uint8_t>(20 + y);
      p[3] = 30;
    }

  u::ImageDescriptor image{};
  image.maxIndex[0] = 1;
  image.maxIndex[1] = 1;
  image.size[0] = 2.0f;
  image.size[1] = 2.0f;
  image.rowPitch = 8;
  image.data = pixels;
  image.readConstants = read_constants.anchor();
  image.writeConstants = write_constants.anchor();

  // clamp_edge takes (1, 5) to (1, 1); a float read scales each byte by 1/255.
  const auto read = reinterpret_cast<u::ReadFi2DFn>(
      u::FunctionTableTransposed_SSE3[u::slots::kRead2D_fi + u::kClampEdge]);
  const u::float4 c = read(&image, u::Coord2{1, 5});

  std::printf("(1, 5) clamp_edge -> (%.4f, %.4f, %.4f, %.4f)\n", c[0], c[1], c[2], c[3]);
  const float scale = 1.0f / 255.0f;
  return c[0] == 11 * scale && c[1] == 21 * scale && c[2] == 30 * scale && c[3] == 1.0f ? 0 : 1;
}
