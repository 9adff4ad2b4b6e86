// Entries: __read_{2d,3d,2d_arr}_{fi,ii,ui}_<mode>_transposed_unorm8_1rgb_<ISA>.
#include "dispatch/samplers.h"
#include "single/entries.h"
#include "single/read_int_coord.h"

// Adapts two-lane and four-lane integer coordinates to the one i32x4 form read_int_coord takes,
// for three image kinds.
UNORM8_NAMESPACE_BEGIN
namespace single {
namespace {
// Repeats y in the spare lanes, so (5, 7) becomes (5, 7, 7, 7). For k2D, read_int_coord masks its
// border test to lanes 0 and 1 and addresses from those alone.
UNORM8_INLINE i32x4 widen_coord(int2 c) {
  return reinterpret_cast<i32x4>(__builtin_shufflevector(c, c, 0, 1, 1, 1));
}
UNORM8_INLINE i32x4 widen_coord(int4 c) { return reinterpret_cast<i32x4>(c); }
}  // namespace

template <ImageKind K>
struct IntCoord {
  template <SamplerBits S, ResultKind R, class Coord>
  UNORM8_INLINE static auto read(const ImageDescriptor* d, const ReadSlots& k, Coord c) {
    // Only the address mode is taken from S; a mode outside the three accepted fails the
    // static_assert.
    return read_int_coord<K, sampling::address_mode_of(S), R>(d, k, widen_coord(c));
  }
};

#define UNORM8_INT_COORD_READS(value, mode, image, kind, coord_t) \
  UNORM8_READ_RESULT_KINDS(image, fi, ii, ui, mode, coord_t, IntCoord<kind>::template read, value)

UNORM8_INT_COORD_MODES(UNORM8_INT_COORD_READS, 2d, ImageKind::k2D, int2)
UNORM8_INT_COORD_MODES(UNORM8_INT_COORD_READS, 3d, ImageKind::k3D, int4)
UNORM8_INT_COORD_MODES(UNORM8_INT_COORD_READS, 2d_arr, ImageKind::k2DArray, int4)

}  // namespace single
UNORM8_NAMESPACE_END
