#include "clock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace u8b {

ClockReading measure_clock() {
  constexpr int kBlocks = 100000, kAddsPerBlock = 200, kRepetitions = 9;
  std::vector<double> ghz;
  for (int r = 0; r < kRepetitions; ++r) {
    std::uint64_t x = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) asm volatile(".rept 200\n\taddq $1, %0\n\t.endr" : "+r"(x));
    const auto stop = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
    ghz.push_back(static_cast<double>(kBlocks) * kAddsPerBlock / ns);
  }
  std::sort(ghz.begin(), ghz.end());
  return {ghz.front(), ghz[ghz.size() / 2], ghz.back()};
}

}  // namespace u8b
