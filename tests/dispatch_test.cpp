// Every slot of every table, checked by the symbol name of the function it points to
// against the slot rule, and the trap entries' identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/symbols.h"
#include "support/variants.h"

namespace u8t {
namespace {

using unorm8_1rgb::EntryPtr;

// Kinds of table region, told apart by the rule their slots follow. A kSingle region is one slot
// that no sampler value selects; the other kinds span 256 slots, one per sampler value. kIntCoord
// and kIntResult change which sampler values trap, while kOneD and kOneDArray trap like kFloat and
// change only the name expected for linear filtering with the clamp address mode.
enum class Block { kFloat, kOneD, kOneDArray, kIntCoord, kIntResult, kSingle };

struct Region {
  int first_slot;
  Block block;
  const char* stem;  // operation, image and types; for single slots the whole stem
};

// The layout of both table kinds, in slot order.
const std::vector<Region> kInterleaved = {
    {0, Block::kFloat, "read4_2d_ff"},
    {256, Block::kFloat, "read4_3d_ff"},
    {512, Block::kSingle, "write4_2d_fi_clamp_none"},
    {513, Block::kFloat, "read_array_2d_ff"},
    {769, Block::kSingle, "write_array_2d_fi_clamp_none"},
    {770, Block::kFloat, "read8_2d_ff"},
    {1026, Block::kSingle, "write8_2d_fi_clamp_none"},
};
// Each first_slot follows from the region before it, plus 256 for a block or plus 1 for a single:
// the block at 2563 ends before 2819, and the single there puts the next block at 2820. Inserting
// a region therefore shifts every later number.
const std::vector<Region> kTransposed = {
    {0, Block::kOneD, "read_2d_ff"},
    {256, Block::kIntCoord, "read_2d_fi"},
    {512, Block::kFloat, "read_2d_ff"},
    {768, Block::kFloat, "read4_2d_ff"},
    {1024, Block::kIntCoord, "read_3d_fi"},
    {1280, Block::kFloat, "read_3d_ff"},
    {1536, Block::kFloat, "read4_3d_ff"},
    {1792, Block::kOneDArray, "read_2d_arr_ff"},
    {2048, Block::kIntCoord, "read_2d_arr_fi"},
    {2304, Block::kFloat, "read_2d_arr_ff"},
    {2560, Block::kSingle, "write_2d_fi_clamp_none"},
    {2561, Block::kSingle, "write4_2d_fi_clamp_none"},
    {2562, Block::kSingle, "write_3d_fi_clamp_none"},
    {2563, Block::kFloat, "read_array_2d_ff"},
    {2819, Block::kSingle, "write_array_2d_fi_clamp_none"},
    {2820, Block::kIntCoord, "read_2d_ii"},
    {3076, Block::kIntResult, "read_2d_if"},
    {3332, Block::kIntCoord, "read_3d_ii"},
    {3588, Block::kIntResult, "read_3d_if"},
    {3844, Block::kIntCoord, "read_2d_arr_ii"},
    {4100, Block::kIntResult, "read_2d_arr_if"},
    {4356, Block::kSingle, "write_2d_ii_clamp_none"},
    {4357, Block::kSingle, "write_3d_ii_clamp_none"},
    {4358, Block::kIntCoord, "read_2d_ui"},
    {4614, Block::kIntResult, "read_2d_uf"},
    {4870, Block::kIntCoord, "read_3d_ui"},
    {5126, Block::kIntResult, "read_3d_uf"},
    {5382, Block::kIntCoord, "read_2d_arr_ui"},
    {5638, Block::kIntResult, "read_2d_arr_uf"},
    {5894, Block::kSingle, "write_2d_ui_clamp_none"},
    {5895, Block::kSingle, "write_3d_ui_clamp_none"},
    {5896, Block::kSingle, "convert_pixel"},
    {5897, Block::kFloat, "read8_2d_ff"},
    {6153, Block::kSingle, "write8_2d_fi_clamp_none"},
    {6154, Block::kSingle, "write8_array_2d_fi_clamp_none"},
};

// Indexed by the address mode, the low three bits of the sampler value. Modes 5 to 7 have no word
// here and must be turned away by trap_reason before a name is built.
const char* const kModeWords[] = {"clamp_none", "clamp", "clamp_edge", "clamp_repeat",
                                  "clamp_mirrored_repeat"};

// The trap reason for sampler value s in a block, or "" when s has an entry.
std::string trap_reason(Block block, unsigned s) {
  // The sampler value packs the address mode in bits 0-2, normalized coordinates in bit 3, the
  // filter in bits 4-5 and the mip mode in bits 6-7. For example 0x1B gives a = 3, n = 1, f = 1, m
  // = 0.
  const unsigned a = s & 7, n = (s >> 3) & 1, f = (s >> 4) & 3, m = (s >> 6) & 3;
  // A value can break several rules but has one trap, so the order of these tests is part of the
  // rule. Mip mode comes first, then filter, then address mode, in all block kinds: 0x45 has m = 1
  // and a = 5 and reports the mip mode.
  if (m == 1) return "linear_mip_filtering_is_not_a_feature_of_OpenCL_1_0";
  if (m == 2) return "anisotropic_mip_filtering_is_not_a_feature_of_OpenCL_1_0";
  if (m == 3) return "unknown_mip_mode";
  if (f == 2) return "anisotropic_filtering_is_not_a_feature_of_OpenCL_1_0";
  if (f == 3) return "unknown_filter_mode";
  if (a >= 5) return "unknown_address_mode";
  // Integer coordinates report the repeat modes before normalized coordinates, and those before
  // the linear filter. Only the values 0, 1 and 2 get through to an entry.
  if (block == Block::kIntCoord) {
    if (a == 3) return "integer_coords_may_not_use_clamp_repeat";
    if (a == 4) return "integer_coords_may_not_use_clamp_mirrored_repeat";
    if (n) return "integer_coords_may_not_use_normalized_coords";
    if (f == 1) return "integer_coords_must_use_nearest_filter_mode";
    return "";
  }
  // Tested ahead of the repeat modes below, so an integer-result read with 0x13 (a = 3, n = 0, f =
  // 1) reports its filter and not the missing normalized coordinates.
  if (block == Block::kIntResult && f == 1)
    return "read_imagei_and_read_imageu_must_use_nearest_filter_mode";
  // The two repeat modes need normalized coordinates. A kFloat block is left with 16 entries among
  // its 256 slots: five address modes by two filters when normalized, three by two when not.
  if (!n && a == 3) return "clamp_repeat_must_use_normalized_coords";
  if (!n && a == 4) return "clamp_mirrored_repeat_must_use_normalized_coords";
  return "";
}

// Builds the full symbol name: stem "write_2d_fi_clamp_none" in the transposed table of SSE41
// gives "__write_2d_fi_clamp_none_transposed_unorm8_1rgb_SSE41".
std::string entry_name(const std::string& stem, bool transposed, const char* isa) {
  return "__" + stem + (transposed ? "_transposed" : "") + "_unorm8_1rgb_" + isa;
}

// The name expected in a block slot, "" standing for "a trap" (checked separately).
std::string expected_entry(const Region& r, unsigned s, bool transposed, const char* isa) {
  // Valid only for a value that trap_reason has passed: a is then at most 4, which keeps the
  // kModeWords index in range, and f is 0 or 1.
  const unsigned a = s & 7, n = (s >> 3) & 1, f = (s >> 4) & 3;
  std::string stem = r.stem;
  // Entries here have neither normalized nor filter words in their names, since the values that
  // would set those bits are traps.
  if (r.block == Block::kIntCoord) return entry_name(stem + "_" + kModeWords[a], transposed, isa);
  // The one case where a 1D block departs from the 2D names. Sampler values 0x11 and 0x19 expect a
  // read_1d stem; every other entry of the block carries the same name as in the matching 2D
  // block.
  const bool linear_border = f == 1 && a == 1;
  if (r.block == Block::kOneD && linear_border) stem = "read_1d_ff";
  if (r.block == Block::kOneDArray && linear_border) stem = "read_1d_arr_ff";
  stem += std::string("_") + (n ? "normalized" : "unnormalized") + (f ? "_linear_" : "_nearest_") +
          kModeWords[a];
  return entry_name(stem, transposed, isa);
}

// One table with the layout it is checked against. The pointers are borrowed, so the variants and
// layouts must outlive it.
struct TableUnderTest {
  const Variant* variant;
  bool transposed;
  const EntryPtr* slots;
  int size;
  const std::vector<Region>* layout;
  std::string label() const {
    return std::string(transposed ? "FunctionTableTransposed_" : "FunctionTable_") + variant->name;
  }
};

std::vector<TableUnderTest> all_tables() {
  std::vector<TableUnderTest> tables;
  // Variants the host CPU does not support are included too: the tests here compare addresses and
  // names and never call an entry.
  for (const Variant& v : variants()) {
    tables.push_back({&v, false, v.table, unorm8_1rgb::slots::kTableSize, &kInterleaved});
    tables.push_back({&v, true, v.transposed, unorm8_1rgb::slots::kTransposedTableSize,
                      &kTransposed});
  }
  return tables;
}

const std::string kTrapPrefix = "__illegal_sampler_mode__";

// Walks the layout and the table together, with slot running on across regions and k restarting as
// the sampler value in each block.
TEST(Dispatch, EverySlotHoldsItsEntryOrTrap) {
  const LibrarySymbols& symbols = LibrarySymbols::get();
  for (const TableUnderTest& t : all_tables()) {
    SCOPED_TRACE(t.label());
    int slot = 0;
    for (std::size_t i = 0; i < t.layout->size(); ++i) {
      const Region& r = (*t.layout)[i];
      // Fatal on purpose: once the layout and the running slot disagree, every later comparison
      // would use the wrong rule.
      ASSERT_EQ(r.first_slot, slot) << "layout has a gap or overlap before " << r.stem;
      const int count = r.block == Block::kSingle ? 1 : 256;
      for (int k = 0; k < count; ++k, ++slot) {
        const void* entry = reinterpret_cast<const void*>(t.slots[slot]);
        std::string expected;
        if (r.block == Block::kSingle) {
          expected = entry_name(r.stem, t.transposed, t.variant->name);
        } else {
          const std::string reason = trap_reason(r.block, static_cast<unsigned>(k));
          expected = reason.empty() ? expected_entry(r, k, t.transposed, t.variant->name)
                                    : kTrapPrefix + reason;
        }
        // Asks whether the address has the expected name among its names, because one function may
        // carry several: the ii and ui reads share an address yet are expected under different
        // names.
        EXPECT_TRUE(symbols.has_name(entry, expected))
            << "slot " << slot << " (sampler 0x" << std::hex << k << std::dec << ") holds "
            << symbols.describe(entry) << ", expected " << expected;
      }
    }
    // Catches slots beyond the last region, which the loop above would not visit. The layouts end
    // at 1027 and 6155.
    EXPECT_EQ(slot, t.size);
  }
}

// A few slots spelled out, as a check of the rule above.
TEST(Dispatch, NamedExamples) {
  const LibrarySymbols& s = LibrarySymbols::get();
  const auto name_at = [&](const EntryPtr* table, int slot, const std::string& name) {
    return s.has_name(reinterpret_cast<const void*>(table[slot]), name);
  };
  // Index 1 has to be the SSE41 variant, as the entry names below end in that word.
  const Variant& sse41 = variants()[1];
  const EntryPtr* t = sse41.transposed;
  const std::string trap = kTrapPrefix;
  // Most of these values break more than one rule and so pin the order of the tests: 0x25 has both
  // f = 2 and a = 5, and the filter wins.
  EXPECT_TRUE(name_at(t, 512 + 0x25, trap + "anisotropic_filtering_is_not_a_feature_of_OpenCL_1_0"));
  EXPECT_TRUE(name_at(t, 512 + 0x45, trap + "linear_mip_filtering_is_not_a_feature_of_OpenCL_1_0"));
  EXPECT_TRUE(name_at(t, 256 + 0x1B, trap + "integer_coords_may_not_use_clamp_repeat"));
  EXPECT_TRUE(name_at(t, 256 + 0x18, trap + "integer_coords_may_not_use_normalized_coords"));
  EXPECT_TRUE(name_at(t, 256 + 0x10, trap + "integer_coords_must_use_nearest_filter_mode"));
  EXPECT_TRUE(name_at(t, 256 + 0x08, trap + "integer_coords_may_not_use_normalized_coords"));
  EXPECT_TRUE(name_at(t, 3076 + 0x13,
                      trap + "read_imagei_and_read_imageu_must_use_nearest_filter_mode"));
  EXPECT_TRUE(name_at(t, 3076 + 0x03, trap + "clamp_repeat_must_use_normalized_coords"));
  EXPECT_TRUE(name_at(t, 512 + 0x03, trap + "clamp_repeat_must_use_normalized_coords"));
  EXPECT_TRUE(name_at(t, 256 + 0x02, "__read_2d_fi_clamp_edge_transposed_unorm8_1rgb_SSE41"));
  EXPECT_TRUE(name_at(t, 5382 + 0x01, "__read_2d_arr_ui_clamp_transposed_unorm8_1rgb_SSE41"));
}

// Compares the three values that have entries in an integer-coordinate block, pairing slot 2820
// with 4358, 3332 with 4870 and 3844 with 5382.
TEST(Dispatch, IntAndUintReadsAreOneFunction) {
  for (const Variant& v : variants())
    for (int base : {0, 512, 1024})  // 2D, 3D and 2D-array blocks, ii against ui
      for (int s = 0; s < 3; ++s)
        EXPECT_EQ(v.transposed[2820 + base + s], v.transposed[4358 + base + s])
            << v.name << " block " << 2820 + base;
}

// Groups each table's trap addresses by name, then requires one address per name and no address
// used twice, whether by another table or by a second reason in the same one.
TEST(Dispatch, OneTrapSetPerTableKindAndVariant) {
  const LibrarySymbols& symbols = LibrarySymbols::get();
  std::map<const void*, std::string> owner;  // trap address -> table
  for (const TableUnderTest& t : all_tables()) {
    std::map<std::string, std::set<const void*>> by_reason;
    for (int slot = 0; slot < t.size; ++slot) {
      const void* entry = reinterpret_cast<const void*>(t.slots[slot]);
      for (const std::string& name : symbols.names_at(entry))
        if (name.rfind(kTrapPrefix, 0) == 0) by_reason[name].insert(entry);
    }
    // Six reasons for mip, filter and address modes and two for unnormalized repeat modes make 8.
    // The transposed tables add four for integer coordinates and one for integer results, making
    // 13.
    EXPECT_EQ(by_reason.size(), t.transposed ? 13u : 8u) << t.label();
    for (const auto& [name, addresses] : by_reason) {
      EXPECT_EQ(addresses.size(), 1u) << t.label() << " has several " << name;
      for (const void* a : addresses) {
        auto [it, fresh] = owner.emplace(a, t.label());
        EXPECT_TRUE(fresh) << name << " is shared by " << it->second << " and " << t.label();
      }
    }
  }
  // Three variants with 13 + 8 traps each; adding a variant or a trap reason changes this total.
  EXPECT_EQ(owner.size(), 63u);
}

}  // namespace
}  // namespace u8t
