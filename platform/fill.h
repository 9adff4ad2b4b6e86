// The C library's buffer fills that span reads use: bzero (from <strings.h>) and
// fill_pattern4, which the C library of this platform lacks and which is supplied here.
#pragma once

#include <strings.h>

#include <cstddef>

extern "C" {
// Fills the `length` bytes at `destination` with the four bytes at `pattern` repeated
// (byte i gets pattern[i % 4]); a length that is not a multiple of four ends with the
// first length % 4 bytes of the pattern. No alignment is needed.
[[gnu::visibility("hidden")]] void fill_pattern4(void* destination, const void* pattern,
                                                 std::size_t length);
}
