// Every distinct trap entry ends the process with an invalid-instruction trap.
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "support/symbols.h"
#include "support/variants.h"

namespace u8t {
namespace {

struct Trap {
  std::string label;  // variant, table kind, reason
  unorm8_1rgb::EntryPtr entry;
};

// Walks both tables of every variant, supported or not, and keeps the slots whose symbol name
// starts with the prefix. `seen` spans all tables, so an address used by many slots yields one
// Trap, labelled after the first table it was found in.
std::vector<Trap> all_traps() {
  const std::string prefix = "__illegal_sampler_mode__";
  std::vector<Trap> traps;
  std::set<const void*> seen;
  for (const Variant& v : variants()) {
    const struct {
      const unorm8_1rgb::EntryPtr* slots;
      int size;
      const char* kind;
    } tables[] = {{v.table, unorm8_1rgb::slots::kTableSize, "interleaved"},
                  {v.transposed, unorm8_1rgb::slots::kTransposedTableSize, "transposed"}};
    for (const auto& t : tables)
      for (int slot = 0; slot < t.size; ++slot) {
        const void* address = reinterpret_cast<const void*>(t.slots[slot]);
        // The prefix is tested before the insert, so an alias without it does not mark the address
        // as seen.
        for (const std::string& name : LibrarySymbols::get().names_at(address))
          if (name.rfind(prefix, 0) == 0 && seen.insert(address).second)
            traps.push_back({std::string(v.name) + "_" + t.kind + "_" + name.substr(prefix.size()),
                             t.slots[slot]});
      }
  }
  return traps;
}

class TrapEntry : public ::testing::TestWithParam<Trap> {};

TEST_P(TrapEntry, RaisesIllegalInstruction) {
  // The entry runs in a child process, so the signal ends the child and the remaining tests go on.
  EXPECT_EXIT(GetParam().entry(), ::testing::KilledBySignal(SIGILL), "");
}

INSTANTIATE_TEST_SUITE_P(All, TrapEntry, ::testing::ValuesIn(all_traps()),
                         [](const ::testing::TestParamInfo<Trap>& info) { return info.param.label; });

// Also catches an all_traps() that finds too few entries, which would otherwise just shrink the
// suite above.
TEST(TrapEntries, SixtyThreeDistinct) { EXPECT_EQ(all_traps().size(), 63u); }

}  // namespace
}  // namespace u8t
