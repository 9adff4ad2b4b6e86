// The core clock, measured in the benchmark's own run: a chain of dependent integer
// adds retires one add per cycle on every x86 core, so adds per nanosecond is the
// clock in GHz.
#pragma once

namespace u8b {

struct ClockReading {
  double min_ghz, median_ghz, max_ghz;  // over the repetitions of one reading
};
ClockReading measure_clock();
// A short reading (a few milliseconds), taken around each benchmark's own run.
double measure_clock_quick();

}  // namespace u8b
