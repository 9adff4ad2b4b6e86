// Test images in guarded memory: PROT_NONE pages lie right before and after the
// accessible pages, and the pixels touch one of them (or, under GuardAt::kOddStart,
// begin one byte after it), so that a read past that end of the image's byte range
// faults. Texels encode their own coordinates, pads are never 0xff, and the bytes
// between rows and slices are poisoned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unorm8_1rgb.h>

namespace u8t {

struct ImageShape {
  int width = 1;
  int height = 1;
  int depth = 1;  // slices of a 3D image or layers of an array
  std::int64_t row_pitch = 0;    // 0: 4 * width
  std::int64_t slice_pitch = 0;  // 0: row_pitch * height
};

// Which end of the pixel bytes touches a guard page (the other end touches the
// allocation's first or last accessible byte only by chance). kOddStart: the pixels
// begin one byte after the guard page before them, so that data is odd (and, with an
// even row or slice pitch, every row and slice starts at an odd address); the byte
// before the image is then poisoned padding instead of a fault. kEnd with an odd byte
// extent (an odd pitch) also gives an odd data address.
enum class GuardAt { kEnd, kStart, kOddStart };

struct Texel {
  std::uint8_t pad, r, g, b;
};

inline constexpr std::uint8_t kPoison = 0xEE;

// How a new image's bytes start: every texel encoded and the padding poisoned, or all
// zero without touching a page (for huge images whose tests fill the columns they use).
enum class Fill { kEncoded, kZeroPages };

class GuardedImage {
 public:
  explicit GuardedImage(ImageShape shape, GuardAt guard = GuardAt::kEnd,
                        Fill fill = Fill::kEncoded);
  ~GuardedImage();
  GuardedImage(const GuardedImage&) = delete;
  GuardedImage& operator=(const GuardedImage&) = delete;

  int width() const { return shape_.width; }
  int height() const { return shape_.height; }
  int depth() const { return shape_.depth; }
  std::int64_t row_pitch() const { return shape_.row_pitch; }
  std::int64_t slice_pitch() const { return shape_.slice_pitch; }
  std::uint8_t* data() const { return data_; }
  std::size_t byte_extent() const { return extent_; }  // first pixel to end of last

  bool contains(int x, int y, int z = 0) const {
    return x >= 0 && x < width() && y >= 0 && y < height() && z >= 0 && z < depth();
  }
  // The stored texel; aborts when (x, y, z) lies outside the image.
  Texel texel(int x, int y, int z = 0) const;
  void set_texel(int x, int y, int z, Texel t);

  // The self-encoding pattern: R = x, G = y, B = z (mod 256), pad != 0xff.
  static Texel encoded(int x, int y, int z);
  void fill_encoded();
  // The same for columns [x0, x1) of every row and slice.
  void fill_encoded_columns(int x0, int x1);
  // Seeded random colours (pads still never 0xff).
  void fill_random(std::uint32_t seed);

 private:
  std::uint8_t* address(int x, int y, int z) const;

  ImageShape shape_;
  std::size_t extent_ = 0;
  std::uint8_t* mapping_ = nullptr;
  std::size_t mapping_size_ = 0;
  std::uint8_t* data_ = nullptr;
};

}  // namespace u8t
