// The frame of every span read. A span read fills (count + 3) / 4 whole groups of four
// pixels, group g holding the pixels of span indices startIndex + 4g + k (lane k), in
// increasing order, with aligned 16-byte stores: pixel-interleaved, group g is the 64
// bytes at colours + 64g (pixel k at colours[4g + k]); transposed, it is the 16 bytes
// at byte 16g of each of the R, G, B and A planes. Either way a group is the 16 floats of
// a four-wide read's result, whose quarter q (pixel q, or channel plane q) goes to one
// array: the Output below.
//
// The index vector: lane k of group 0 is float(startIndex + k), the sum formed in 32
// bits (wrapping) and rounded to nearest; each later group adds groupIndexStep (4.0) in
// float arithmetic, carried and never recomputed. Pixel k then samples
// origin + index * step, the product rounded before the sum (never fused).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sampling/constants.h"
#include "sampling/group.h"

UNORM8_NAMESPACE_BEGIN
namespace span {

using sampling::ReadSlots;
using simd::f32x16;
using simd::f32x4;
using simd::i32x4;

// The groups of a span: (count + 3) / 4 at the width of count (a pointer-sized count).
UNORM8_INLINE std::size_t group_count(std::size_t count) { return (count + 3) >> 2; }

// The last span index requested, startIndex + count - 1, in 64 bits (count taken as
// unsigned): it leaves the int32 range for long spans and late starts.
UNORM8_INLINE std::int64_t last_index(std::int32_t start_index, std::size_t count) {
  return static_cast<std::int64_t>(start_index) +
         static_cast<std::int64_t>(static_cast<std::uint64_t>(count)) - 1;
}

// Where the quarters of each group go: quarter q of group g fills the four floats at
// quarter[q] + g * stride, 16-byte aligned.
struct Output {
  float* quarter[4];
  std::size_t stride;  // floats from one group to the next in each array

  UNORM8_INLINE static Output interleaved(float4* colours) {
    float* c = reinterpret_cast<float*>(colours);
    return {{c, c + 4, c + 8, c + 12}, 16};
  }
  UNORM8_INLINE static Output planes(float* red, float* green, float* blue, float* alpha) {
    return {{red, green, blue, alpha}, 4};
  }

  // Stores `q` as group g, quarter by quarter (aligned 16-byte stores).
  UNORM8_INLINE void store(std::size_t g, f32x16 q) const {
    const std::size_t at = g * stride;
    simd::store_f32x4(quarter[0] + at, __builtin_shufflevector(q, q, 0, 1, 2, 3));
    simd::store_f32x4(quarter[1] + at, __builtin_shufflevector(q, q, 4, 5, 6, 7));
    simd::store_f32x4(quarter[2] + at, __builtin_shufflevector(q, q, 8, 9, 10, 11));
    simd::store_f32x4(quarter[3] + at, __builtin_shufflevector(q, q, 12, 13, 14, 15));
  }
  // Group g as stored.
  UNORM8_INLINE f32x16 load(std::size_t g) const {
    const std::size_t at = g * stride;
    return simd::join(simd::load_f32x4(quarter[0] + at), simd::load_f32x4(quarter[1] + at),
                      simd::load_f32x4(quarter[2] + at), simd::load_f32x4(quarter[3] + at));
  }
};

// The sample point of a group's lanes: origin + index * step on each axis.
struct Line {
  f32x4 x0, y0, dx, dy;  // origin.x, origin.y, step.x, step.y in every lane

  UNORM8_INLINE Line(f32x4 origin, f32x4 step)
      : x0(simd::broadcast<0>(origin)),
        y0(simd::broadcast<1>(origin)),
        dx(simd::broadcast<0>(step)),
        dy(simd::broadcast<1>(step)) {}
  UNORM8_INLINE f32x4 x(f32x4 index) const { return simd::add(x0, simd::mul(dx, index)); }
  UNORM8_INLINE f32x4 y(f32x4 index) const { return simd::add(y0, simd::mul(dy, index)); }
};

// The group being written: its number, the carried index vector, and the stores of
// group after group into the Output. Built only for a span with at least one group.
class Cursor {
 public:
  UNORM8_INLINE Cursor(std::size_t groups, std::int32_t start_index, const ReadSlots& k,
                       const Output& out)
      : groups_(groups),
        step_(k.group_index_step()),
        index_(simd::to_f32(simd::add_i32(simd::splat_i32(start_index), k.lane_index()))),
        out_(out) {}

  UNORM8_INLINE bool done() const { return g_ == groups_; }
  UNORM8_INLINE std::size_t group() const { return g_; }
  UNORM8_INLINE std::size_t left() const { return groups_ - g_; }
  // The carried index vector of the current group.
  UNORM8_INLINE f32x4 index() const { return index_; }

  // Stores `q` as the current group.
  UNORM8_INLINE void store(f32x16 q) const { out_.store(g_, q); }
  // The border colour (0, 0, 0, 0) in every pixel of the current group.
  UNORM8_INLINE void store_zero() const { store(f32x16{}); }

  // The border colour in the current group and every later one.
  UNORM8_INLINE void zero_rest() {
    for (; !done(); next()) store_zero();
  }

  // On to the next group.
  UNORM8_INLINE void next() {
    ++g_;
    index_ = simd::add(index_, step_);
  }

 private:
  std::size_t groups_;
  std::size_t g_ = 0;
  f32x4 step_;
  f32x4 index_;
  Output out_;
};

}  // namespace span
UNORM8_NAMESPACE_END
