// The four-wide trilinear 3D read. Per lane and axis the linear rule of the address
// mode gives the first and second index and the weight of the second; each pixel is
// then blended from its eight corners T000 .. T111 (digits x, y, z; 0 the first index
// of that axis, 1 the second), every corner fetched from its own three indices:
// - clamp_none, clamp_edge, clamp_repeat, clamp_mirrored_repeat: all 32 texels (eight
//   corners of four lanes), whatever the weights, with no test;
// - clamp (border colour): each (corner, lane) is tested alone and loaded only when
//   its three indices lie inside the image; an outside one is (0, 0, 0, 0).
// Every corner is converted and scaled before blending (the scaled blend), and the
// blends run a + w * (b - a) along x, then y, then z, on groups of 16 floats: the
// pixel-interleaved layout carries each lane's weight to its pixel's four channels,
// the transposed one to its lane of every channel plane, so both give the same values.
#pragma once

#include "quad3d/frame.h"
#include "sampling/linear.h"

UNORM8_NAMESPACE_BEGIN
namespace quad3d {

template <AddressMode M, bool Normalized, int axis>
UNORM8_INLINE sampling::LinearTaps axis_taps(f32x4 s, f32x4 size, i32x4 max_index) {
  sampling::LinearTaps t = sampling::linear_taps<M, Normalized>(
      s, simd::broadcast<axis>(size), simd::broadcast_i32<axis>(max_index));
  if constexpr (M == kClampRepeat || M == kClampMirroredRepeat) {
    // The fold takes NaN and the infinities like 0, which keeps both indices inside the
    // image; their weight is made NaN, as the unfolded arithmetic gives it, so that the
    // pixel is NaN in all four channels. s - s is +0 for every finite s, and w + 0 is w.
    t.w = simd::add(t.w, simd::sub(s, s));
  }
  return t;
}

// Where the eight corners of four lanes lie. Corner (a, b, e) is number a + 2b + 4e.
// Under clamp a lane's offset is taken out of its vector only when the lane loads, so
// the eight corners' offsets are kept in registers. The other modes load every lane
// and keep in memory, for scalar loads, what the loads' addresses are made of: the
// four planes (data + row b + slice e, plane b + 2e) and the two x indices of each
// lane, a texel's address being plane + 4 * x in one address operand. The store is an
// object of its own, apart from the values that the reads carry in registers:
// keeping it in memory must not keep them there too.
template <AddressMode M>
struct CornerOffsets {
  LaneOffsets o[8];
};
template <AddressMode M>
  requires(M != kClamp)
struct CornerOffsets<M> {
  ParkedOffsets plane[4];
  alignas(16) std::int32_t column[2][4];

  template <int k>
  UNORM8_INLINE std::uintptr_t address(int a, int plane_number) const {
    // 4 * x with x sign-extended; the sum wraps like the offsets' (see frame.h).
    return static_cast<std::uintptr_t>(plane[plane_number].lane[k]) +
           4 * static_cast<std::uintptr_t>(static_cast<std::intptr_t>(column[a][k]));
  }
};

// The eight corners of four lanes: their offsets, and under clamp their outside flags.
template <class Layout, AddressMode M>
struct Corners {
  std::uintptr_t data;
  const ReadSlots k;
  i32x4 marked[3][2];  // clamp: the indices of each axis, outside ones negative
  CornerOffsets<M>& offsets;

