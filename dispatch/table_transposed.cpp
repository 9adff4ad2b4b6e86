// FunctionTableTransposed_<ISA>: every single-pixel entry, the pixel conversion, and
// the transposed multi-pixel entries.
#include "dispatch/table_builder.h"

// Fills, at compile time, the exported table through which callers reach the single-pixel and
// transposed entries by slot number. Entry lists become families, which are arrays indexed by
// sampler value, and the builder lays each family out as a 256-slot block in which the slot rule
// picks either the family's entry or a trap for each value. Writes and the pixel conversion take
// one slot each and depend on no sampler. Entries are declared here only as opaque addresses bound
// to symbol names, so a caller has to cast a slot to the entry's real type before calling it.
UNORM8_NAMESPACE_BEGIN
namespace dispatch {
namespace transposed {

// Both reason lists are needed here because this table has integer-coordinate and integer-result
// blocks, whose rules return reasons from the second list.
UNORM8_COMMON_TRAP_REASONS(UNORM8_DEFINE_TRAP)
UNORM8_INTEGER_TRAP_REASONS(UNORM8_DEFINE_TRAP)
consteval TrapSet trap_set() {
  // Starts with null in every position. A reason left out of the lists below would stay null, and
  // place() would then stop compilation at the first slot that needs it.
  TrapSet t{};
  UNORM8_COMMON_TRAP_REASONS(UNORM8_TRAP_SLOT)
  UNORM8_INTEGER_TRAP_REASONS(UNORM8_TRAP_SLOT)
  return t;
}

// Only elements 0, 1 and 2 of these families are set; the rest stay null. That is enough because
// the kIntCoord rule traps every other value, so block() never places a null element. The suffix
// is part of the symbol name: value 0x02 here binds to read_2d_fi_clamp_edge_transposed plus the
// variant ending.
UNORM8_FAMILY(read_2d_fi, UNORM8_INT_COORD_MODES, read_2d_fi, "_transposed")
UNORM8_FAMILY(read_3d_fi, UNORM8_INT_COORD_MODES, read_3d_fi, "_transposed")
UNORM8_FAMILY(read_2d_arr_fi, UNORM8_INT_COORD_MODES, read_2d_arr_fi, "_transposed")
UNORM8_FAMILY(read_2d_ii, UNORM8_INT_COORD_MODES, read_2d_ii, "_transposed")
UNORM8_FAMILY(read_3d_ii, UNORM8_INT_COORD_MODES, read_3d_ii, "_transposed")
UNORM8_FAMILY(read_2d_arr_ii, UNORM8_INT_COORD_MODES, read_2d_arr_ii, "_transposed")
UNORM8_FAMILY(read_2d_ui, UNORM8_INT_COORD_MODES, read_2d_ui, "_transposed")
UNORM8_FAMILY(read_3d_ui, UNORM8_INT_COORD_MODES, read_3d_ui, "_transposed")
UNORM8_FAMILY(read_2d_arr_ui, UNORM8_INT_COORD_MODES, read_2d_arr_ui, "_transposed")

// 2D reads with float coordinates (single/read_2d_nearest.cpp, single/read_2d_linear.cpp).
UNORM8_FAMILY(read_2d_ff, UNORM8_FLOAT_SAMPLERS, read_2d_ff, "_transposed")
UNORM8_FAMILY(read_2d_if, UNORM8_NEAREST_SAMPLERS, read_2d_if, "_transposed")
UNORM8_FAMILY(read_2d_uf, UNORM8_NEAREST_SAMPLERS, read_2d_uf, "_transposed")
// 1D images: the 2D entries, but for the two linear border-colour samplers, which
// have 1D entries of their own (single/read_1d.cpp).
UNORM8_SINGLE_ENTRY(read_1d_ff_unnormalized_linear_clamp,
                    "read_1d_ff_unnormalized_linear_clamp_transposed")
UNORM8_SINGLE_ENTRY(read_1d_ff_normalized_linear_clamp,
                    "read_1d_ff_normalized_linear_clamp_transposed")
constexpr SamplerBits kUnnormalizedLinearBorder = make_sampler(kClamp, false, true);
// Address mode 1, the normalized bit (8) and the linear filter (0x10) add up to 0x19, the value
// listed as normalized_linear_clamp; without the normalized bit it is 0x11.
constexpr SamplerBits kNormalizedLinearBorder = make_sampler(kClamp, true, true);
// Copies the 2D family and then replaces elements 0x11 and 0x19, so the other 14 valid samplers
// share their code with 2D reads. Overwriting is fine in a family; only table slots refuse a
// second value.
consteval Family read_1d_ff() {
  Family f = read_2d_ff();
  f[kUnnormalizedLinearBorder] = &read_1d_ff_unnormalized_linear_clamp;
  f[kNormalizedLinearBorder] = &read_1d_ff_normalized_linear_clamp;
  return f;
}

// 3D reads with float coordinates (single/read_3d.cpp).
UNORM8_FAMILY(read_3d_ff, UNORM8_FLOAT_SAMPLERS, read_3d_ff, "_transposed")
UNORM8_FAMILY(read_3d_if, UNORM8_NEAREST_SAMPLERS, read_3d_if, "_transposed")
UNORM8_FAMILY(read_3d_uf, UNORM8_NEAREST_SAMPLERS, read_3d_uf, "_transposed")

// 2D-array reads with float coordinates (single/read_2d_arr.cpp); 1D arrays: the
// 2D-array entries, but for the two linear border-colour samplers (single/read_1d.cpp).
UNORM8_FAMILY(read_2d_arr_ff, UNORM8_FLOAT_SAMPLERS, read_2d_arr_ff, "_transposed")
UNORM8_FAMILY(read_2d_arr_if, UNORM8_NEAREST_SAMPLERS, read_2d_arr_if, "_transposed")
UNORM8_FAMILY(read_2d_arr_uf, UNORM8_NEAREST_SAMPLERS, read_2d_arr_uf, "_transposed")
UNORM8_SINGLE_ENTRY(read_1d_arr_ff_unnormalized_linear_clamp,
                    "read_1d_arr_ff_unnormalized_linear_clamp_transposed")
UNORM8_SINGLE_ENTRY(read_1d_arr_ff_normalized_linear_clamp,
                    "read_1d_arr_ff_normalized_linear_clamp_transposed")
consteval Family read_1d_arr_ff() {
  // Same replacement as in read_1d_ff, starting from the 2D-array family.
  Family f = read_2d_arr_ff();
  f[kUnnormalizedLinearBorder] = &read_1d_arr_ff_unnormalized_linear_clamp;
  f[kNormalizedLinearBorder] = &read_1d_arr_ff_normalized_linear_clamp;
  return f;
}

// Transposed four- and eight-wide 2D reads (quad2d/read4_2d.cpp, quad2d/read8_2d.cpp).
UNORM8_FAMILY(read4_2d_ff, UNORM8_FLOAT_SAMPLERS, read4_2d_ff, "_transposed")
UNORM8_FAMILY(read8_2d_ff, UNORM8_FLOAT_SAMPLERS, read8_2d_ff, "_transposed")

// Transposed span reads: the loop wrappers (span/wrappers.cpp), the nearest
// border-colour spans 0x01 and 0x09 (span/nearest_border.cpp), the border-colour
// bilinear span 0x11 (span/border_clamped.cpp) and the clamp-to-edge bilinear span
// 0x12 (span/edge_clamped.cpp).
UNORM8_FAMILY(read_array_2d_ff, UNORM8_SPAN_SAMPLERS, read_array_2d_ff, "_transposed")

// Writes and the pixel conversion (write/write_pixel.cpp, write/write_row.cpp).
UNORM8_SINGLE_ENTRY(write_2d_fi_clamp_none, "write_2d_fi_clamp_none_transposed")
UNORM8_SINGLE_ENTRY(write_3d_fi_clamp_none, "write_3d_fi_clamp_none_transposed")
UNORM8_SINGLE_ENTRY(write_2d_ii_clamp_none, "write_2d_ii_clamp_none_transposed")
UNORM8_SINGLE_ENTRY(write_3d_ii_clamp_none, "write_3d_ii_clamp_none_transposed")
UNORM8_SINGLE_ENTRY(write_2d_ui_clamp_none, "write_2d_ui_clamp_none_transposed")
UNORM8_SINGLE_ENTRY(write_3d_ui_clamp_none, "write_3d_ui_clamp_none_transposed")
UNORM8_SINGLE_ENTRY(convert_pixel, "convert_pixel_transposed")
UNORM8_SINGLE_ENTRY(write4_2d_fi_clamp_none, "write4_2d_fi_clamp_none_transposed")
UNORM8_SINGLE_ENTRY(write8_2d_fi_clamp_none, "write8_2d_fi_clamp_none_transposed")
UNORM8_SINGLE_ENTRY(write_array_2d_fi_clamp_none, "write_array_2d_fi_clamp_none_transposed")
UNORM8_SINGLE_ENTRY(write8_array_2d_fi_clamp_none, "write8_array_2d_fi_clamp_none_transposed")

// Transposed four-wide 3D reads (quad3d/read4_3d.cpp).
UNORM8_FAMILY(read4_3d_ff, UNORM8_FLOAT_SAMPLERS, read4_3d_ff, "_transposed")

consteval std::array<EntryPtr, slots::kTransposedTableSize> build() {
  TableBuilder<slots::kTransposedTableSize> t;
  // Must come before the first block() call, which copies trap addresses straight into slots; with
  // the set still empty, place() would reject the null and the build would fail.
  t.traps = trap_set();
  using K = BlockKind;
  // Each block() call fills base to base + 255. For kFloatCoord 16 values get entries and 240 get
  // traps.
  t.block(slots::kRead1D_ff, K::kFloatCoord, read_1d_ff());
  // Here 3 values get entries and 253 get traps. Value 0x0B has both address mode 3 and the
  // normalized bit; the address check comes first, so its slot gets the clamp_repeat trap.
  t.block(slots::kRead2D_fi, K::kIntCoord, read_2d_fi());
  t.block(slots::kRead2D_ff, K::kFloatCoord, read_2d_ff());
  t.block(slots::kRead4_2D_T, K::kFloatCoord, read4_2d_ff());
  t.block(slots::kRead3D_fi, K::kIntCoord, read_3d_fi());
  t.block(slots::kRead3D_ff, K::kFloatCoord, read_3d_ff());
  t.block(slots::kRead4_3D_T, K::kFloatCoord, read4_3d_ff());
  t.block(slots::kRead1DArray_ff, K::kFloatCoord, read_1d_arr_ff());
  t.block(slots::kRead2DArray_fi, K::kIntCoord, read_2d_arr_fi());
  t.block(slots::kRead2DArray_ff, K::kFloatCoord, read_2d_arr_ff());
  // A single slot, with no sampler value added. The order of these calls doesn't matter, since
  // each names its own base and any overlap is caught whichever call comes second.
  t.place(slots::kWrite2D_fi, &write_2d_fi_clamp_none);
  t.place(slots::kWrite4_2D_T, &write4_2d_fi_clamp_none);
  t.place(slots::kWrite3D_fi, &write_3d_fi_clamp_none);
  t.block(slots::kReadArray2D_T, K::kFloatCoord, read_array_2d_ff());
  t.place(slots::kWriteArray2D_T, &write_array_2d_fi_clamp_none);
  t.block(slots::kRead2D_ii, K::kIntCoord, read_2d_ii());
  // kIntResult accepts the 8 nearest samplers, matching the list its family was built from. Value
  // 0x11 traps for its linear filter, while 0x03 falls through to the float-coordinate checks and
  // traps as unnormalized clamp_repeat.
  t.block(slots::kRead2D_if, K::kIntResult, read_2d_if());
  t.block(slots::kRead3D_ii, K::kIntCoord, read_3d_ii());
  t.block(slots::kRead3D_if, K::kIntResult, read_3d_if());
  t.block(slots::kRead2DArray_ii, K::kIntCoord, read_2d_arr_ii());
  t.block(slots::kRead2DArray_if, K::kIntResult, read_2d_arr_if());
  t.place(slots::kWrite2D_ii, &write_2d_ii_clamp_none);
  t.place(slots::kWrite3D_ii, &write_3d_ii_clamp_none);
  t.block(slots::kRead2D_ui, K::kIntCoord, read_2d_ui());
  t.block(slots::kRead2D_uf, K::kIntResult, read_2d_uf());
  t.block(slots::kRead3D_ui, K::kIntCoord, read_3d_ui());
  t.block(slots::kRead3D_uf, K::kIntResult, read_3d_uf());
  t.block(slots::kRead2DArray_ui, K::kIntCoord, read_2d_arr_ui());
  t.block(slots::kRead2DArray_uf, K::kIntResult, read_2d_arr_uf());
  t.place(slots::kWrite2D_ui, &write_2d_ui_clamp_none);
  t.place(slots::kWrite3D_ui, &write_3d_ui_clamp_none);
  t.place(slots::kConvertPixel, &convert_pixel);
  t.block(slots::kRead8_2D_T, K::kFloatCoord, read8_2d_ff());
  t.place(slots::kWrite8_2D_T, &write8_2d_fi_clamp_none);
  t.place(slots::kWrite8Array2D_T, &write8_array_2d_fi_clamp_none);
  // Fails compilation if a slot is still null, so the blocks and single slots above must cover the
  // whole table. A slot added to the layout needs a matching call here.
  return t.finish();
}

// The extern declaration gives the const array external linkage, which it would otherwise lack at
// namespace scope, and sets its symbol name. The host finds it by that string, for example
// __FunctionTableTransposed_SSE3, while the entries themselves stay hidden and are reached through
// the slots.
[[gnu::visibility("default")]] extern constinit const std::array<
    EntryPtr, slots::kTransposedTableSize>
    table __asm__("__FunctionTableTransposed_" UNORM8_ISA_NAME);
// constinit guarantees that no start-up code fills the table, so it doesn't depend on the
// initialization order of other sources.
constinit const std::array<EntryPtr, slots::kTransposedTableSize> table = build();

}  // namespace transposed
}  // namespace dispatch
UNORM8_NAMESPACE_END
