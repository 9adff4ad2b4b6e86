// The four-wide bilinear 2D read. Per lane and axis the linear rule of the address mode
// gives two taps (i0, i1) and the weight w of the second; then the four lanes together
// choose how the texels are fetched:
// - border colour with some tap of some lane outside: the masked gather path (every
//   outside texel is (0, 0, 0, 0) and costs no load);
// - shared-row test (all lanes on one pair of rows) and contiguity test (first and
//   second columns run on by one from lane to lane): the contiguous-row fast path, 16
//   bytes per row and, unless every lane has one column, 16 more 4 bytes further;
// - shared-row test and stride-two test (columns run on by two, every lane blending two
//   columns): the stride-two fast path, 32 bytes per row, blended along x on the byte
//   values and scaled afterwards (the raw blend);
// - otherwise the gather path, one 32-bit load per lane and texel.
// No second column is read when every lane has one column, no second row when every
// lane has one row. Along x the scaled blend (texels scaled, then blended) serves every
// path but the stride-two one; along y the scaled row values are blended. The raw and
// scaled blends may differ in the last bits, so the path shows in the result.
#pragma once

#include "quad2d/frame.h"
#include "sampling/linear.h"

UNORM8_NAMESPACE_BEGIN
namespace quad2d {

struct Taps {
  sampling::LinearTaps x, y;
};

// The taps of four points on both axes under mode M, from the descriptor's `size` and
// `maxIndex` as loaded.
template <AddressMode M, bool Normalized>
UNORM8_INLINE Taps taps_2d(f32x4 size, i32x4 max_index, f32x4 x, f32x4 y) {
  return {sampling::linear_taps<M, Normalized>(x, simd::broadcast<0>(size),
                                               simd::broadcast_i32<0>(max_index)),
          sampling::linear_taps<M, Normalized>(y, simd::broadcast<1>(size),
                                               simd::broadcast_i32<1>(max_index))};
}
// The same from the descriptor: under AVX each lane of `maxIndex` spread by a shuffle
// that reads it from there, one load fewer (harness 1 %; under SSE4.1 it measured no
// faster, and SSE3 keeps the same form).
template <AddressMode M, bool Normalized>
UNORM8_INLINE Taps taps_2d(const ImageDescriptor* d, f32x4 x, f32x4 y) {
#if UNORM8_HAS_AVX
  const f32x4 size = simd::load_f32x4(d->size);
  return {sampling::linear_taps<M, Normalized>(x, simd::broadcast<0>(size),
                                               simd::broadcast_i32_from<0>(d->maxIndex)),
          sampling::linear_taps<M, Normalized>(y, simd::broadcast<1>(size),
                                               simd::broadcast_i32_from<1>(d->maxIndex))};
#else
  return taps_2d<M, Normalized>(simd::load_f32x4(d->size), simd::load_i32x4(d->maxIndex), x, y);
#endif
}

// The second row of the row-wise paths lies one pitch below the first, except under
// repeat when the shared row pair wrapped to (last row, row 0): then the step back to
// row 0 is the negated last row index times the whole pitch.
template <AddressMode M>
UNORM8_INLINE std::uintptr_t second_row_step(const ImageDescriptor* d, const Taps& t) {
  const std::uintptr_t pitch = static_cast<std::uintptr_t>(d->rowPitch);
  if constexpr (M == kClampRepeat) {
    if (simd::lane<0>(t.y.i0) > simd::lane<0>(t.y.i1)) {
      const std::int32_t back =
          static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(d->maxIndex[1]));
      return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(back)) * pitch;
    }
  }
  return pitch;
}

// The fetch paths of one call. Each row is the texels of the lanes' first columns or,
// unless every lane has one column, their blend with the second columns; `wx` is the
// weight group of x, built once for both rows.
template <class Layout>
struct Fetch {
  const ImageDescriptor* d;
  const ReadSlots k;
  const Taps& t;
  bool one_column, one_row;
  f32x16 scale;

  // Gather path (Masked: the masked gather path): each row from each lane's own row
  // index, the scaled blend along x.
  template <bool Masked>
  UNORM8_INLINE f32x16 gathered_texels(const ParkedGather& g, const simd::LaneOffsets& block0,
                                       int a, int b) const {
    int outside = 0;
    if constexpr (Masked) {
      const i32x4 column = a == 0 ? t.x.i0 : t.x.i1, row = b == 0 ? t.y.i0 : t.y.i1;
      outside = simd::sign_bits(simd::bit_or(column, row));
    }
    return Layout::gathered_values(k, g.words<Masked>(block0, a, b, outside)) * scale;
  }
  template <bool Masked>
  UNORM8_INLINE f32x16 gathered_row(const ParkedGather& g, const simd::LaneOffsets& block0, int b,
                                    f32x16 wx) const {
    const f32x16 first = gathered_texels<Masked>(g, block0, 0, b);
    if (one_column) return first;
    return blend(first, gathered_texels<Masked>(g, block0, 1, b), wx);
  }
  template <bool Masked>
  UNORM8_INLINE f32x16 gather_path() const {
    ParkedGather g;
    const simd::LaneOffsets block0 = g.park(d, t.x.i0, t.x.i1, t.y.i0, t.y.i1);
    const f32x16 wx = Layout::weights(t.x.w);
    const f32x16 top = gathered_row<Masked>(g, block0, 0, wx);
    if (one_row) return top;
    return blend(top, gathered_row<Masked>(g, block0, 1, wx), Layout::weights(t.y.w));
  }

