// Entries: __write_{2d,3d}_{fi,ii,ui}_clamp_none_transposed_unorm8_1rgb_<ISA> and
// __convert_pixel_transposed_unorm8_1rgb_<ISA>. Writes test no bounds: the caller keeps
// the coordinate inside the image.
#include "sampling/pack.h"
#include "sampling/texel.h"

UNORM8_NAMESPACE_BEGIN
namespace write {
namespace {

UNORM8_INLINE std::uintptr_t address_of(const ImageDescriptor* d, int2 c) {
  return sampling::pixel_address(d, c[0], c[1]);
}
UNORM8_INLINE std::uintptr_t address_of(const ImageDescriptor* d, int4 c) {
  return sampling::pixel_address(d, c[0], c[1], c[2]);
}

UNORM8_INLINE std::uint32_t pack(const ImageDescriptor* d, float4 colour) {
  return sampling::pack_pixel(colour, sampling::WriteScaling(sampling::WriteSlots(d->writeConstants)));
}
UNORM8_INLINE std::uint32_t pack(const ImageDescriptor*, int4 colour) {
  return sampling::pack_int_pixel(reinterpret_cast<simd::i32x4>(colour));
}

}  // namespace

// One store of the packed colour at the coordinate's pixel.
#define UNORM8_PIXEL_WRITE(image, types, colour_t, coord_t)                                        \
  UNORM8_ENTRY(void, write_##image##_##types, "write_" #image "_" #types "_clamp_none_transposed", \
               (const ImageDescriptor* d, colour_t colour, coord_t coord)) {                       \
    simd::store_u32(address_of(d, coord), pack(d, colour));                                        \
  }
// uint colours arrive as their int32 bits: the uint entry is the int function.
#define UNORM8_UINT_PIXEL_WRITE(image, coord_t)                                             \
  UNORM8_ENTRY_ALIAS(void, write_##image##_ui, "write_" #image "_ui_clamp_none_transposed", \
                     (const ImageDescriptor* d, int4 colour, coord_t coord),                \
                     "write_" #image "_ii_clamp_none_transposed");

UNORM8_PIXEL_WRITE(2d, fi, float4, int2)
UNORM8_PIXEL_WRITE(3d, fi, float4, int4)
UNORM8_PIXEL_WRITE(2d, ii, int4, int2)
UNORM8_PIXEL_WRITE(3d, ii, int4, int4)
UNORM8_UINT_PIXEL_WRITE(2d, int2)
UNORM8_UINT_PIXEL_WRITE(3d, int4)

// The single-pixel pack of the colour at `colour` (any alignment) into the four bytes at
// `pixel`, outside any image.
UNORM8_ENTRY(void, convert_pixel, "convert_pixel_transposed",
             (const float* colour, void* pixel, const void* write_constants)) {
  simd::store_u32(reinterpret_cast<std::uintptr_t>(pixel),
                  sampling::pack_pixel(simd::load_f32x4_unaligned(colour),
                                       sampling::WriteScaling(sampling::WriteSlots(write_constants))));
}

}  // namespace write
UNORM8_NAMESPACE_END
