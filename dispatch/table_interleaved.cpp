// FunctionTable_<ISA>: the pixel-interleaved multi-pixel entries.
#include "dispatch/table_builder.h"

UNORM8_NAMESPACE_BEGIN
namespace dispatch {
namespace interleaved {

UNORM8_COMMON_TRAP_REASONS(UNORM8_DEFINE_TRAP)
consteval TrapSet trap_set() {
  TrapSet t{};
  UNORM8_COMMON_TRAP_REASONS(UNORM8_TRAP_SLOT)
  return t;
}

// Row writes (write/write_row.cpp).
UNORM8_SINGLE_ENTRY(write4_2d_fi_clamp_none, "write4_2d_fi_clamp_none")
UNORM8_SINGLE_ENTRY(write8_2d_fi_clamp_none, "write8_2d_fi_clamp_none")
UNORM8_SINGLE_ENTRY(write_array_2d_fi_clamp_none, "write_array_2d_fi_clamp_none")

// Span reads: the loop wrappers (span/wrappers.cpp), the nearest border-colour spans
// 0x01 and 0x09 (span/nearest_border.cpp), the border-colour bilinear span 0x11
// (span/border_clamped.cpp) and the clamp-to-edge bilinear span 0x12
// (span/edge_clamped.cpp).
UNORM8_FAMILY(read_array_2d_ff, UNORM8_SPAN_SAMPLERS, read_array_2d_ff, "")

// Four- and eight-wide 2D reads (quad2d/read4_2d.cpp, quad2d/read8_2d.cpp).
UNORM8_FAMILY(read4_2d_ff, UNORM8_FLOAT_SAMPLERS, read4_2d_ff, "")
UNORM8_FAMILY(read8_2d_ff, UNORM8_FLOAT_SAMPLERS, read8_2d_ff, "")

// Four-wide 3D reads (quad3d/read4_3d.cpp).
UNORM8_FAMILY(read4_3d_ff, UNORM8_FLOAT_SAMPLERS, read4_3d_ff, "")

consteval std::array<EntryPtr, slots::kTableSize> build() {
  TableBuilder<slots::kTableSize> t;
  t.traps = trap_set();
  using K = BlockKind;
  t.block(slots::kRead4_2D, K::kFloatCoord, read4_2d_ff());
  t.block(slots::kRead4_3D, K::kFloatCoord, read4_3d_ff());
  t.place(slots::kWrite4_2D, &write4_2d_fi_clamp_none);
  t.block(slots::kReadArray2D, K::kFloatCoord, read_array_2d_ff());
  t.place(slots::kWriteArray2D, &write_array_2d_fi_clamp_none);
  t.block(slots::kRead8_2D, K::kFloatCoord, read8_2d_ff());
  t.place(slots::kWrite8_2D, &write8_2d_fi_clamp_none);
  return t.finish();
}

[[gnu::visibility("default")]] extern constinit const std::array<EntryPtr, slots::kTableSize>
    table __asm__("__FunctionTable_" UNORM8_ISA_NAME);
constinit const std::array<EntryPtr, slots::kTableSize> table = build();

}  // namespace interleaved
}  // namespace dispatch
UNORM8_NAMESPACE_END