  // Contiguous-row fast path: 16 bytes per row, and 16 more 4 bytes further.
  UNORM8_INLINE f32x16 contiguous_row(std::uintptr_t address, f32x16 wx) const {
    const typename Layout::Block block = Layout::contiguous_block(k, address);
    const f32x16 first = Layout::first_columns(k, block, scale);
    if (one_column) return first;
    return blend(first, Layout::second_columns(k, block, first, address, scale), wx);
  }
  // Stride-two fast path: 32 bytes per row, the raw blend along x, then scaled.
  UNORM8_INLINE f32x16 stride_two_row(std::uintptr_t address, f32x16 wx) const {
    i32x4 first, second;
    load_stride_two(address, first, second);
    return blend(Layout::row_values(k, first, true), Layout::row_values(k, second, true), wx) *
           scale;
  }
  template <bool StrideTwo>
  UNORM8_INLINE f32x16 row(std::uintptr_t address, f32x16 wx) const {
    if constexpr (StrideTwo) {
      return stride_two_row(address, wx);
    } else {
      return contiguous_row(address, wx);
    }
  }
  // A row-wise path from its first row at `base` and its step to the second.
  template <bool StrideTwo>
  UNORM8_INLINE f32x16 row_wise_path(std::uintptr_t base, std::uintptr_t step) const {
    const f32x16 wx = Layout::weights(t.x.w);
    const f32x16 top = row<StrideTwo>(base, wx);
    if (one_row) return Layout::finish_row_wise(k, top);
    const f32x16 bottom = row<StrideTwo>(base + step, wx);
    return Layout::finish_row_wise(k, blend(top, bottom, Layout::weights(t.y.w)));
  }
};

// The gather path with its skips: no second column where every lane has one column, no
// second row where every lane has one row.
template <class Layout, bool Masked>
UNORM8_INLINE f32x16 gather_with_skips(const ImageDescriptor* d, const ReadSlots& k,
                                       const Taps& t) {
  const bool one_column = simd::all_lanes(simd::cmpeq_i32(t.x.i0, t.x.i1));
  const bool one_row = simd::all_lanes(simd::cmpeq_i32(t.y.i0, t.y.i1));
  return Fetch<Layout>{d, k, t, one_column, one_row, scale_group(k)}
      .template gather_path<Masked>();
}

// n times k in lane k.
template <int n>
alignas(16) inline constexpr std::int32_t kLaneTimes[4] = {0, n, 2 * n, 3 * n};

// Zero in every lane exactly where lane k's two taps are lane 0's plus lane k of
// `step`: what lane 0 gives each lane against the lane's own taps, every bit of which
// matches where the taps do. (Each comparison is taken into the broadcast, which
// nothing else needs: no register copies where an operation overwrites its first
// operand.)
UNORM8_INLINE i32x4 off_run(const sampling::LinearTaps& a, i32x4 step) {
  const auto from_lane0 = [&](i32x4 v) UNORM8_LAMBDA_INLINE {
    return simd::add_i32(simd::broadcast_i32<0>(v), step);
  };
  return simd::bit_or(simd::bit_xor(from_lane0(a.i0), a.i0), simd::bit_xor(from_lane0(a.i1), a.i1));
}

// Nonzero in some lane unless every lane's sum is lane 0's (plus lane k of `step`).
UNORM8_INLINE i32x4 off_sums(i32x4 sums) {
  return simd::bit_xor(simd::broadcast_i32<0>(sums), sums);
}
UNORM8_INLINE i32x4 off_sums(i32x4 sums, const std::int32_t (&step)[4]) {
  return simd::bit_xor(simd::add_i32(simd::broadcast_i32<0>(sums), simd::load_i32x4(step)), sums);
}
// Whether lane 0's pair has two taps.
UNORM8_INLINE bool odd_lane0(i32x4 sums) { return (simd::lane<0>(sums) & 1) != 0; }

