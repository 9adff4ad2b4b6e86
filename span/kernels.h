// The interior kernels of the integral-step span paths: groups whose every tap lies
// inside the image, read straight from the rows with the span's fixed weights fx and fy
// and integer taps that advance by whole steps. No kernel tests a tap; each trusts the
// run tests of its path.
//
// A kernel fills one row's x results of consecutive groups (pass one: the top row,
// stored; pass two: the row below, blended into what pass one stored as
// out + fy (b - out), the two-pass vertical blend). The `Put` policy says which:
//   StorePut   stores the group;
//   BlendPut   reads the group back and stores out + fy (b - out).
// In a zero pass (Zero) a kernel reads nothing and gives every group it walks (0, 0, 0,
// 0): the row it stands for lies outside the image, so it walks the same groups.
//
// Kernels by x step and weight (pixel k of a group at first tap X + k dx):
//   dx = +1, fx = 0   one 16-byte load, single taps;
//   dx = +1, fx != 0  the sliding row kernel: each texel converted once, the scaled
//                     blend of neighbours, a texel carried from group to group;
//   dx = -1           the same, mirrored (the row read leftward);
//   other dx (and every step that also changes the row): four loads at a constant
//                     byte stride, 4 bytes each (single taps) or 8 bytes holding the
//                     pixel's two taps (the pair kernel, the raw blend).
//
// Blend forms, channel by channel, each operation rounded, never fused:
//   single tap    S(c) = byte(c) * unormScale;
//   scaled blend  S(c) + fx (S(c + 1) - S(c));
//   raw blend     (byte(c) + fx (byte(c + 1) - byte(c))) * unormScale, the difference
//                 of two bytes exact.
// Alpha: the pixel-interleaved unit converts the pad byte, forced to 255, like the
// colour channels. The transposed unit takes the A plane from alphaOnes where a kernel
// does not read the pad (the pair kernels, and the +1 kernels as the policy below says)
// and from the forced pad elsewhere; both are 1.0 with the standard constants.
//
// What differs between the two span reads that use the kernels is a policy, `Taps`:
//   kLeftwardLastSingle  the pixel-interleaved leftward sliding kernel's test for its
//                        last single group, X >= it;
//   kUnitAlphaOnes       whether the transposed +1 kernels give every loaded block's A
//                        plane alphaOnes (else the forced pad, but for the sliding
//                        kernel's first four texels, which always take alphaOnes);
//   kOutsideZero         what the transposed sliding kernels' tails take for a single
//                        texel one column beyond the row (column -1 or W + 1): the edge
//                        column (false: clamp to edge) or the border colour, zero with
//                        nothing read (true).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sampling/address.h"
#include "span/cursor.h"

UNORM8_NAMESPACE_BEGIN
namespace span {

using sampling::Interleaved;
using sampling::Transposed;

struct ClampToEdgeTaps {
  static constexpr std::int32_t kLeftwardLastSingle = UNORM8_HAS_AVX ? 3 : 4;
  static constexpr bool kUnitAlphaOnes = true;
  static constexpr bool kOutsideZero = false;
};
struct BorderColourTaps {
  static constexpr std::int32_t kLeftwardLastSingle = 3;
  static constexpr bool kUnitAlphaOnes = false;
  static constexpr bool kOutsideZero = true;
};

// --- loads -----------------------------------------------------------------------------
UNORM8_INLINE i32x4 force_pads(i32x4 words) { return simd::bit_or(words, simd::splat_i32(0xff)); }
UNORM8_INLINE i32x4 load16(std::uintptr_t address) { return simd::load_i32x4_unaligned(address); }
// Word k of v in lane 3 - k.
UNORM8_INLINE i32x4 reverse_words(i32x4 v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); }
// The four words at address + k * stride.
UNORM8_INLINE i32x4 strided_words(std::uintptr_t address, std::uintptr_t stride) {
  return simd::from_words(simd::load_u32(address), simd::load_u32(address + stride),
                          simd::load_u32(address + 2 * stride), simd::load_u32(address + 3 * stride));
}
// The 8-byte pairs at address + k * stride: the words of their first and second texels.
UNORM8_INLINE void strided_pairs(std::uintptr_t address, std::uintptr_t stride, i32x4& first,
                                 i32x4& second) {
  const i32x4 p0 = simd::load_pixel_pair(address), p1 = simd::load_pixel_pair(address + stride);
  const i32x4 p2 = simd::load_pixel_pair(address + 2 * stride);
  const i32x4 p3 = simd::load_pixel_pair(address + 3 * stride);
  const i32x4 lo = _mm_unpacklo_epi64(p0, p1), hi = _mm_unpacklo_epi64(p2, p3);
  first = simd::even_words(lo, hi);
  second = simd::odd_words(lo, hi);
}
// One texel's word in lane 0.
UNORM8_INLINE i32x4 single_word(std::uintptr_t address) {
  return simd::from_words(simd::load_u32(address), 0, 0, 0);
}

