// The slot rule: what a block slot holds for each 8-bit sampler value.
#pragma once

#include <cstdint>

#include "dispatch/samplers.h"

namespace unorm8_1rgb::dispatch {

enum class TrapReason : std::uint8_t {
#define UNORM8_TRAP_ENUM(reason) reason,
  UNORM8_COMMON_TRAP_REASONS(UNORM8_TRAP_ENUM) UNORM8_INTEGER_TRAP_REASONS(UNORM8_TRAP_ENUM)
#undef UNORM8_TRAP_ENUM
      kCount
};

enum class BlockKind {
  kFloatCoord,  // float coordinates, float results (also the 1D and 1D-array blocks)
  kIntCoord,    // integer coordinates
  kIntResult,   // float coordinates, int or uint results: nearest only
};

struct SlotRule {
  bool is_trap;
  TrapReason reason;  // when is_trap
};

// The first rule that applies decides.
constexpr SlotRule slot_rule(BlockKind kind, unsigned s) {
  using R = TrapReason;
  const unsigned address = s & 7u, normalized = (s >> 3) & 1u, filter = (s >> 4) & 3u,
                 mip = (s >> 6) & 3u;
  auto trap = [](R r) { return SlotRule{true, r}; };
  if (mip == 1) return trap(R::linear_mip_filtering_is_not_a_feature_of_OpenCL_1_0);
  if (mip == 2) return trap(R::anisotropic_mip_filtering_is_not_a_feature_of_OpenCL_1_0);
  if (mip == 3) return trap(R::unknown_mip_mode);
  if (filter == 2) return trap(R::anisotropic_filtering_is_not_a_feature_of_OpenCL_1_0);
  if (filter == 3) return trap(R::unknown_filter_mode);
  if (address >= 5) return trap(R::unknown_address_mode);
  switch (kind) {
    case BlockKind::kIntCoord:
      if (address == 3) return trap(R::integer_coords_may_not_use_clamp_repeat);
      if (address == 4) return trap(R::integer_coords_may_not_use_clamp_mirrored_repeat);
      if (normalized) return trap(R::integer_coords_may_not_use_normalized_coords);
      if (filter == 1) return trap(R::integer_coords_must_use_nearest_filter_mode);
      return SlotRule{false, R::kCount};
    case BlockKind::kIntResult:
      if (filter == 1) return trap(R::read_imagei_and_read_imageu_must_use_nearest_filter_mode);
      [[fallthrough]];
    case BlockKind::kFloatCoord:
      if (!normalized && address == 3) return trap(R::clamp_repeat_must_use_normalized_coords);
      if (!normalized && address == 4)
        return trap(R::clamp_mirrored_repeat_must_use_normalized_coords);
      return SlotRule{false, R::kCount};
  }
  return SlotRule{false, R::kCount};
}

}  // namespace unorm8_1rgb::dispatch