// A descriptor field read by a scalar load of its own: the compiler does not take it
// from the field's vector load, which would put a lane move on the vector side.
UNORM8_INLINE std::int32_t scalar_field(const std::int32_t& field) {
  return __atomic_load_n(&field, __ATOMIC_RELAXED);
}
UNORM8_INLINE std::uint32_t scalar_bits(const float& field) {
  return __atomic_load_n(reinterpret_cast<const std::uint32_t*>(&field), __ATOMIC_RELAXED);
}
// 1 where tap + n <= last, the tap taken unsigned (INT32_MIN has no room), else 0.
UNORM8_INLINE int room_after(std::int32_t tap, int n, const std::int32_t& last) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(tap)) + n <= scalar_field(last);
}

template <class Layout, AddressMode M, bool Normalized>
UNORM8_INLINE f32x16 read4_linear(const ImageDescriptor* d, const ReadSlots& k, f32x4 x,
                                  f32x4 y) {
  const Taps t = taps_2d<M, Normalized>(d, x, y);
  const auto gather_path = [&]<bool Masked>() UNORM8_LAMBDA_INLINE {
    return gather_with_skips<Layout, Masked>(d, k, t);
  };

  if constexpr (M == kClamp) {
    // Border index test: a tap above its last index is -1, so every outside tap has its
    // sign bit set.
    const i32x4 any = simd::bit_or(simd::bit_or(t.x.i0, t.x.i1), simd::bit_or(t.y.i0, t.y.i1));
    if (simd::sign_bits(any) != 0) return gather_path.template operator()<true>();
  }

  // A row-wise path from lane 0's first column and row (x0, y0).
  const auto row_wise = [&]<bool StrideTwo>(bool one_row, bool one_column, std::int32_t x0,
                                            std::int32_t y0) UNORM8_LAMBDA_INLINE {
    return Fetch<Layout>{d, k, t, one_column, one_row, scale_group(k)}
        .template row_wise_path<StrideTwo>(row_address_of_taps(d, x0, y0),
                                           second_row_step<M>(d, t));
  };
  const auto lane0_x = [&] { return simd::lane<0>(t.x.i0); };
  const auto lane0_y = [&] { return simd::lane<0>(t.y.i0); };
  if constexpr (M == kClampEdge || M == kClampMirroredRepeat) {
    // Lane 0 inside: where lane 0's truncated taps leave room for the row-wise loads
    // (its first column at most M - 4, its first row at most M - 1), the plan is
    // tested on the taps before their upper clamp (first_unclamped, second_unclamped).
    // Where every lane's taps follow lane 0's as a test asks, they lie inside, where
    // the clamp changes nothing; and where the clamped taps follow lane 0's, the taps
    // before the clamp do too. So the same plan, and only the gather path clamps. The
    // sums tell the taps apart as in the general tests below, with one more case: a
    // truncated tap is never negative but INT32_MIN (u = 2^31), whose pair's sum
    // matches no column run from a lane 0 with room, but does match rows 0 and 1. A
    // size of 2^31 rows or more (or none that is a number) takes the general tests.
    const std::int32_t x0 = simd::lane<0>(t.x.first_unclamped);
    const std::int32_t y0 = simd::lane<0>(t.y.first_unclamped);
    // (The three tests joined by `&`, one branch: as three branches, the contiguous
    // plan measured 2-4 % slower.)
    const int room = room_after(x0, 4, d->maxIndex[0]) & room_after(y0, 1, d->maxIndex[1]) &
                     static_cast<int>(scalar_bits(d->size[1]) < 0x4f000000u);  // below 2^31
    if (__builtin_expect(room != 0, 1)) {
      const i32x4 row_sums = simd::add_i32(t.y.first_unclamped, t.y.second_unclamped);
      const i32x4 column_sums = simd::add_i32(t.x.first_unclamped, t.x.second_unclamped);
      const i32x4 rows = off_sums(row_sums);
      if (simd::all_zero(simd::bit_or(rows, off_sums(column_sums, kLaneTimes<2>)))) {
        return row_wise.template operator()<false>(!odd_lane0(row_sums),
                                                   !odd_lane0(column_sums), x0, y0);
      }
      // Stride two reads eight columns.
      if (simd::all_zero(rows) && odd_lane0(column_sums) &&
          room_after(x0, 7, d->maxIndex[0]) != 0 &&
          simd::all_zero(off_sums(column_sums, kLaneTimes<4>))) {
        return row_wise.template operator()<true>(!odd_lane0(row_sums), false, x0, y0);
      }
      // The clamps, here only: from the taps and maxIndex as registers of their own, so
      // that the compiler keeps them off the other paths.
      const i32x4 max_index = simd::opaque(simd::load_i32x4(d->maxIndex));
      const i32x4 last_x = simd::broadcast_i32<0>(max_index);
      const i32x4 last_y = simd::broadcast_i32<1>(max_index);
      const auto clamped = [&](i32x4 tap, i32x4 last) UNORM8_LAMBDA_INLINE {
        return simd::min_nonnegative_i32(simd::opaque(tap), last);
      };
      Taps g = t;
      g.x.i0 = clamped(t.x.first_unclamped, last_x);
      g.x.i1 = clamped(t.x.second_unclamped, last_x);
      g.y.i0 = clamped(t.y.first_unclamped, last_y);
      g.y.i1 = clamped(t.y.second_unclamped, last_y);
      return gather_with_skips<Layout, false>(d, k, g);
    }
  }
  if constexpr (M != kClampRepeat) {
    // Here every lane's second tap is its first or the first plus one (the border mode:
    // once no tap is outside), so that a lane's pair of taps is told by its sum
    // 2 i0 + (i1 - i0), and its parity tells one tap from two: the rows are shared
    // where every lane's sum is lane 0's, the columns contiguous where lane k's is lane
    // 0's plus 2k, and run on by two with two columns each where it is lane 0's plus 4k
    // and lane 0's is odd. The same answers as the taps compared one by one as long as
    // the sums, less 2k or 4k, span less than 2^32: the rows' (both taps in [0, M])
    // always, the columns' wherever lane 0's first column lies below 2^30 (otherwise
    // the columns are compared one by one). Each sum is taken into the second taps' own
    // registers, and the paths that need those taps take them back from the sums.
    const i32x4 row_sums = simd::add_i32(t.y.i0, t.y.i1);
    const i32x4 column_sums = simd::add_i32(t.x.i0, t.x.i1);
    const auto taps_back = [&]() UNORM8_LAMBDA_INLINE {
      Taps g = t;
      g.x.i1 = simd::sub_i32(simd::opaque(column_sums), t.x.i0);
      g.y.i1 = simd::sub_i32(simd::opaque(row_sums), t.y.i0);
      return g;
    };
    const bool by_sums =
        __builtin_expect(static_cast<std::uint32_t>(simd::lane<0>(t.x.i0)) < (1u << 30), 1);
    // Where the columns do not run on by kStep from lane 0's: nonzero in some lane.
    const auto columns_off_run = [&]<int kStep>() UNORM8_LAMBDA_INLINE {
      if (by_sums) return off_sums(column_sums, kLaneTimes<2 * kStep>);
      return off_run(taps_back().x, simd::load_i32x4(kLaneTimes<kStep>));
    };
    const i32x4 rows = off_sums(row_sums);
    if (simd::all_zero(simd::bit_or(rows, columns_off_run.template operator()<1>()))) {
      return row_wise.template operator()<false>(!odd_lane0(row_sums), !odd_lane0(column_sums),
                                                 lane0_x(), lane0_y());
    }
    if (simd::all_zero(rows) && odd_lane0(column_sums) &&
        simd::all_zero(columns_off_run.template operator()<2>())) {
      return row_wise.template operator()<true>(!odd_lane0(row_sums), false, lane0_x(),
                                                lane0_y());
    }
    return gather_with_skips<Layout, false>(d, k, taps_back());
  }
  // Repeat, whose second tap wraps from M to 0: shared-row test (every lane on lane 0's
  // rows) and contiguity test (lane k's columns are lane 0's plus k), the taps compared
  // one by one; their union decides the contiguous-row path in one test, the rows alone
  // lead to the stride-two test. On the row-wise paths the skips need lane 0 only: with
  // shared rows every lane has one row exactly when lane 0 has, with contiguous columns
  // every lane has one column exactly when lane 0 has (and the stride-two path has two
  // columns in every lane).
  const std::int32_t x0 = simd::lane<0>(t.x.i0), x1 = simd::lane<0>(t.x.i1);
  const bool one_row = simd::lane<0>(t.y.i0) == simd::lane<0>(t.y.i1);
  const i32x4 rows = off_run(t.y, simd::zero_i32());
  if (simd::all_zero(simd::bit_or(rows, off_run(t.x, k.lane_index())))) {
    return row_wise.template operator()<false>(one_row, x0 == x1, x0, lane0_y());
  }
  // Stride-two test: lane 0's second column is its first plus one, and both columns of
  // lane k are lane 0's plus 2k (so every lane's second column is its first plus one).
  if (simd::all_zero(rows) &&
      static_cast<std::uint32_t>(x1) == static_cast<std::uint32_t>(x0) + 1u &&
      simd::all_zero(off_run(t.x, simd::load_i32x4(kLaneTimes<2>)))) {
    return row_wise.template operator()<true>(one_row, false, x0, lane0_y());
  }
  return gather_path.template operator()<false>();
}

}  // namespace quad2d
UNORM8_NAMESPACE_END