// --- conversions per layout -------------------------------------------------------------
// scaled(k, words)        four texels, pads forced, all four channels scaled;
// scaled_ones(k, words)   the same, but a transposed A plane of alphaOnes (pad unread);
// raw_pairs(k, a, b, fx)  the raw blend of texels a and b, scaled, A as the pair kernel
//                         has it.
template <class Layout>
struct Convert;

template <>
struct Convert<Interleaved> {
  UNORM8_INLINE static f32x16 scaled(const ReadSlots& k, i32x4 words) {
    return Interleaved::pixels(force_pads(words)) * sampling::scale_group(k);
  }
  UNORM8_INLINE static f32x16 scaled_ones(const ReadSlots& k, i32x4 words) {
    return scaled(k, words);
  }
  UNORM8_INLINE static f32x16 raw_pairs(const ReadSlots& k, i32x4 a, i32x4 b, f32x16 fx) {
    const f32x16 ra = Interleaved::pixels(force_pads(a)), rb = Interleaved::pixels(force_pads(b));
    return (ra + fx * (rb - ra)) * sampling::scale_group(k);
  }
};

template <>
struct Convert<Transposed> {
  UNORM8_INLINE static f32x16 scaled(const ReadSlots& k, i32x4 words) {
    return Transposed::gathered_values(k, force_pads(words)) * sampling::scale_group(k);
  }
  UNORM8_INLINE static f32x16 scaled_ones(const ReadSlots& k, i32x4 words) {
    return Transposed::finish_row_wise(
        k, Transposed::row_values(k, words, false) * sampling::scale_group(k));
  }
  UNORM8_INLINE static f32x16 raw_pairs(const ReadSlots& k, i32x4 a, i32x4 b, f32x16 fx) {
    const f32x16 ra = Transposed::row_values(k, a, true), rb = Transposed::row_values(k, b, true);
    return Transposed::finish_row_wise(k, (ra + fx * (rb - ra)) * sampling::scale_group(k));
  }
};

// --- the two passes ---------------------------------------------------------------------
struct StorePut {
  const Output& out;
  UNORM8_INLINE void operator()(std::size_t g, f32x16 q) const { out.store(g, q); }
};
struct BlendPut {
  const Output& out;
  f32x16 fy;
  UNORM8_INLINE void operator()(std::size_t g, f32x16 b) const {
    const f32x16 o = out.load(g);
    out.store(g, o + fy * (b - o));
  }
};

// One pass of a kernel along a row: groups g0, g0 + 1, ... of the row at `row` (the
// address of its column 0), the first group's first tap x0.
struct RowPass {
  std::uintptr_t row;
  std::int32_t x0;
  std::size_t g0, groups;
  f32x16 fx;

  UNORM8_INLINE std::uintptr_t at(std::int64_t column) const {
    return row + sampling::address_index(column) * 4u;
  }
};

