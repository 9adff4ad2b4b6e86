// Runs every benchmark and prints, after Google Benchmark's own lines:
// - cycles per item (a pixel, or a call where a family says so) of every benchmark:
//   ns per item times the core clock measured in the same run (around the figure's own
//   timing where it reports the counter GHz, else before and after all benchmarks; see
//   clock.h), the minimum and median over the repetitions
//   (--benchmark_repetitions) and the spread, max / min - 1;
// - the speed of each variant relative to the scalar reference model (or the family's
//   baseline), for the families that have one (their best repetition).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "clock.h"

namespace u8b {

Registry& registry() {
  static Registry r;
  return r;
}

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const auto items = run.counters.find("items_per_second");
      if (items == run.counters.end() || items->second.value <= 0) continue;
      const std::string name = run.benchmark_name();
      // ns per item of one thread: the rate is summed over the threads.
      const double ns = 1e9 * static_cast<double>(run.threads) / items->second.value;
      if (ns_.find(name) == ns_.end()) order_.push_back(name);
      ns_[name].push_back(ns);
      const auto ghz = run.counters.find("GHz");
      if (ghz != run.counters.end()) cycles_[name].push_back(ns * ghz->second.value);
      const std::size_t slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      double& rate = rates_[name.substr(0, slash)][name.substr(slash + 1)];
      rate = std::max(rate, items->second.value);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const ClockReading after = measure_clock();
    const double ghz = 0.5 * (before_.median_ghz + after.median_ghz);
    std::printf("\nclock: %.3f GHz before (%.3f-%.3f), %.3f GHz after (%.3f-%.3f)\n",
                before_.median_ghz, before_.min_ghz, before_.max_ghz, after.median_ghz,
                after.min_ghz, after.max_ghz);
    std::printf("cycles per item (per thread) at %.3f GHz: min, median, spread over %s\n", ghz,
                "repetitions");
    for (const std::string& name : order_) {
      // The figure's own clock where it has one, else the run's.
      std::vector<double> cycles = cycles_[name];
      if (cycles.empty())
        for (double ns : ns_[name]) cycles.push_back(ns * ghz);
      std::sort(cycles.begin(), cycles.end());
      std::printf("  %-64s %8.2f %8.2f %6.1f%%\n", name.c_str(), cycles.front(),
                  cycles[cycles.size() / 2], 100.0 * (cycles.back() / cycles.front() - 1.0));
    }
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
  ClockReading before_ = measure_clock();
  std::vector<std::string> order_;
  std::map<std::string, std::vector<double>> ns_, cycles_;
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
