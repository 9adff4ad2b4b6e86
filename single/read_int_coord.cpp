// Entries: __read_{2d,3d,2d_arr}_{fi,ii,ui}_<mode>_transposed_unorm8_1rgb_<ISA>.
#include "dispatch/samplers.h"
#include "single/read_int_coord.h"

UNORM8_NAMESPACE_BEGIN
namespace single {
namespace {
UNORM8_INLINE i32x4 widen_coord(int2 c) {
  return reinterpret_cast<i32x4>(__builtin_shufflevector(c, c, 0, 1, 1, 1));
}
UNORM8_INLINE i32x4 widen_coord(int4 c) { return reinterpret_cast<i32x4>(c); }
}  // namespace

// One float-result and one int-result entry per image kind and mode; the uint-result
// entry is the int-result function under its own name.
#define UNORM8_INT_COORD_READS(value, mode, image, kind, coord_t)                              \
  UNORM8_ENTRY(float4, read_##image##_fi_##mode, "read_" #image "_fi_" #mode "_transposed",  \
               (const ImageDescriptor* d, coord_t c)) {                                      \
    return reinterpret_cast<float4>(                                                         \
        read_int_coord<kind, AddressMode(value), ResultKind::kFloat>(d, widen_coord(c)));    \
  }                                                                                          \
  UNORM8_ENTRY(int4, read_##image##_ii_##mode, "read_" #image "_ii_" #mode "_transposed",    \
               (const ImageDescriptor* d, coord_t c)) {                                      \
    return reinterpret_cast<int4>(                                                           \
        read_int_coord<kind, AddressMode(value), ResultKind::kInt>(d, widen_coord(c)));      \
  }                                                                                          \
  UNORM8_ENTRY_ALIAS(int4, read_##image##_ui_##mode, "read_" #image "_ui_" #mode "_transposed", \
                     (const ImageDescriptor* d, coord_t c),                                  \
                     "read_" #image "_ii_" #mode "_transposed");

UNORM8_INT_COORD_MODES(UNORM8_INT_COORD_READS, 2d, ImageKind::k2D, int2)
UNORM8_INT_COORD_MODES(UNORM8_INT_COORD_READS, 3d, ImageKind::k3D, int4)
UNORM8_INT_COORD_MODES(UNORM8_INT_COORD_READS, 2d_arr, ImageKind::k2DArray, int4)

}  // namespace single
UNORM8_NAMESPACE_END
