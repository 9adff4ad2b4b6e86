// The context of the two bilinear span fast paths: the call's arguments and what every
// path of theirs shares (the sample points of a group formed afresh, the edge-straddle
// fallback, group fills).
#pragma once

#include <cstddef>
#include <cstdint>

#include "span/cursor.h"
#include "span/entries.h"

UNORM8_NAMESPACE_BEGIN
namespace span {

// The call's arguments and the values every path shares.
template <class Layout>
struct SpanContext {
  const ImageDescriptor* d;
  const ReadSlots& k;
  quad2d::Read4Entry read4;
  std::int32_t start;
  std::size_t groups;
  f32x4 origin;  // the origin the read samples from (capped by the clamp-to-edge span)
  f32x4 step;
  const Output& out;

  UNORM8_INLINE SpanContext(const SpanArgs& a, f32x4 sampled_origin)
      : d(a.d), k(a.k), read4(a.read4), start(a.start), groups(a.groups),
        origin(sampled_origin), step(a.step), out(a.out) {}

  // The span indices of group g's lanes formed afresh: float(startIndex + 4g + k), the
  // sum in 32 bits.
  UNORM8_INLINE f32x4 fresh_index(std::size_t g) const {
    const std::uint32_t first =
        static_cast<std::uint32_t>(start) + 4u * static_cast<std::uint32_t>(g);
    return simd::to_f32(
        simd::add_i32(simd::splat_i32(static_cast<std::int32_t>(first)), k.lane_index()));
  }
  UNORM8_INLINE f32x4 x_at(f32x4 index) const { return Line(origin, step).x(index); }
  UNORM8_INLINE f32x4 y_at(f32x4 index) const { return Line(origin, step).y(index); }
  UNORM8_INLINE void fallback(std::size_t g, f32x4 x, f32x4 y) const {
    out.store(g, read4(d, reinterpret_cast<float4>(x), reinterpret_cast<float4>(y)));
  }
  // The four-wide read of group g at its fresh points; along a row every y is origin.y.
  UNORM8_INLINE void fallback_fresh(std::size_t g, bool along_row) const {
    const f32x4 index = fresh_index(g);
    fallback(g, x_at(index), along_row ? simd::broadcast<1>(origin) : y_at(index));
  }
  UNORM8_INLINE void fill(std::size_t from, std::size_t to, f32x16 q) const {
    for (std::size_t g = from; g < to; ++g) out.store(g, q);
  }
  UNORM8_INLINE void fill_colour(std::size_t from, std::size_t to, f32x4 colour) const {
    fill(from, to, Layout::uniform(colour));
  }
};

}  // namespace span
UNORM8_NAMESPACE_END
