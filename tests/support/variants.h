// The three instruction-set variants as the tests see them.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <unorm8_1rgb.h>

#include "support/callers.h"

namespace u8t {

enum class Isa { kSSE3, kSSE41, kAVX10 };

// Every instruction set, in the order of variants(), and its name ("SSE3", "SSE41",
// "AVX10"): for the models, which run in every variant whether the processor offers it
// or not.
inline constexpr Isa kIsas[] = {Isa::kSSE3, Isa::kSSE41, Isa::kAVX10};
constexpr const char* isa_name(Isa isa) {
  constexpr const char* kNames[] = {"SSE3", "SSE41", "AVX10"};
  return kNames[static_cast<int>(isa)];
}

struct Variant {
  Isa isa;
  const char* name;  // isa_name(isa)
  const unorm8_1rgb::EntryPtr* table;       // FunctionTable_<ISA>
  const unorm8_1rgb::EntryPtr* transposed;  // FunctionTableTransposed_<ISA>
  const Callers* call;
  bool supported() const;  // the processor offers the variant's instruction set
};

const std::array<Variant, 3>& variants();

inline std::string variant_name(const Variant& v) { return v.name; }
inline void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

}  // namespace u8t

// Skips the current test when the processor lacks the variant's instruction set.
#define U8T_REQUIRE_VARIANT(v)                                              \
  do {                                                                      \
    if (!(v).supported()) GTEST_SKIP() << (v).name << " is not supported here"; \
  } while (0)
