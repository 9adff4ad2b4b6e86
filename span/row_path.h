// The row path of the two bilinear span fast paths: a span along one row (step.y zero)
// whose rows lie inside the image and whose x fails the entry tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sampling/group.h"
#include "span/context.h"
#include "span/plan.h"

UNORM8_NAMESPACE_BEGIN
namespace span {

// The largest float not above m: float(m) rounds up for some m of 2^24 and more.
UNORM8_INLINE float float_not_above(std::int32_t m) {
  float f = static_cast<float>(m);
  // f is whole and at most 2^31 (which is above every m).
  if (f >= 2147483648.0f || static_cast<std::int32_t>(f) > m) {
    std::uint32_t bits;
    __builtin_memcpy(&bits, &f, 4);
    --bits;  // m >= 2^24 > 0: the next float down
    __builtin_memcpy(&f, &bits, 4);
  }
  return f;
}

// The row path: every pixel on the one or two rows of the origin (y0, and y0 + 1 where
// fy is not zero, both inside the image), x from the carried index vector. The span
// goes rightward (x never decreasing) where step.x >= 0, -0 included, and leftward
// otherwise, a NaN step.x included. A lane is
// outside when its first tap lies left of column 0 (x < halfTexel), its second right of
// the last column (x - halfTexel above the largest float not above maxIndex.x), or x is
// NaN. Groups with a lane outside go to the four-wide read until the first group
// wholly inside; then the interior, each lane's own taps and weight on the fixed rows
// (the scaled blend), until a lane of the next group leaves through the exit edge (the
// right edge going rightward, the left going leftward) or is NaN; then the four-wide read
// for the rest. With Border (the border-colour span) groups before the image whose
// every lane lies wholly beyond the entry edge (x <= -halfTexel rightward, size.x <= x -
// halfTexel leftward) are zero groups, and after the interior the four-wide read serves
// only until a group whose every lane is wholly left or right of the image: it and every
// later group are zero groups.
template <class Layout, bool Border>
UNORM8_INLINE void row_path(const SpanContext<Layout>& s, Cursor& c, const OriginTaps& t) {
  const bool rightward = (simd::sign_bits(simd::cmple_f32(simd::zero_f32(), s.step)) & 1) != 0;
  const ImageDescriptor* d = s.d;
  const ReadSlots& k = s.k;
  const f32x4 half = k.half_texel();
  const f32x4 last = simd::splat_f32(float_not_above(d->maxIndex[0]));
  const f32x4 y = simd::broadcast<1>(s.origin);
  const auto x_of = [&]() UNORM8_LAMBDA_INLINE { return s.x_at(c.index()); };
  const auto left = [&](f32x4 x) UNORM8_LAMBDA_INLINE { return simd::cmplt_f32(x, half); };
  const auto right = [&](f32x4 x) UNORM8_LAMBDA_INLINE {
    return simd::cmplt_f32(last, simd::sub(x, half));
  };
  // Both taps beyond an edge.
  const f32x4 minus_half = simd::sub(simd::zero_f32(), half);
  const f32x4 width = simd::broadcast<0>(simd::load_f32x4(d->size));
  const auto wholly_left = [&](f32x4 x) UNORM8_LAMBDA_INLINE {
    return simd::cmple_f32(x, minus_half);
  };
  const auto wholly_right = [&](f32x4 x) UNORM8_LAMBDA_INLINE {
    return simd::cmple_f32(width, simd::sub(x, half));
  };

  f32x4 x = x_of();
  if constexpr (Border) {
    while (!c.done() && simd::all_lanes(rightward ? wholly_left(x) : wholly_right(x))) {
      c.store_zero();
      c.next();
      x = x_of();
    }
  }
  while (!c.done() &&
         simd::sign_bits(simd::bit_or(simd::bit_or(left(x), right(x)), simd::is_nan(x))) != 0) {
    s.fallback(c.group(), x, y);
    c.next();
    x = x_of();
  }
  if (!c.done()) {
    const std::uintptr_t top = sampling::pixel_address(d, 0, t.y0());
    const std::uintptr_t bottom = top + static_cast<std::uintptr_t>(d->rowPitch);
    const bool two_rows = t.by() != 0;
    const f32x16 scale = sampling::scale_group(k);
    const f32x16 fy = simd::repeat4(t.fy());
    for (;;) {
      const f32x4 u = simd::add(x, simd::splat_f32(-0.5f));
      const f32x4 floor_u = simd::floor_f32(u);
      const i32x4 c0 = simd::trunc_i32(floor_u);  // whole and inside: exact
      const i32x4 c1 = simd::sub_i32(c0, simd::cmpneq_f32(floor_u, u));
      const f32x16 wx = Layout::weights(simd::sub(u, floor_u));
      const bool one_column = simd::all_lanes(simd::cmpeq_i32(c0, c1));
      const auto texels = [&](std::uintptr_t row, i32x4 column) UNORM8_LAMBDA_INLINE {
        const i32x4 words = sampling::fetch_words<false>(
            [&](auto lane) {
              return row + sampling::address_index(simd::lane<decltype(lane)::value>(column)) * 4u;
            },
            0);
        return Layout::gathered_values(k, words) * scale;
      };
      const auto row_value = [&](std::uintptr_t row) UNORM8_LAMBDA_INLINE {
        const f32x16 a = texels(row, c0);
        if (one_column) return a;
        return sampling::blend(a, texels(row, c1), wx);
      };
      const f32x16 top_value = row_value(top);
      c.store(two_rows ? sampling::blend(top_value, row_value(bottom), fy) : top_value);
      c.next();
      if (c.done()) break;
      x = x_of();
      const i32x4 leaves = simd::bit_or(rightward ? right(x) : left(x), simd::is_nan(x));
      if (simd::sign_bits(leaves) != 0) break;
    }
  }
  for (; !c.done(); c.next()) {
    x = x_of();
    if constexpr (Border) {
      if (simd::all_lanes(simd::bit_or(wholly_left(x), wholly_right(x)))) break;
    }
    s.fallback(c.group(), x, y);
  }
  c.zero_rest();
}

}  // namespace span
UNORM8_NAMESPACE_END