// Single taps or pairs at a constant byte stride: the kernels of every step but +-1
// along a row, and of every step that also changes the row. `stride` is the byte
// distance from one pixel to the next, `first` the address of the first group's pixel 0;
// `more(g)` says whether group g (not the first) is still inside. Returns the first
// group not filled.
template <class Layout, bool Pair, bool Zero, class Put, class More>
UNORM8_INLINE std::size_t strided_kernel(const ReadSlots& slots, std::uintptr_t first,
                                         std::uintptr_t stride, std::size_t g0,
                                         std::size_t groups, f32x16 fx, const More& more,
                                         const Put& put) {
  std::size_t g = g0;
  std::uintptr_t address = first;
  const std::uintptr_t group_stride = 4 * stride;
  const sampling::LocalReadSlots local(slots);
  const ReadSlots k = local.view();
  do {
    if constexpr (Zero) {
      put(g, f32x16{});
    } else if constexpr (Pair) {
      i32x4 a, b;
      strided_pairs(address, stride, a, b);
      put(g, Convert<Layout>::raw_pairs(k, a, b, fx));
    } else {
      put(g, Convert<Layout>::scaled(k, strided_words(address, stride)));
    }
    ++g;
    address += group_stride;
  } while (g < groups && more(g));
  return g;
}

// dx = +1 with fx = 0: columns X .. X + 3 in one load.
// dx = -1 with fx = 0: columns X - 3 .. X, taken in reverse; the transposed A is the pad.
template <class Layout, class Taps, int Dir, bool Zero, class Put, class More>
UNORM8_INLINE std::size_t unit_single_kernel(const ReadSlots& slots, const RowPass& p,
                                             const More& more, const Put& put) {
  const sampling::LocalReadSlots local(slots);
  const ReadSlots k = local.view();
  std::size_t g = p.g0;
  std::uintptr_t address = p.at(Dir > 0 ? p.x0 : static_cast<std::int64_t>(p.x0) - 3);
  do {
    if constexpr (Zero) {
      put(g, f32x16{});
    } else if constexpr (Dir > 0 && Taps::kUnitAlphaOnes) {
      put(g, Convert<Layout>::scaled_ones(k, load16(address)));
    } else if constexpr (Dir > 0) {
      put(g, Convert<Layout>::scaled(k, load16(address)));
    } else {
      put(g, Convert<Layout>::scaled(k, reverse_words(load16(address))));
    }
    ++g;
    address += static_cast<std::uintptr_t>(16 * Dir);
  } while (g < p.groups && more(g));
  return g;
}

// The sliding row kernels (dx = +-1, fx != 0): pixel k blends the scaled texels of its
// own two columns X + k dx and X + k dx + 1; each texel is converted once and the texels
// a group shares with the next are carried on. A kernel is one `Slide` per layout and
// direction, which loads and blends one group at a time and says how far its loads may
// go, and one loop over it:
//   two groups at a time while two_fit() (and, transposed, a group beyond the two);
//   one more group if one_fits() (transposed: and a group beyond it);
//   transposed only: the closing group, whose look-ahead is a single texel.
// A Slide's group(g) puts group g and moves X on by one group (4 dx), two(g) does so for
// groups g and g + 1; W is the last column. In a zero pass (Zero) nothing is read and
// every texel converts to zeros.
//
// The texels whose words `load()` gives, pads forced and scaled; zeros in a zero pass,
// where nothing is loaded.
template <class Layout, bool Zero, class Load>
UNORM8_INLINE f32x16 slide_texels(const ReadSlots& k, const Load& load) {
  if constexpr (Zero) {
    return f32x16{};
  } else {
    return Convert<Layout>::scaled(k, load());
  }
}

// What every Slide holds: the constants, the pass, its weight (held here: a put may store
// to memory that the compiler cannot tell from the pass's), X and the put.
template <class Put>
struct SlideState {
  const ReadSlots& k;
  const RowPass& p;
  const f32x16 fx;
  std::int64_t x;
  const Put& put;

  UNORM8_INLINE SlideState(const ReadSlots& k_, const RowPass& p_, const Put& put_)
      : k(k_), p(p_), fx(p_.fx), x(p_.x0), put(put_) {}
};

template <class Layout, class Taps, int Dir, bool Zero, class Put>
struct Slide;

