// Shared pieces of the benchmarks: the variants with their loops, and a registry of
// functions that register benchmarks once the command line has been read.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "loops.h"
#include "support/variants.h"

namespace u8b {

struct Registry {
  std::vector<std::function<void()>> adders;
};
Registry& registry();

// The one of three per-variant objects that belongs to `v`'s variant.
template <class T>
const T& of_variant(const u8t::Variant& v, const T& sse3, const T& sse41, const T& avx10) {
  switch (v.isa) {
    case u8t::Isa::kSSE3:
      return sse3;
    case u8t::Isa::kSSE41:
      return sse41;
    case u8t::Isa::kAVX10:
      return avx10;
  }
  return sse3;
}

inline const Loops& loops_of(const u8t::Variant& v) {
  return of_variant(v, loops_SSE3, loops_SSE41, loops_AVX10);
}

// Registers `family/model` and `family/<ISA>` for each supported variant; each body
// processes `items` items per iteration. Called from an AddBenchmarks function.
template <class Model, class Entry>
void add_family(const std::string& family, std::size_t items, Model model, Entry entry) {
  {
    benchmark::RegisterBenchmark((family + "/model").c_str(), [=](benchmark::State& state) {
      for (auto _ : state) model();
      state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
    });
    for (const u8t::Variant& v : u8t::variants()) {
      if (!v.supported()) continue;
      const u8t::Variant* variant = &v;
      benchmark::RegisterBenchmark((family + "/" + v.name).c_str(),
                                   [=](benchmark::State& state) {
                                     for (auto _ : state) entry(*variant);
                                     state.SetItemsProcessed(
                                         static_cast<std::int64_t>(state.iterations() * items));
                                   });
    }
  }
}

// Queues a function that registers benchmarks; main runs them after reading the
// command line.
struct AddBenchmarks {
  explicit AddBenchmarks(const std::function<void()>& add) { registry().adders.push_back(add); }
};

}  // namespace u8b
