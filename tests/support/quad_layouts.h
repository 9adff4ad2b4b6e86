// The two result layouts of the four-wide reads, as the four-wide tests name them.
#pragma once

namespace u8t {

enum class Layout { kInterleaved, kTransposed };
inline constexpr Layout kLayouts[] = {Layout::kInterleaved, Layout::kTransposed};
inline const char* name_of(Layout l) {
  return l == Layout::kTransposed ? "transposed" : "interleaved";
}

}  // namespace u8t
