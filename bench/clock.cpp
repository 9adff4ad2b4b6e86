/*
 * Times blocks of 200 chained adds with the steady clock and turns adds per nanosecond into GHz;
 * the two public readings differ only in how many blocks and repetitions they ask for.
 */
#include "clock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace u8b {

namespace {

ClockReading read_clock(int kBlocks, int kRepetitions) {
  constexpr int kAddsPerBlock = 200;
  std::vector<double> ghz;
  for (int r = 0; r < kRepetitions; ++r) {
    std::uint64_t x = 0;
    const auto start = std::chrono::steady_clock::now();
    // Every add needs the previous value of x, so no two can overlap, and volatile keeps them
    // although x is never read.
    for (int i = 0; i < kBlocks; ++i) asm volatile(".rept 200\n\taddq $1, %0\n\t.endr" : "+r"(x));
    const auto stop = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
    ghz.push_back(static_cast<double>(kBlocks) * kAddsPerBlock / ns);
  }
  std::sort(ghz.begin(), ghz.end());
  return {ghz.front(), ghz[ghz.size() / 2], ghz.back()};
}

}  // namespace

ClockReading measure_clock() { return read_clock(100000, 9); }
double measure_clock_quick() { return read_clock(5000, 5).median_ghz; }

}  // namespace u8b
