// Single-pixel entries per variant against the scalar reference model, in one run. The
// figure is the ratio: how many times faster than the model each variant is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_registry.h"

namespace u8b {

Registry& registry() {
  static Registry r;
  return r;
}

namespace {

// Collects the time per item of every run and prints each family's ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const std::string name = run.benchmark_name();
      const std::size_t slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      const auto items = run.counters.find("items_per_second");
      if (items == run.counters.end() || items->second.value <= 0) continue;
      rates_[name.substr(0, slash)][name.substr(slash + 1)] = items->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nspeed relative to the scalar reference model, or to the family's baseline (items "
        "per second):\n");
    for (const auto& [family, by_variant] : rates_) {
      auto model = by_variant.find("model");
      if (model == by_variant.end()) model = by_variant.find("baseline");
      if (model == by_variant.end()) continue;
      std::printf("  %-44s", family.c_str());
      for (const auto& [variant, rate] : by_variant)
        if (variant != "model" && variant != "baseline") std::printf("  %s %6.2fx", variant.c_str(), rate / model->second);
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> rates_;
};

}  // namespace
}  // namespace u8b

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const auto& add : u8b::registry().adders) add();
  u8b::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