  UNORM8_INLINE Corners(const ImageDescriptor* d, const ReadSlots& slots,
                        const sampling::LinearTaps& tx, const sampling::LinearTaps& ty,
                        const sampling::LinearTaps& tz, CornerOffsets<M>& store)
      : k(slots),
        marked{{tx.i0, tx.i1}, {ty.i0, ty.i1}, {tz.i0, tz.i1}},
        offsets(store) {
    const Volume v(d);
    data = v.data;
    if constexpr (M == kClamp) {
      // The column terms of both x indices and the row plus slice terms of the four
      // (y, z) index pairs, summed per corner.
      const LaneOffsets column[2] = {Volume::columns(tx.i0), Volume::columns(tx.i1)};
      const LaneOffsets row[2] = {v.rows(ty.i0), v.rows(ty.i1)};
      const LaneOffsets slice[2] = {v.slices(tz.i0), v.slices(tz.i1)};
      for (int e = 0; e < 2; ++e)
        for (int b = 0; b < 2; ++b)
          for (int a = 0; a < 2; ++a)
            store.o[a + 2 * b + 4 * e] = column[a] + (row[b] + slice[e]);
    } else {
      const LaneOffsets origin = simd::splat_offset(data);
      const LaneOffsets row[2] = {origin + v.rows(ty.i0), origin + v.rows(ty.i1)};
      const LaneOffsets slice[2] = {v.slices(tz.i0), v.slices(tz.i1)};
      for (int e = 0; e < 2; ++e)
        for (int b = 0; b < 2; ++b) store.plane[b + 2 * e].park(row[b] + slice[e]);
      simd::store_i32x4(reinterpret_cast<std::uintptr_t>(store.column[0]), tx.i0);
      simd::store_i32x4(reinterpret_cast<std::uintptr_t>(store.column[1]), tx.i1);
      simd::keep_in_memory(store);
    }
  }

