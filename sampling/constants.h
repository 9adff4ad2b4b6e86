// The constant blocks, one way in: an entry takes a ReadSlots (or WriteSlots) view of
// its block once, at its start, and hands that down; the helpers below it ask the view
// for the slots they use. A slot is loaded where it is asked for, so a path pays only
// for its own slots (a loop that stores into its output hoists the slots it needs into
// locals before the loop, or reads them through a LocalReadSlots).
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
  friend class LocalReadSlots;
  UNORM8_INLINE explicit ReadSlots(const char* anchor) : base_(anchor) {}

  UNORM8_INLINE f32x4 f(std::ptrdiff_t slot) const { return simd::load_f32x4(base_ + slot); }
  UNORM8_INLINE i32x4 i(std::ptrdiff_t slot) const { return simd::load_i32x4(base_ + slot); }

  const char* base_;
};

// The slots of a block copied into the caller's frame, for a loop that stores into its
// output: the compiler cannot tell the output from the host's block, so it loads each
// slot again after every store; it can from a local copy, and keeps the slots the loop
// uses in registers. Only the slots are copied (never the reserved bytes), and only
// those the loop asks for are kept.
class LocalReadSlots {
 public:
  UNORM8_INLINE explicit LocalReadSlots(const ReadSlots& k) {
    for (std::ptrdiff_t slot : kSlots)
      __builtin_memcpy(bytes_ + (slot - kFirst), k.base_ + slot, 16);
  }
  UNORM8_INLINE ReadSlots view() const { return ReadSlots(bytes_ - kFirst); }

 private:
  static constexpr std::ptrdiff_t kSlots[] = {
      ReadConstants::kUnormScale,  ReadConstants::kByteMask,    ReadConstants::kHalfTexel,
      ReadConstants::kAlphaOnes,   ReadConstants::kRintLimit,   ReadConstants::kAlphaGather,
      ReadConstants::kRedGather,   ReadConstants::kGreenGather, ReadConstants::kBlueGather,
      ReadConstants::kLaneIndex,   ReadConstants::kGroupIndexStep};
  static constexpr std::ptrdiff_t kFirst = ReadConstants::kUnormScale;
  alignas(16) char bytes_[ReadConstants::kGroupIndexStep + 16 - kFirst];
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
