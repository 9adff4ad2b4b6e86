// Building blocks of the two table sources of a variant. A table source declares the
// entries it places as opaque code addresses (their real types live in the entry
// sources), defines its own set of trap entries, and fills every slot at compile time
// through the slot rule.
#pragma once

#include <array>
#include <cstddef>

#include "dispatch/rule.h"
#include "unorm8_1rgb/variant.h"

UNORM8_NAMESPACE_BEGIN
namespace dispatch {

using unorm8_1rgb::dispatch::BlockKind;
using unorm8_1rgb::dispatch::slot_rule;
using unorm8_1rgb::dispatch::SlotRule;
using unorm8_1rgb::dispatch::TrapReason;

// Entries of one block indexed by sampler value; every valid sampler value is below 32.
using Family = std::array<EntryPtr, 32>;
using TrapSet = std::array<EntryPtr, static_cast<std::size_t>(TrapReason::kCount)>;

template <std::size_t N>
struct TableBuilder {
  std::array<EntryPtr, N> slots{};
  TrapSet traps{};

  consteval void place(int slot, EntryPtr entry) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= N || slots[slot] != nullptr || !entry)
      throw "slot out of range, filled twice or given no entry";
    slots[slot] = entry;
  }
  consteval void block(int base, BlockKind kind, const Family& family) {
    for (unsigned s = 0; s < 256; ++s) {
      const SlotRule rule = slot_rule(kind, s);
      place(base + static_cast<int>(s),
            rule.is_trap ? traps[static_cast<std::size_t>(rule.reason)] : family[s]);
    }
  }
  consteval std::array<EntryPtr, N> finish() const {
    for (EntryPtr e : slots)
      if (!e) throw "a slot was left empty";
    return slots;
  }
};

}  // namespace dispatch
UNORM8_NAMESPACE_END

// Declares an entry placed by this table source: `stem_words` names the symbol
// "__" stem "_" words suffix "_unorm8_1rgb_<ISA>".
#define UNORM8_DECLARE_ENTRY(value, words, stem, suffix) \
  [[gnu::visibility("hidden")]] void stem##_##words()    \
      __asm__(UNORM8_ENTRY_SYMBOL(#stem "_" #words suffix));
#define UNORM8_FAMILY_SLOT(value, words, stem, suffix) f[value] = &stem##_##words;

// A family of entries over a sampler list (UNORM8_FLOAT_SAMPLERS, ...).
#define UNORM8_FAMILY(name, list, stem, suffix)       \
  list(UNORM8_DECLARE_ENTRY, stem, suffix)            \
  consteval Family name() {                           \
    Family f{};                                       \
    list(UNORM8_FAMILY_SLOT, stem, suffix) return f;  \
  }

// A single-slot entry.
#define UNORM8_SINGLE_ENTRY(cname, stem) \
  [[gnu::visibility("hidden")]] void cname() __asm__(UNORM8_ENTRY_SYMBOL(stem));

// Trap entries: one per reason in each table source. They carry no variant suffix, so
// they are local symbols of their table source.
#define UNORM8_DEFINE_TRAP(reason)                                                  \
  [[noreturn, gnu::noinline]] static void trap_##reason()                           \
      __asm__("__illegal_sampler_mode__" #reason);                                  \
  static void trap_##reason() { __builtin_trap(); }
#define UNORM8_TRAP_SLOT(reason) \
  t[static_cast<std::size_t>(TrapReason::reason)] = &trap_##reason;
