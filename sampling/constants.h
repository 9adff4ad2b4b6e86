// The constant blocks, one way in: an entry takes a ReadSlots (or WriteSlots) view of
// its block once, at its start, and hands that down; the helpers below it ask the view
// for the slots they use. A slot is loaded where it is asked for, so a path pays only
// for its own slots (a loop that stores into its output hoists the slots it needs into
// locals before the loop).
#pragma once

#include "simd/simd.h"

UNORM8_NAMESPACE_BEGIN
namespace sampling {

using simd::f32x4;
using simd::i32x4;

class ReadSlots {
 public:
  UNORM8_INLINE explicit ReadSlots(const ImageDescriptor* d)
      : base_(static_cast<const char*>(d->readConstants)) {}

  UNORM8_INLINE f32x4 unorm_scale() const { return f(ReadConstants::kUnormScale); }  // 1/255
  UNORM8_INLINE const void* unorm_scale_slot() const { return base_ + ReadConstants::kUnormScale; }
  UNORM8_INLINE i32x4 byte_mask() const { return i(ReadConstants::kByteMask); }  // 0x000000ff
  UNORM8_INLINE f32x4 half_texel() const { return f(ReadConstants::kHalfTexel); }  // 0.5
  UNORM8_INLINE f32x4 alpha_ones() const { return f(ReadConstants::kAlphaOnes); }  // 1.0
  UNORM8_INLINE f32x4 rint_limit() const { return f(ReadConstants::kRintLimit); }  // 2^23
  // The byte shuffle that gathers byte c (0 pad, 1 R, 2 G, 3 B) of four packed pixels.
  template <int c>
  UNORM8_INLINE i32x4 gather() const {
    static_assert(c >= 0 && c < 4);
    return i(ReadConstants::kAlphaGather + 16 * c);
  }
  // Where that shuffle lies, for a shuffle that reads it from the block at each use.
  UNORM8_INLINE const void* gather_slot(int c) const {
    return base_ + ReadConstants::kAlphaGather + 16 * c;
  }
  UNORM8_INLINE i32x4 lane_index() const { return i(ReadConstants::kLaneIndex); }  // 0, 1, 2, 3
  UNORM8_INLINE f32x4 group_index_step() const { return f(ReadConstants::kGroupIndexStep); }  // 4.0

 private:
  UNORM8_INLINE f32x4 f(std::ptrdiff_t slot) const { return simd::load_f32x4(base_ + slot); }
  UNORM8_INLINE i32x4 i(std::ptrdiff_t slot) const { return simd::load_i32x4(base_ + slot); }

  const char* base_;
};

class WriteSlots {
 public:
  UNORM8_INLINE explicit WriteSlots(const void* write_constants)
      : base_(static_cast<const char*>(write_constants)) {}

  UNORM8_INLINE f32x4 scale() const { return f(WriteConstants::kWriteScale); }  // 255.0
  UNORM8_INLINE f32x4 clamp_max() const { return f(WriteConstants::kWriteClampMax); }  // 1.0
  UNORM8_INLINE i32x4 pad_mask() const { return i(WriteConstants::kPadMask); }  // 0x000000ff
  UNORM8_INLINE i32x4 sign_clear_mask() const {  // 0x7fffffff
    return i(WriteConstants::kSignClearMask);
  }

 private:
  UNORM8_INLINE f32x4 f(std::ptrdiff_t slot) const { return simd::load_f32x4(base_ + slot); }
  UNORM8_INLINE i32x4 i(std::ptrdiff_t slot) const { return simd::load_i32x4(base_ + slot); }

  const char* base_;
};

}  // namespace sampling
UNORM8_NAMESPACE_END
