// Small helpers of the reference models: the bits of a float and back, and the lanes of
// a slot of a constant block (ReadConstants or WriteConstants, at its anchor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace u8t::ref {

inline std::uint32_t bits_of(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
inline float float_of(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Lane `lane` of the slot at `offset` from a constant block's anchor.
template <class T>
T read_slot(const void* block, std::ptrdiff_t offset, int lane = 0) {
  T v;
  std::memcpy(&v, static_cast<const char*>(block) + offset + lane * sizeof(T), sizeof v);
  return v;
}
// The slot's lanes in place.
template <class T>
const T* slot(const void* block, std::ptrdiff_t offset) {
  return reinterpret_cast<const T*>(static_cast<const char*>(block) + offset);
}

}  // namespace u8t::ref