  // The texel words of corner (a, b, e) of the four lanes (pads forced).
  template <int a, int b, int e>
  UNORM8_INLINE i32x4 words() const {
    if constexpr (M == kClamp) {
      const int outside = simd::sign_bits(
          simd::bit_or(simd::bit_or(marked[0][a], marked[1][b]), marked[2][e]));
      return fetch_words<true>(data, offsets.o[a + 2 * b + 4 * e], outside);
    } else {
      return sampling::fetch_words<false>(
          [&](auto k) { return offsets.template address<decltype(k)::value>(a, b + 2 * e); }, 0);
    }
  }
  // Corner (a, b, e) of the four lanes, converted and scaled.
  template <int a, int b, int e>
  UNORM8_INLINE f32x16 get() const {
    return Layout::gathered_values(k, words<a, b, e>()) * sampling::scale_group(k);
  }
};

#if UNORM8_HAS_SSE41 && !UNORM8_HAS_AVX
// Quarter q of a corner group (pixel q, or channel plane q), unscaled, and of a weight
// group: the group arithmetic one 128-bit quarter at a time, the same operations on
// the same floats.
UNORM8_INLINE f32x4 quarter(Interleaved, const ReadSlots&, i32x4 words, int q) {
  return simd::to_f32(simd::byte_shuffle(words, simd::pixel_selector(q)));
}
UNORM8_INLINE f32x4 quarter(Transposed, const ReadSlots& k, i32x4 words, int q) {
  // Planes R, G, B, A: bytes 1, 2, 3 and 0 of the words, each shuffle reading its
  // selector from the constant block (held from one slice to the next, the four
  // selectors would be spilled).
  return simd::to_f32(simd::byte_shuffle_from(words, k.gather_slot(q == 3 ? 0 : q + 1)));
}
// Taken afresh at each use (one pshufd from the weights' register): held from the first
// slice to the second, the broadcasts would not fit beside the corners and quarters.
template <int q>
UNORM8_INLINE f32x4 weight_quarter(Interleaved, f32x4 w) {
  f32x4 r;
  asm volatile("pshufd %2, %1, %0" : "=x"(r) : "x"(w), "i"(q * 0x55));
  return r;
}
template <int q>
UNORM8_INLINE f32x4 weight_quarter(Transposed, f32x4 w) {
  return w;
}
#endif

template <class Layout, AddressMode M, bool Normalized>
UNORM8_INLINE f32x16 read4_trilinear(const ImageDescriptor* d, const ReadSlots& k, f32x4 x,
                                     f32x4 y, f32x4 z) {
  const f32x4 size = simd::load_f32x4(d->size);
  const i32x4 max_index = simd::load_i32x4(d->maxIndex);
  const sampling::LinearTaps tx = axis_taps<M, Normalized, 0>(x, size, max_index);
  const sampling::LinearTaps ty = axis_taps<M, Normalized, 1>(y, size, max_index);
  const sampling::LinearTaps tz = axis_taps<M, Normalized, 2>(z, size, max_index);
#if UNORM8_HAS_SSE41 && !UNORM8_HAS_AVX
  // The weights are taken here, before the offsets, three registers, instead of where
  // they are used, which would keep each axis' u and floor(u) until then.
  f32x4 wx = tx.w, wy = ty.w, wz = tz.w;
  asm volatile("" : "+x"(wx), "+x"(wy), "+x"(wz));
#endif
  CornerOffsets<M> store;
  const Corners<Layout, M> t(d, k, tx, ty, tz, store);

#if UNORM8_HAS_SSE41 && !UNORM8_HAS_AVX
  // Sixteen xmm registers do not hold the blends of whole groups (four registers
  // each, with three weight groups beside them) without spilling to the stack, so the
  // result is blended one quarter at a time from the corners' words, in two halves:
  // the four corners of the first slice give each quarter's y blend, then the four of
  // the second slice give theirs and the quarter's z blend at once. So no more than
  // four corners' words and four quarters are held at any time.
  // unormScale is read by each multiply from the constant block, and each y weight
  // quarter taken after its x blends: so the weights and quarters stay in registers.
  using sampling::blend;
  const auto c = [&](i32x4 words, int q) {
    return simd::mul_from(quarter(Layout{}, k, words, q), k.unorm_scale_slot());
  };
  const auto slice = [&]<int q>(const i32x4 (&w)[4]) UNORM8_LAMBDA_INLINE {
    const f32x4 x = weight_quarter<q>(Layout{}, wx);
    const f32x4 front = blend(c(w[0], q), c(w[1], q), x), back = blend(c(w[2], q), c(w[3], q), x);
    return blend(front, back, weight_quarter<q>(Layout{}, wy));
  };
  f32x4 r[4];
  {
    const i32x4 w[4] = {t.template words<0, 0, 0>(), t.template words<1, 0, 0>(),
                        t.template words<0, 1, 0>(), t.template words<1, 1, 0>()};
    r[0] = slice.template operator()<0>(w);
    r[1] = slice.template operator()<1>(w);
    r[2] = slice.template operator()<2>(w);
    r[3] = slice.template operator()<3>(w);
  }
  {
    const i32x4 w[4] = {t.template words<0, 0, 1>(), t.template words<1, 0, 1>(),
                        t.template words<0, 1, 1>(), t.template words<1, 1, 1>()};
    r[0] = blend(r[0], slice.template operator()<0>(w), weight_quarter<0>(Layout{}, wz));
    r[1] = blend(r[1], slice.template operator()<1>(w), weight_quarter<1>(Layout{}, wz));
    r[2] = blend(r[2], slice.template operator()<2>(w), weight_quarter<2>(Layout{}, wz));
    r[3] = blend(r[3], slice.template operator()<3>(w), weight_quarter<3>(Layout{}, wz));
  }
  return simd::join(r[0], r[1], r[2], r[3]);
#else
  using sampling::blend;
  const f32x16 wx = Layout::weights(tx.w), wy = Layout::weights(ty.w),
               wz = Layout::weights(tz.w);
  const f32x16 c00 = blend(t.template get<0, 0, 0>(), t.template get<1, 0, 0>(), wx);
  const f32x16 c10 = blend(t.template get<0, 1, 0>(), t.template get<1, 1, 0>(), wx);
  const f32x16 c0 = blend(c00, c10, wy);
  const f32x16 c01 = blend(t.template get<0, 0, 1>(), t.template get<1, 0, 1>(), wx);
  const f32x16 c11 = blend(t.template get<0, 1, 1>(), t.template get<1, 1, 1>(), wx);
  const f32x16 c1 = blend(c01, c11, wy);
  return blend(c0, c1, wz);
#endif
}

}  // namespace quad3d
UNORM8_NAMESPACE_END
