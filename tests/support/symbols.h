// Names of the library's functions by address, read from the loaded library's own
// symbol table (entries are local symbols, so the dynamic linker does not know them).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace u8t {

class LibrarySymbols {
 public:
  // The symbols of the shared object that holds the tables.
  static const LibrarySymbols& get();

  // Every function name defined at `address` (aliases give several); empty if none.
  std::vector<std::string> names_at(const void* address) const;
  // Does any function at `address` carry exactly `name`?
  bool has_name(const void* address, const std::string& name) const;
  // One readable name for messages.
  std::string describe(const void* address) const;
  // The address of the function named exactly `name`, or nullptr.
  const void* address_of(const std::string& name) const;

 private:
  std::multimap<std::uintptr_t, std::string> by_address_;
};

}  // namespace u8t
