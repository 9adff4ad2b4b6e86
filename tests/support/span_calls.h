// Calls of the span reads through their table slots, into output buffers that show
// what a call wrote: every float prefilled with a NaN pattern, and canary floats after
// the last group of each array that a call must leave alone. Large buffers are mapped
// lazily, so that a long span costs only the pages it touches; short ones come from the
// heap, 64-byte aligned.
#pragma once

#include <unorm8_1rgb.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/callers.h"
#include "support/quad_layouts.h"
#include "support/reference_span.h"
#include "support/variants.h"

namespace u8t {

// The span slot of sampler s in layout l.
unorm8_1rgb::EntryPtr span_entry(const Variant& v, Layout l, unorm8_1rgb::SamplerBits s);

inline constexpr std::uint32_t kUnwritten = 0x7fc0dead;  // a NaN no entry computes
inline constexpr std::uint32_t kCanary = 0x5ca1ab1e;
inline constexpr std::size_t kCanaryFloats = 16;

// The output arrays of one call of `groups` groups: the colours array, or the four
// planes, each followed by kCanaryFloats canaries. Groups [prefill_from, prefill_to)
// start as kUnwritten (all of them unless asked otherwise), the others as zeros.
class SpanOutput {
 public:
  SpanOutput(Layout layout, std::size_t groups, std::size_t prefill_from = 0,
             std::size_t prefill_to = SIZE_MAX);
  ~SpanOutput();
  SpanOutput(const SpanOutput&) = delete;
  SpanOutput& operator=(const SpanOutput&) = delete;

  float* colours() const { return array(0); }
  float* plane(int c) const { return array(c); }
  // Group g as 16 floats in the layout's order.
  Lanes16 group(std::size_t g) const;
  // Whether every canary is intact.
  bool canaries_intact() const;
  std::size_t groups() const { return groups_; }

 private:
  static constexpr std::size_t kSmallAlignment = 64;
  // Arrays of a megabyte or more are mapped, so that only the pages written cost.
  bool mapped() const { return bytes_ >= (std::size_t{1} << 20); }
  float* array(int a) const;
  void prefill(std::size_t first, std::size_t last);

  Layout layout_;
  std::size_t groups_;
  std::size_t array_floats_;  // one array including its canaries
  std::size_t bytes_;
  void* mapping_;
};

// Calls the span entry of `call.sampler` in layout l of variant v into `out` and returns
// what it returned.
std::int32_t call_span(const Variant& v, Layout l, const unorm8_1rgb::ImageDescriptor& d,
                       const ref::SpanCall& call, SpanOutput& out);

// The call in failure messages.
std::string show_span(const ref::SpanCall& call, Layout l);

}  // namespace u8t
