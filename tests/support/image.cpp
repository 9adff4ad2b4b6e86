/*
 * Reserves one inaccessible mapping per test image, opens its middle pages and places the pixels
 * against a guard page or one byte past it. The constructor settles pitches and extent first,
 * because the placement and later texel addresses derive from them. Texel reads, writes and fills
 * all go through one bounds-checked address calculation, so a wrong coordinate aborts instead of
 * silently touching padding.
 */
#include "support/image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace u8t {
namespace {
[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "test image: %s\n", what);
  std::abort();
}
}  // namespace

GuardedImage::GuardedImage(ImageShape shape, GuardAt guard, Fill fill) : shape_(shape) {
  if (shape_.width < 1 || shape_.height < 1 || shape_.depth < 1) die("empty image");
  if (shape_.row_pitch == 0) shape_.row_pitch = 4 * static_cast<std::int64_t>(shape_.width);
  if (shape_.slice_pitch == 0) shape_.slice_pitch = shape_.row_pitch * shape_.height;
  const std::int64_t row_bytes = 4 * static_cast<std::int64_t>(shape_.width);
  // The last row of a slice needs only its pixels, not a whole pitch: width 3, height 2 and row
  // pitch 16 allow a slice pitch from 16 + 12 = 28 bytes.
  if (shape_.row_pitch < row_bytes ||
      shape_.slice_pitch < shape_.row_pitch * (shape_.height - 1) + row_bytes)
    die("pitch too small");
  // Leaves out padding after the last row and slice, so that under kEnd the final pixel itself
  // meets the guard page.
  extent_ = static_cast<std::size_t>(shape_.slice_pitch * (shape_.depth - 1) +
                                     shape_.row_pitch * (shape_.height - 1) +
                                     4 * static_cast<std::int64_t>(shape_.width));

  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t lead = guard == GuardAt::kOddStart ? 1 : 0;  // bytes before the pixels
  // Rounds up to whole pages, as mprotect works on pages: with 4096-byte pages, lead 1 and extent
  // 4096 give 8192.
  const std::size_t body = (lead + extent_ + page - 1) / page * page;
  mapping_size_ = body + 2 * page;
  void* m = mmap(nullptr, mapping_size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) die("mmap failed");
  mapping_ = static_cast<std::uint8_t*>(m);
  if (mprotect(mapping_ + page, body, PROT_READ | PROT_WRITE) != 0) die("mprotect failed");
  data_ = guard == GuardAt::kEnd ? mapping_ + page + body - extent_ : mapping_ + page + lead;
  // Fresh anonymous memory reads as zero, so here the padding is zero too, not poisoned.
  if (fill == Fill::kZeroPages) return;
  // Poison goes first over everything; the texels then overwrite their own bytes.
  std::memset(mapping_ + page, kPoison, body);
  fill_encoded();
}

GuardedImage::~GuardedImage() { munmap(mapping_, mapping_size_); }

std::uint8_t* GuardedImage::address(int x, int y, int z) const {
  if (!contains(x, y, z)) {
    std::fprintf(stderr, "test image: texel (%d, %d, %d) is outside %dx%dx%d\n", x, y, z,
                 width(), height(), depth());
    std::abort();
  }
  // Widened before multiplying, since 4 * x overflows int once x reaches 2^29.
  return data_ + 4 * static_cast<std::int64_t>(x) + y * shape_.row_pitch +
         z * shape_.slice_pitch;
}

Texel GuardedImage::texel(int x, int y, int z) const {
  const std::uint8_t* p = address(x, y, z);
  return Texel{p[0], p[1], p[2], p[3]};
}

void GuardedImage::set_texel(int x, int y, int z, Texel t) {
  std::uint8_t* p = address(x, y, z);
  p[0] = t.pad;
  p[1] = t.r;
  p[2] = t.g;
  p[3] = t.b;
}

Texel GuardedImage::encoded(int x, int y, int z) {
  const auto byte = [](unsigned v) { return static_cast<std::uint8_t>(v & 0xff); };
  // Unsigned: the columns of the widest test images reach 2^30.
  const unsigned ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y),
                 uz = static_cast<unsigned>(z);
  // The mask keeps the pad at 0x7f or below: (100, 2, 1) sums to 317 and gives 61.
  return Texel{byte((ux * 3 + uy * 5 + uz * 7) & 0x7f), byte(ux), byte(uy), byte(uz)};
}

void GuardedImage::fill_encoded() {
  for (int z = 0; z < depth(); ++z)
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) set_texel(x, y, z, encoded(x, y, z));
}

void GuardedImage::fill_encoded_columns(int x0, int x1) {
  for (int z = 0; z < depth(); ++z)
    for (int y = 0; y < height(); ++y)
      for (int x = x0; x < x1; ++x) set_texel(x, y, z, encoded(x, y, z));
}

void GuardedImage::fill_random(std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (int z = 0; z < depth(); ++z)
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) {
        // One draw per texel in fixed order, so a seed and a shape always give the same image.
        const std::uint32_t v = rng();
        set_texel(x, y, z,
                  Texel{static_cast<std::uint8_t>(v & 0x7f), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
      }
}

}  // namespace u8t
