/*
 * Replicates a four-byte pattern into 16-byte blocks, then finishes the tail bytewise.
 */
#include "platform/fill.h"

#include <cstdint>
#include <cstring>

extern "C" void fill_pattern4(void* destination, const void* pattern, std::size_t length) {
  unsigned char* out = static_cast<unsigned char*>(destination);
  unsigned char bytes[16];
  for (int i = 0; i < 16; i += 4) std::memcpy(bytes + i, pattern, 4);
  std::size_t i = 0;
  for (; length - i >= sizeof bytes; i += sizeof bytes) std::memcpy(out + i, bytes, sizeof bytes);
  // i enters as a multiple of 16, so the pattern stays in phase.
  for (; i < length; ++i) out[i] = bytes[i % 4];
}
