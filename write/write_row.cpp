// Row writes of both colour layouts: write4 and write8 (four or eight pixels of a row)
// and span writes (`count` pixels along a row), plus the transposed eight-wide span
// write, which stores nothing. Entries:
//   __write4_2d_fi_clamp_none[_transposed]_unorm8_1rgb_<ISA>
//   __write8_2d_fi_clamp_none[_transposed]_unorm8_1rgb_<ISA>
//   __write_array_2d_fi_clamp_none[_transposed]_unorm8_1rgb_<ISA>
//   __write8_array_2d_fi_clamp_none_transposed_unorm8_1rgb_<ISA>
// Writes test no bounds: the caller keeps the run inside the image.
#include "sampling/pack.h"
#include "sampling/texel.h"

UNORM8_NAMESPACE_BEGIN
namespace write {
namespace {

using sampling::WriteScaling;
using sampling::WriteSlots;
using simd::f32x4;
using simd::i32x4;

// A group of four pixels from the four colour vectors of a write4 call: four float4
// colours (pixel-interleaved), or the R, G, B and A planes (transposed; A is not read).
struct Interleaved {
  UNORM8_INLINE static i32x4 group(const ImageDescriptor* d, f32x4 c0, f32x4 c1, f32x4 c2,
                                   f32x4 c3) {
    const WriteSlots w(d->writeConstants);
    return sampling::pack_group(c0, c1, c2, c3, WriteScaling(w), sampling::group_pad_mask(w));
  }
};
struct Planar {
  UNORM8_INLINE static i32x4 group(const ImageDescriptor* d, f32x4 r, f32x4 g, f32x4 b, f32x4) {
    return sampling::pack_planes(r, g, b, WriteScaling(WriteSlots(d->writeConstants)));
  }
};

template <class Layout>
UNORM8_INLINE void write4(const ImageDescriptor* d, f32x4 v0, f32x4 v1, f32x4 v2, f32x4 v3,
                          std::int32_t x, std::int32_t y) {
  simd::store_i32x4_unaligned(sampling::pixel_address(d, x, y), Layout::group(d, v0, v1, v2, v3));
}

// Pixels x..x+3 from the low halves, then x+4..x+7 (x + 4 wraps in 32 bits) from the
// high halves.
template <class Layout>
UNORM8_INLINE void write8(const ImageDescriptor* d, float8 v0, float8 v1, float8 v2, float8 v3,
                          int2 coord) {
  using simd::high_half;
  using simd::low_half;
  write4<Layout>(d, low_half(v0), low_half(v1), low_half(v2), low_half(v3), coord[0], coord[1]);
  const auto x4 = static_cast<std::int32_t>(static_cast<std::uint32_t>(coord[0]) + 4u);
  write4<Layout>(d, high_half(v0), high_half(v1), high_half(v2), high_half(v3), x4, coord[1]);
}

// Span writes. The colours of pixel i of a run, packed as one pixel or as the group of
// pixels i..i+3; kAligned: the group's colours lie on a 16-byte boundary.
template <bool kAligned>
UNORM8_INLINE f32x4 load_colours(const void* p) {
  if constexpr (kAligned) {
    return simd::load_f32x4(p);
  } else {
    return simd::load_f32x4_unaligned(p);
  }
}

struct InterleavedSpan {
  const float4* colours;
  WriteScaling scaling;
  i32x4 pad_mask;

  UNORM8_INLINE std::uint32_t pixel(std::uint64_t i) const {
    return sampling::pack_pixel(simd::load_f32x4_unaligned(colours + i), scaling);
  }
  template <bool kAligned>
  UNORM8_INLINE i32x4 group(std::uint64_t i) const {
    return sampling::pack_group(load_colours<kAligned>(colours + i),
                                load_colours<kAligned>(colours + i + 1),
                                load_colours<kAligned>(colours + i + 2),
                                load_colours<kAligned>(colours + i + 3), scaling, pad_mask);
  }
};

struct PlanarSpan {
  const float* red;
  const float* green;
  const float* blue;
  WriteScaling scaling;

