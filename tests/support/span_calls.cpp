/*
 * Gives a span call an output buffer with canaries, runs the entry for the chosen variant and
 * layout, and reads the result back group by group. A group is 16 floats, either contiguous in one
 * array or split four and four over four arrays. Construction fills the requested groups with a
 * marker and puts canaries behind each array; after the call, the canary check shows whether the
 * floats just past an array's end were changed.
 */
#include "support/span_calls.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace u8t {

// The sampler bits are added to the slot of the layout's first entry, so the entries must lie in
// sampler order.
unorm8_1rgb::EntryPtr span_entry(const Variant& v, Layout l, unorm8_1rgb::SamplerBits s) {
  return l == Layout::kTransposed ? v.transposed[unorm8_1rgb::slots::kReadArray2D_T + s]
                                  : v.table[unorm8_1rgb::slots::kReadArray2D + s];
}

SpanOutput::SpanOutput(Layout layout, std::size_t groups, std::size_t prefill_from,
                       std::size_t prefill_to)
    : layout_(layout),
      groups_(groups),
      array_floats_((layout == Layout::kTransposed ? 4 : 16) * groups + kCanaryFloats) {
  // The arrays lie back to back: 3 transposed groups take four arrays of 12 floats plus canaries
  // each.
  bytes_ = (layout == Layout::kTransposed ? 4 : 1) * array_floats_ * sizeof(float);
  if (!mapped()) {
    // A short span's arrays from the heap: a mapping per call would cost more than the call.
    mapping_ = std::aligned_alloc(kSmallAlignment, (bytes_ + kSmallAlignment - 1) / kSmallAlignment * kSmallAlignment);
    if (mapping_ == nullptr) {
      std::fprintf(stderr, "SpanOutput: allocation of %zu bytes failed\n", bytes_);
      std::abort();
    }
  } else {
    // Swap is not reserved up front, so a very large span costs memory only where it is touched.
    mapping_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping_ == MAP_FAILED) {
      std::fprintf(stderr, "SpanOutput: mmap of %zu bytes failed\n", bytes_);
      std::abort();
    }
    if (bytes_ >= (std::size_t{1} << 24)) madvise(mapping_, bytes_, MADV_HUGEPAGE);  // fewer faults
  }
  prefill(prefill_from, std::min(prefill_to, groups));
}

// The release has to match the allocation, so mapped() must answer here as it did in the
// constructor.
SpanOutput::~SpanOutput() {
  if (mapped())
    munmap(mapping_, bytes_);
  else
    std::free(mapping_);
}

float* SpanOutput::array(int a) const {
  return static_cast<float*>(mapping_) + static_cast<std::size_t>(a) * array_floats_;
}

void SpanOutput::prefill(std::size_t first, std::size_t last) {
  const int arrays = layout_ == Layout::kTransposed ? 4 : 1;
  const std::size_t per_group = layout_ == Layout::kTransposed ? 4 : 16;
  for (int a = 0; a < arrays; ++a) {
    std::uint32_t* p = reinterpret_cast<std::uint32_t*>(array(a));
    for (std::size_t i = first * per_group; i < last * per_group; ++i) p[i] = kUnwritten;
    // In the transposed layout these canaries also separate one array from the next.
    for (std::size_t i = 0; i < kCanaryFloats; ++i) p[groups_ * per_group + i] = kCanary;
  }
}

// Group 2 is floats 32 to 47 of the single array, or floats 8 to 11 of each of the four, with
// array c filling lanes 4c to 4c + 3. Copying bytes keeps NaN patterns intact.
Lanes16 SpanOutput::group(std::size_t g) const {
  Lanes16 q;
  if (layout_ == Layout::kTransposed) {
    for (int c = 0; c < 4; ++c) std::memcpy(&q.bits[4 * c], array(c) + 4 * g, 16);
  } else {
    std::memcpy(q.bits, array(0) + 16 * g, 64);
  }
  return q;
}

bool SpanOutput::canaries_intact() const {
  const int arrays = layout_ == Layout::kTransposed ? 4 : 1;
  const std::size_t per_group = layout_ == Layout::kTransposed ? 4 : 16;
  for (int a = 0; a < arrays; ++a) {
    const std::uint32_t* p = reinterpret_cast<const std::uint32_t*>(array(a));
    for (std::size_t i = 0; i < kCanaryFloats; ++i)
      if (p[groups_ * per_group + i] != kCanary) return false;
  }
  return true;
}

std::int32_t call_span(const Variant& v, Layout l, const unorm8_1rgb::ImageDescriptor& d,
                       const ref::SpanCall& call, SpanOutput& out) {
  const unorm8_1rgb::EntryPtr e = span_entry(v, l, call.sampler);
  if (l == Layout::kTransposed)
    return v.call->read_array_t(e, &d, call.start_index, call.count, call.origin, call.step,
                                out.plane(0), out.plane(1), out.plane(2), out.plane(3));
  return v.call->read_array(e, &d, call.start_index, call.count, call.origin, call.step,
                            out.colours());
}

std::string show_span(const ref::SpanCall& c, Layout l) {
  char buf[300];
  std::snprintf(buf, sizeof buf,
                "sampler 0x%02x %s start %d count %zu origin (%.9g, %.9g) step (%.9g, %.9g)",
                unsigned(c.sampler), name_of(l), c.start_index, c.count, double(c.origin[0]),
                double(c.origin[1]), double(c.step[0]), double(c.step[1]));
  return buf;
}

}  // namespace u8t