// Pixel-interleaved, rightward. Carried: the scaled texel X. Per group: the texels
// X + 1 .. X + 4; pixel 0 blends the carried one with X + 1, pixel k the texels X + k and
// X + k + 1; X + 4 is carried on. Two groups fit while the second one's last pixel reads
// X + 8 inside the row, one while X + 4 is.
template <class Taps, bool Zero, class Put>
struct Slide<Interleaved, Taps, +1, Zero, Put> : SlideState<Put> {
  using SlideState<Put>::k, SlideState<Put>::p, SlideState<Put>::fx, SlideState<Put>::x,
      SlideState<Put>::put;
  std::int64_t w;
  f32x16 carried;

  UNORM8_INLINE Slide(const ReadSlots& k_, const RowPass& p_, std::int32_t last, const Put& put_)
      : SlideState<Put>(k_, p_, put_), w(last),
        carried(slide_texels<Interleaved, Zero>(
            k_, [&]() UNORM8_LAMBDA_INLINE { return single_word(p_.at(p_.x0)); })) {}
  UNORM8_INLINE bool two_fit() const { return x + 8 <= w; }
  UNORM8_INLINE bool one_fits() const { return x + 4 <= w; }
  UNORM8_INLINE void group(std::size_t g) {
    const f32x16 t =
        slide_texels<Interleaved, Zero>(k, [&]() UNORM8_LAMBDA_INLINE { return load16(p.at(x + 1)); });
    const f32x16 firsts = __builtin_shufflevector(carried, t, 0, 1, 2, 3, 16, 17, 18, 19, 20, 21,
                                                  22, 23, 24, 25, 26, 27);
    put(g, firsts + fx * (t - firsts));
    carried = __builtin_shufflevector(t, t, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13,
                                      14, 15);
    x += 4;
  }
  UNORM8_INLINE void two(std::size_t g) {
    group(g);
    group(g + 1);
  }
};

// Pixel-interleaved, leftward. Carried: the scaled texel X + 1 (pixel 0's second tap).
// Per group: the texels X - 3 .. X; pixel k blends X - k with X - k + 1; X - 3 is carried
// on. Two groups fit while X >= 7 (the second group's last first tap, X - 7, inside), one
// while X >= kLeftwardLastSingle: 3 computes every group whose first taps lie inside; 4
// (the clamp-to-edge span's SSE builds) leaves a last group at X = 3 to the
// edge-straddle read.
template <class Taps, bool Zero, class Put>
struct Slide<Interleaved, Taps, -1, Zero, Put> : SlideState<Put> {
  using SlideState<Put>::k, SlideState<Put>::p, SlideState<Put>::fx, SlideState<Put>::x,
      SlideState<Put>::put;
  f32x16 carried;

  UNORM8_INLINE Slide(const ReadSlots& k_, const RowPass& p_, std::int32_t, const Put& put_)
      : SlideState<Put>(k_, p_, put_),
        carried(slide_texels<Interleaved, Zero>(
            k_, [&]() UNORM8_LAMBDA_INLINE { return single_word(p_.at(std::int64_t{p_.x0} + 1)); })) {}
  UNORM8_INLINE bool two_fit() const { return x >= 7; }
  UNORM8_INLINE bool one_fits() const { return x >= Taps::kLeftwardLastSingle; }
  UNORM8_INLINE void group(std::size_t g) {
    // Texels X - 3, X - 2, X - 1, X in memory order.
    const f32x16 t =
        slide_texels<Interleaved, Zero>(k, [&]() UNORM8_LAMBDA_INLINE { return load16(p.at(x - 3)); });
    const f32x16 firsts =
        __builtin_shufflevector(t, t, 12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    const f32x16 seconds = __builtin_shufflevector(carried, firsts, 0, 1, 2, 3, 16, 17, 18, 19, 20,
                                                   21, 22, 23, 24, 25, 26, 27);
    put(g, firsts + fx * (seconds - firsts));
    carried = t;  // its pixel 0 is the texel X - 3
    x -= 4;
  }
  UNORM8_INLINE void two(std::size_t g) {
    group(g);
    group(g + 1);
  }
};

// Transposed, rightward: the planes of the group's first taps, texels X .. X + 3. Per
// group with current planes P and next planes Q (X + 4 .. X + 7): the second taps
// S = (P1, P2, P3, Q0), each plane P + fx (S - P); then P = Q. Two groups fit while
// X + 11 <= W (the second one's look-ahead reads X + 11), one while X + 7 <= W. The
// closing group's Q0 is the single texel X + 4; one at the column W + 1 is the policy's
// (kOutsideZero: zero with nothing read, else column W). A single texel is converted
// whole, its A the forced pad.
template <class Taps, bool Zero, class Put>
struct Slide<Transposed, Taps, +1, Zero, Put> : SlideState<Put> {
  using SlideState<Put>::k, SlideState<Put>::p, SlideState<Put>::fx, SlideState<Put>::x,
      SlideState<Put>::put;
  std::int64_t w;
  f32x16 current;

