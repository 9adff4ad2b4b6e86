/*
 * Maps code addresses in the loaded library to function names. On first use, get() finds the
 * library's file and load base with dladdr, reads the whole file into memory and has read_symbols
 * collect the defined functions of its symbol tables. The lookups then work on that multimap,
 * which does not change afterwards. Anything that prevents building the map aborts the process
 * with a message, so callers never see an empty one.
 */
#include "symbols.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unorm8_1rgb.h>

namespace u8t {
namespace {

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "library symbols: %s\n", what.c_str());
  std::abort();
}

// One body serves both ELF classes: the header, section and symbol structs come in as parameters,
// with the function that extracts a symbol's type from st_info.
template <class Ehdr, class Shdr, class Sym, unsigned char (*Type)(unsigned char)>
void read_symbols(const std::string& file, std::uintptr_t base,
                  std::multimap<std::uintptr_t, std::string>& out) {
  if (file.size() < sizeof(Ehdr)) die("short ELF file");
  Ehdr eh;
  std::memcpy(&eh, file.data(), sizeof eh);
  // Headers are copied out with memcpy because an offset in the file's bytes need not be aligned
  // for the struct.
  auto section = [&](std::size_t i) {
    Shdr sh;
    const std::size_t at = eh.e_shoff + i * eh.e_shentsize;
    if (at + sizeof sh > file.size()) die("section header out of range");
    std::memcpy(&sh, file.data() + at, sizeof sh);
    return sh;
  };
  for (std::size_t i = 0; i < eh.e_shnum; ++i) {
    const Shdr symtab = section(i);
    if (symtab.sh_type != SHT_SYMTAB) continue;
    // For a symbol table, sh_link is the index of the string table that holds its names.
    const Shdr strtab = section(symtab.sh_link);
    const std::size_t count = symtab.sh_size / sizeof(Sym);
    for (std::size_t k = 0; k < count; ++k) {
      Sym sym;
      std::memcpy(&sym, file.data() + symtab.sh_offset + k * sizeof sym, sizeof sym);
      // Undefined symbols are imports with no code in this library, so they have no address to
      // record.
      if (Type(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF) continue;
      if (sym.st_name >= strtab.sh_size) die("bad symbol name");
      // st_value is relative to the load base in a shared object: base 0x10000 and value 0x240
      // give the key 0x10240, comparable with a live function pointer. The name ends at its NUL in
      // the string table.
      out.emplace(base + static_cast<std::uintptr_t>(sym.st_value),
                  std::string(file.data() + strtab.sh_offset + sym.st_name));
    }
  }
}

// The ELF macros cannot be template arguments, so these functions wrap them.
unsigned char type64(unsigned char info) { return ELF64_ST_TYPE(info); }
unsigned char type32(unsigned char info) { return ELF32_ST_TYPE(info); }

}  // namespace

const LibrarySymbols& LibrarySymbols::get() {
  // A function-local static is initialised once, even with concurrent first calls, so the file is
  // parsed a single time and the reference stays valid for later callers.
  static const LibrarySymbols symbols = [] {
    LibrarySymbols s;
    Dl_info info{};
    // A slot's code address, not the table's: a table referenced from an executable
    // may be a copy in the executable's own data.
    if (!dladdr(reinterpret_cast<const void*>(unorm8_1rgb::FunctionTable_SSE3[0]), &info) ||
        !info.dli_fname)
      die("dladdr found no library for the tables");
    std::ifstream in(info.dli_fname, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
      die(std::string("not an ELF file: ") + info.dli_fname);
    const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    if (file[EI_CLASS] == ELFCLASS64)
      read_symbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym, type64>(file, base, s.by_address_);
    else
      read_symbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym, type32>(file, base, s.by_address_);
    if (s.by_address_.empty()) die("the library has no symbol table (stripped?)");
    return s;
  }();
  return symbols;
}

std::vector<std::string> LibrarySymbols::names_at(const void* address) const {
  std::vector<std::string> names;
  const auto range = by_address_.equal_range(reinterpret_cast<std::uintptr_t>(address));
  for (auto it = range.first; it != range.second; ++it) names.push_back(it->second);
  return names;
}

bool LibrarySymbols::has_name(const void* address, const std::string& name) const {
  for (const std::string& n : names_at(address))
    if (n == name) return true;
  return false;
}

// The map is keyed by address, so this scans all of it; if several functions share the name, the
// lowest address is returned.
const void* LibrarySymbols::address_of(const std::string& name) const {
  for (const auto& [address, n] : by_address_)
    if (n == name) return reinterpret_cast<const void*>(address);
  return nullptr;
}

// Aliases are joined as "a = b"; an address without a symbol gives a placeholder instead of an
// empty string.
std::string LibrarySymbols::describe(const void* address) const {
  const std::vector<std::string> names = names_at(address);
  if (names.empty()) {
    std::ostringstream s;
    s << "<no symbol at " << address << ">";
    return s.str();
  }
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : " = ") + n;
  return joined;
}

}  // namespace u8t