  UNORM8_INLINE std::uint32_t pixel(std::uint64_t i) const {
    return sampling::pack_pixel(f32x4{red[i], green[i], blue[i], 0.0f}, scaling);
  }
  template <bool kAligned>
  UNORM8_INLINE i32x4 group(std::uint64_t i) const {
    return sampling::pack_planes(load_colours<kAligned>(red + i), load_colours<kAligned>(green + i),
                                 load_colours<kAligned>(blue + i), scaling);
  }
};

constexpr std::uintptr_t kGroupBytes = 16;

// Stores exactly pixels 0..count-1 of the run at `start`, from pixel 0 upwards: whole
// groups with aligned stores where the destination allows, single pixels elsewhere.
template <class Span>
UNORM8_INLINE void write_span(std::uintptr_t start, std::uint64_t count, const Span& span) {
  const auto at = [start](std::uint64_t i) { return start + static_cast<std::uintptr_t>(4 * i); };
  std::uint64_t i = 0;
  if (start % kGroupBytes == 0) {
    // Aligned from pixel 0 on: every group's colours are aligned too.
    for (; count - i >= 4; i += 4) simd::store_i32x4(at(i), span.template group<true>(i));
  } else {
    // Single pixels up to the first 16-byte boundary; a destination that is not a
    // multiple of 4 never reaches one and is written pixel by pixel.
    while (i < count) {
      simd::store_u32(at(i), span.pixel(i));
      if (at(++i) % kGroupBytes == 0) break;
    }
    for (; count - i >= 4; i += 4) simd::store_i32x4(at(i), span.template group<false>(i));
  }
  for (; i < count; ++i) simd::store_u32(at(i), span.pixel(i));
}

}  // namespace

// write4 and write8 of one layout.
#define UNORM8_ROW_WRITES(cname, suffix, layout)                                            \
  UNORM8_ENTRY(                                                                             \
      void, write4_2d_fi##cname, "write4_2d_fi_clamp_none" suffix,                          \
      (const ImageDescriptor* d, float4 v0, float4 v1, float4 v2, float4 v3, int2 coord)) { \
    write4<layout>(d, v0, v1, v2, v3, coord[0], coord[1]);                                  \
  }                                                                                         \
  UNORM8_ENTRY(                                                                             \
      void, write8_2d_fi##cname, "write8_2d_fi_clamp_none" suffix,                          \
      (const ImageDescriptor* d, float8 v0, float8 v1, float8 v2, float8 v3, int2 coord)) { \
    write8<layout>(d, v0, v1, v2, v3, coord);                                               \
  }

UNORM8_ROW_WRITES(, "", Interleaved)
UNORM8_ROW_WRITES(_transposed, "_transposed", Planar)

UNORM8_ENTRY(std::int32_t, write_array_2d_fi, "write_array_2d_fi_clamp_none",
             (const ImageDescriptor* d, std::int64_t x, std::int64_t y, std::uint64_t count,
              const float4* colours)) {
  const WriteSlots w(d->writeConstants);
  const InterleavedSpan span{colours, WriteScaling(w), sampling::group_pad_mask(w)};
  write_span(sampling::pixel_address(d, x, y), count, span);
  return 1;
}

UNORM8_ENTRY(std::int32_t, write_array_2d_fi_transposed, "write_array_2d_fi_clamp_none_transposed",
             (const ImageDescriptor* d, std::int64_t x, std::int64_t y, std::uint64_t count,
              const float* red_plane, const float* green_plane, const float* blue_plane)) {
  const PlanarSpan span{red_plane, green_plane, blue_plane,
                        WriteScaling(WriteSlots(d->writeConstants))};
  write_span(sampling::pixel_address(d, x, y), count, span);
  return 1;
}

// The eight-wide span write reads no argument and stores nothing.
UNORM8_ENTRY(std::int32_t, write8_array_2d_fi_transposed,
             "write8_array_2d_fi_clamp_none_transposed", ()) {
  return 1;
}

}  // namespace write
UNORM8_NAMESPACE_END