  UNORM8_INLINE Slide(const ReadSlots& k_, const RowPass& p_, std::int32_t last, const Put& put_)
      : SlideState<Put>(k_, p_, put_), w(last), current(planes(p_.x0, true)) {}
  UNORM8_INLINE bool two_fit() const { return x + 11 <= w; }
  UNORM8_INLINE bool one_fits() const { return x + 7 <= w; }
  UNORM8_INLINE void group(std::size_t g) {
    const f32x16 q = planes(x + 4, false);
    put(g, blend(current, q));
    current = q;
    x += 4;
  }
  // Both groups' texels loaded before either is put: a put may store to memory that the
  // compiler cannot tell from the image's.
  UNORM8_INLINE void two(std::size_t g) {
    const f32x16 q = planes(x + 4, false), r = planes(x + 8, false);
    put(g, blend(current, q));
    put(g + 1, blend(q, r));
    current = r;
    x += 8;
  }
  UNORM8_INLINE void closing(std::size_t g) const { put(g, blend(current, single(x + 4))); }

 private:
  UNORM8_INLINE f32x16 planes(std::int64_t column, bool first) const {
    if (Zero) return f32x16{};
    const i32x4 words = load16(p.at(column));
    return (first || Taps::kUnitAlphaOnes) ? Convert<Transposed>::scaled_ones(k, words)
                                           : Convert<Transposed>::scaled(k, words);
  }
  UNORM8_INLINE f32x16 single(std::int64_t column) const {
    if (Zero || (Taps::kOutsideZero && column > w)) return f32x16{};
    return Convert<Transposed>::scaled(k, single_word(p.at(column > w ? w : column)));
  }
  // P + fx (S - P), S the planes of P moved on by one texel, `next` shifted in.
  UNORM8_INLINE f32x16 blend(f32x16 planes_p, f32x16 next) const {
    const f32x16 s = __builtin_shufflevector(planes_p, next, 1, 2, 3, 16, 5, 6, 7, 20, 9, 10, 11,
                                             24, 13, 14, 15, 28);
    return planes_p + fx * (s - planes_p);
  }
};

// Transposed, leftward: the carried planes hold the group's second taps in pixel order,
// texels X + 1, X, X - 1, X - 2; the first taps F = (C1, C2, C3, next texel X - 3), each
// plane F + fx (C - F). Every plane's A is the forced pad. Two groups fit while X >= 10
// (texels down to X - 10), one while X >= 7. The closing group's next texel is the single
// texel X - 3, which is column -1 where X is 2 (its last pixel's taps are -1 and 0): the
// policy's (kOutsideZero) or column 0.
template <class Taps, bool Zero, class Put>
struct Slide<Transposed, Taps, -1, Zero, Put> : SlideState<Put> {
  using SlideState<Put>::k, SlideState<Put>::p, SlideState<Put>::fx, SlideState<Put>::x,
      SlideState<Put>::put;
  f32x16 carried;

