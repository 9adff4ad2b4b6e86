/*
 * Ties each instruction set to its two function tables, its callers and a run-time processor test.
 * Code that loops over variants() must ask supported() before calling an entry, since the list
 * holds all three whatever the processor offers.
 */
#include "support/variants.h"

namespace u8t {

bool Variant::supported() const {
  switch (isa) {
    case Isa::kSSE3:
      return __builtin_cpu_supports("sse3");
    case Isa::kSSE41:
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    case Isa::kAVX10:
      return __builtin_cpu_supports("avx") && __builtin_cpu_supports("ssse3") &&
             __builtin_cpu_supports("sse4.1");
  }
  // Reached only if isa holds none of the enumerators.
  return false;
}

const std::array<Variant, 3>& variants() {
  using namespace unorm8_1rgb;
  static const std::array<Variant, 3> all = {{
      {Isa::kSSE3, isa_name(Isa::kSSE3), FunctionTable_SSE3, FunctionTableTransposed_SSE3,
       &callers_SSE3},
      {Isa::kSSE41, isa_name(Isa::kSSE41), FunctionTable_SSE41, FunctionTableTransposed_SSE41,
       &callers_SSE41},
      {Isa::kAVX10, isa_name(Isa::kAVX10), FunctionTable_AVX10, FunctionTableTransposed_AVX10,
       &callers_AVX10},
  }};
  return all;
}

}  // namespace u8t