  UNORM8_INLINE Slide(const ReadSlots& k_, const RowPass& p_, std::int32_t, const Put& put_)
      : SlideState<Put>(k_, p_, put_), carried(planes(p_.x0 - std::int64_t{2})) {}
  UNORM8_INLINE bool two_fit() const { return x >= 10; }
  UNORM8_INLINE bool one_fits() const { return x >= 7; }
  UNORM8_INLINE void group(std::size_t g) {
    const f32x16 q = planes(x - 6);  // X - 3 .. X - 6
    put(g, blend(carried, q));
    carried = q;
    x -= 4;
  }
  // Both groups' texels loaded first, as rightward.
  UNORM8_INLINE void two(std::size_t g) {
    const f32x16 q = planes(x - 6), r = planes(x - 10);  // X - 3 .. X - 6, X - 7 .. X - 10
    put(g, blend(carried, q));
    put(g + 1, blend(q, r));
    carried = r;
    x -= 8;
  }
  UNORM8_INLINE void closing(std::size_t g) const { put(g, blend(carried, single(x - 3))); }

 private:
  // Texels c + 3, c + 2, c + 1, c: the reversed words at column c.
  UNORM8_INLINE f32x16 planes(std::int64_t c) const {
    return slide_texels<Transposed, Zero>(
        k, [&]() UNORM8_LAMBDA_INLINE { return reverse_words(load16(p.at(c))); });
  }
  UNORM8_INLINE f32x16 single(std::int64_t c) const {
    if (Zero || (Taps::kOutsideZero && c < 0)) return f32x16{};
    return Convert<Transposed>::scaled(k, single_word(p.at(c < 0 ? 0 : c)));
  }
  UNORM8_INLINE f32x16 blend(f32x16 seconds, f32x16 next) const {
    const f32x16 f = __builtin_shufflevector(seconds, next, 1, 2, 3, 16, 5, 6, 7, 20, 9, 10, 11, 24,
                                             13, 14, 15, 28);
    return f + fx * (seconds - f);
  }
};

// The loop of every sliding kernel. Returns the first group not filled.
template <class Layout, class Taps, int Dir, bool Zero, class Put>
UNORM8_INLINE std::size_t sliding_kernel(const ReadSlots& k, const RowPass& p,
                                         std::int32_t last_column, const Put& put) {
  constexpr std::size_t kClosing = Layout::kTransposed ? 1 : 0;
  Slide<Layout, Taps, Dir, Zero, Put> slide(k, p, last_column, put);
  std::size_t g = p.g0;
  while (g + 2 + kClosing <= p.groups && slide.two_fit()) {
    slide.two(g);
    g += 2;
  }
  if (g + 1 + kClosing <= p.groups && slide.one_fits()) {
    slide.group(g++);
    // (The closing group written on each branch: joined, the transposed kernels ran
    // some 2 % slower.)
    if constexpr (kClosing != 0) slide.closing(g++);
    return g;
  }
  if constexpr (kClosing != 0) slide.closing(g++);
  return g;
}

// One pass of the interior kernel for (dx, fx) along a row, from the first group p.g0,
// which the path found inside: the unit kernels for dx = +-1 (Dir), the strided ones
// for every other step. `interior(g)` is the path's test of group g. Returns the first
// group not filled.
template <class Layout, class Taps, int Dir, bool Zero, class Interior, class Put>
UNORM8_INLINE std::size_t row_kernel(const ReadSlots& k, const RowPass& p, std::int32_t dx,
                                     bool pair, std::int32_t last_column,
                                     const Interior& interior, const Put& put) {
  if (dx == Dir) {
    if (!pair) return unit_single_kernel<Layout, Taps, Dir, Zero>(k, p, interior, put);
    return sliding_kernel<Layout, Taps, Dir, Zero>(k, p, last_column, put);
  }
  const std::uintptr_t first = p.at(p.x0);
  const std::uintptr_t stride = sampling::address_index(4 * static_cast<std::int64_t>(dx));
  if (!pair)
    return strided_kernel<Layout, false, Zero>(k, first, stride, p.g0, p.groups, p.fx, interior, put);
  return strided_kernel<Layout, true, Zero>(k, first, stride, p.g0, p.groups, p.fx, interior, put);
}

}  // namespace span
UNORM8_NAMESPACE_END
