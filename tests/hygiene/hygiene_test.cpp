// Instruction hygiene. Every variant's objects are disassembled and each instruction is
// held to what that variant may assume of the processor. In the linked library, every
// function whose name ends in a variant suffix is held to that variant's rules, and its
// direct branches may leave it only for functions of the same variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using std::string;
using std::string_view;

enum class Variant { kSSE3, kSSE41, kAVX10 };

struct VariantInfo {
  Variant variant;
  const char* name;
  const char* object_list;  // the variant's object files, one a line
};
constexpr VariantInfo kVariants[] = {
    {Variant::kSSE3, "SSE3", UNORM8_HYGIENE_OBJECTS_SSE3},
    {Variant::kSSE41, "SSE41", UNORM8_HYGIENE_OBJECTS_SSE41},
    {Variant::kAVX10, "AVX10", UNORM8_HYGIENE_OBJECTS_AVX10},
};
constexpr string_view kSuffixStem = "_unorm8_1rgb_";

// ---------------------------------------------------------------------------------------
// Classification

bool contains(string_view s, string_view part) { return s.find(part) != string_view::npos; }

bool has_prefix(string_view m, std::initializer_list<string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [m](string_view p) { return m.starts_with(p); });
}

// `m` is one of `names`, possibly with an AT&T operand-size letter (crc32b, popcntl).
bool is_one_of(string_view m, std::initializer_list<string_view> names) {
  return std::any_of(names.begin(), names.end(), [m](string_view n) {
    return m == n || (m.size() == n.size() + 1 && m.starts_with(n) &&
                      string_view("bwlq").find(m.back()) != string_view::npos);
  });
}

// Some operand is register `stem`N with lo <= N <= hi (%mm0-7, %k0-7, %xmm16-31, ...).
bool has_register(string_view ops, string_view stem, int lo, int hi) {
  for (size_t at = ops.find(stem); at != string_view::npos; at = ops.find(stem, at + 1)) {
    size_t i = at + stem.size();
    int n = 0;
    for (; i < ops.size() && std::isdigit(static_cast<unsigned char>(ops[i])); ++i)
      n = n * 10 + (ops[i] - '0');
    if (i > at + stem.size() && n >= lo && n <= hi) return true;
  }
  return false;
}

// The last AT&T operand (the destination); commas inside an address do not split.
string_view last_operand(string_view ops) {
  int depth = 0;
  for (size_t i = ops.size(); i-- > 0;) {
    if (ops[i] == ')')
      ++depth;
    else if (ops[i] == '(')
      --depth;
    else if (ops[i] == ',' && depth == 0)
      return ops.substr(i + 1);
  }
  return ops;
}

// Instructions that exist only from AVX-512 (or a later extension) on, whatever registers
// they name; mask-register instructions all start with 'k'.
bool beyond_avx(string_view m) {
  if (m.starts_with("vpmov") && !has_prefix(m, {"vpmovzx", "vpmovsx", "vpmovmskb"}))
    return true;  // vpmovdb, vpmovm2d, vpmovd2m, ...
  if (m.starts_with("vcvt") && (contains(m, "2u") || m.starts_with("vcvtu") || contains(m, "qq")))
    return true;  // unsigned and 64-bit-lane conversions
  if (contains(m, "32x") || contains(m, "64x")) return true;  // vinsertf32x4, vshufi64x2
  return has_prefix(m, {"k",         "vpternlog",    "vpermi2",      "vpermt2",
                        "valign",    "vblendm",      "vcompress",    "vpcompress",
                        "vexpand",   "vpexpand",     "vfixupimm",    "vfpclass",
                        "vgetexp",   "vgetmant",     "vrange",       "vreduce",
                        "vrndscale", "vscalef",      "vrcp14",       "vrsqrt14",
                        "vrcp28",    "vrsqrt28",     "vexp2",        "vpconflict",
                        "vplzcnt",   "vpopcnt",      "vpmadd52",     "vpshld",
                        "vpshrd",    "vpmultishift", "vpshufbitqmb", "vdbpsadbw",
                        "vptestm",   "vptestnm",     "vmovdqa32",    "vmovdqa64",
                        "vmovdqu8",  "vmovdqu16",    "vmovdqu32",    "vmovdqu64",
                        "vpdp",      "vdpbf16",      "vcvtne",       "vp2intersect"}) ||
         is_one_of(m, {"vpabsq",  "vpmaxsq", "vpmaxuq", "vpminsq", "vpminuq", "vpmullq", "vpsraq",
                       "vpsravq", "vpsravw", "vpsllvw", "vpsrlvw", "vpandd",  "vpandq",  "vpandnd",
                       "vpandnq", "vpord",   "vporq",   "vpxord",  "vpxorq",  "vpermb",  "vpermw",
                       "vpcmpb",  "vpcmpub", "vpcmpw",  "vpcmpuw", "vpcmpd",  "vpcmpud", "vpcmpq",
                       "vpcmpuq", "vprold",  "vprolq",  "vprord",  "vprorq",  "vprolvd", "vprolvq",
                       "vprorvd", "vprorvq"});
}

bool is_avx2(string_view m, string_view ops) {
  const bool ymm = contains(ops, "%ymm");
  if (ymm && m.starts_with("vp") &&
      !is_one_of(m, {"vptest", "vpermilps", "vpermilpd", "vperm2f128"}))
    return true;  // 256-bit integer operations
  if (ymm && is_one_of(m, {"vmovntdqa", "vmpsadbw"})) return true;
  if (is_one_of(m, {"vbroadcastss", "vbroadcastsd"}) && ops.starts_with("%xmm"))
    return true;  // AVX broadcasts only from memory
  return has_prefix(m, {"vpbroadcast", "vgather", "vpgather", "vpmaskmov", "vpsllv", "vpsrlv",
                        "vpsrav"}) ||
         is_one_of(m, {"vbroadcasti128", "vinserti128", "vextracti128", "vperm2i128", "vpermd",
                       "vpermq", "vpermps", "vpermpd", "vpblendd"});
}

// Why `variant` may not use this instruction, or "" when it may. `mnemonic` and
// `operands` are as objdump prints them in AT&T syntax, legacy prefixes dropped; a
// {vex}/{evex} pseudo-prefix stays in front of the mnemonic.
string forbidden(Variant variant, string_view mnemonic, string_view operands) {
  string_view m = mnemonic;
  const string_view ops = operands;
  const bool pseudo_vex = m.starts_with('{');
  const bool pseudo_evex = m.starts_with("{evex}");
  if (pseudo_vex) m = m.substr(std::min(m.size(), m.find(' ') + 1));
  // The legacy-SSE name of a VEX form (vpcmpgtq -> pcmpgtq).
  const string_view base = m.starts_with('v') ? m.substr(1) : m;

  // No variant: undecodable bytes, MMX or x87 state, extensions beyond SSE4.1/AVX.
  if (m == "(bad)" || m.starts_with('.')) return "undecodable bytes";
  if (has_register(ops, "%mm", 0, 7) || m == "emms" || m == "femms") return "MMX";
  if (m.starts_with('f') && !has_prefix(m, {"fxsave", "fxrstor"})) return "x87";
  if (is_one_of(m, {"popcnt", "lzcnt", "tzcnt"})) return "POPCNT/LZCNT/TZCNT";
  if (is_one_of(m, {"andn", "bextr", "blsi", "blsmsk", "blsr", "bzhi", "mulx", "pdep", "pext",
                    "rorx", "sarx", "shlx", "shrx"}))
    return "BMI1/BMI2";
  if (is_one_of(base, {"pcmpgtq", "pcmpestri", "pcmpestrm", "pcmpistri", "pcmpistrm", "crc32"}))
    return "SSE4.2";
  if (has_prefix(base, {"aes", "pclmul", "sha1", "sha256", "gf2p8"}) ||
      is_one_of(m, {"adcx", "adox", "movbe", "rdrand", "rdseed", "extrq", "insertq", "movntss",
                    "movntsd", "cmpxchg16b"}))
    return "extension no variant enables";
  if (pseudo_evex || contains(ops, "{") || contains(ops, "%zmm") || has_register(ops, "%k", 0, 7) ||
      has_register(ops, "%xmm", 16, 31) || has_register(ops, "%ymm", 16, 31))
    return "EVEX encoding (AVX-512)";
  if (beyond_avx(m)) return "AVX-512 or later";

  if (variant != Variant::kAVX10) {
    if (pseudo_vex || m.starts_with('v')) return "VEX encoding (AVX)";
    if (variant == Variant::kSSE41) return {};
    if (is_one_of(
            m, {"pshufb", "palignr", "phaddw", "phaddd", "phaddsw", "phsubw", "phsubd", "phsubsw",
                "pabsb", "pabsw", "pabsd", "pmaddubsw", "pmulhrsw", "psignb", "psignw", "psignd"}))
      return "SSSE3";
    if (has_prefix(m, {"pmovzx", "pmovsx"}) ||
        is_one_of(m, {"roundps",  "roundpd",   "roundss", "roundsd",    "pminsb",   "pminsd",
                      "pminuw",   "pminud",    "pmaxsb",  "pmaxsd",     "pmaxuw",   "pmaxud",
                      "pinsrb",   "pinsrd",    "pinsrq",  "pextrb",     "pextrd",   "pextrq",
                      "blendps",  "blendpd",   "pblendw", "pblendvb",   "blendvps", "blendvpd",
                      "ptest",    "pmulld",    "pmuldq",  "packusdw",   "dpps",     "dppd",
                      "insertps", "extractps", "pcmpeqq", "phminposuw", "mpsadbw",  "movntdqa"}) ||
        (m == "pextrw" && !last_operand(ops).starts_with('%')))  // to memory
      return "SSE4.1";
    return {};
  }
  if (has_prefix(m, {"vfmadd", "vfmsub", "vfnmadd", "vfnmsub"})) return "FMA";
  if (m.starts_with("vcvt") && contains(m, "ph")) return "F16C";
  if (is_avx2(m, ops)) return "AVX2";
  return {};
}

// ---------------------------------------------------------------------------------------
// objdump

struct Insn {
  uint64_t address = 0;
  string mnemonic, operands;
  string text;      // the instruction as printed, for reports
  string function;  // the nearest label above it
};

bool is_legacy_prefix(string_view t) {
  return t.starts_with("rex") ||
         is_one_of(t, {"lock",   "rep",    "repz",    "repe", "repnz",    "repne",   "cs",
                       "ds",     "es",     "fs",      "gs",   "ss",       "data16",  "data32",
                       "addr16", "addr32", "notrack", "bnd",  "xacquire", "xrelease"});
}

std::optional<uint64_t> parse_hex(string_view s) {
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || end == s.data()) return std::nullopt;
  return v;
}

// One listing line "<hex>:\t<instruction>"; nullopt for labels, headers and blanks.
std::optional<Insn> parse_insn_line(string_view line) {
  const size_t colon = line.find(":\t");
  if (colon == string_view::npos) return std::nullopt;
  string_view head = line.substr(0, colon);
  head.remove_prefix(std::min(head.size(), head.find_first_not_of(' ')));
  const auto address = parse_hex(head);
  if (!address || head.find_first_not_of("0123456789abcdef") != string_view::npos)
    return std::nullopt;
  Insn insn;
  insn.address = *address;
  string_view text = line.substr(colon + 2);
  text = text.substr(0, text.find('#'));  // "# <address of a rip-relative operand>"
  insn.text = string(text.substr(0, text.find_last_not_of(' ') + 1));
  // Without the "<symbol+offset>" that follows a branch target.
  std::istringstream tokens{insn.text.substr(0, insn.text.find(" <"))};
  string token;
  while (tokens >> token && is_legacy_prefix(token)) {
  }
  if (token.starts_with('{')) {  // {vex}/{evex} belongs to the mnemonic
    string next;
    tokens >> next;
    token += ' ' + next;
  }
  insn.mnemonic = token;
  std::getline(tokens >> std::ws, insn.operands);
  return insn;
}

// The target of a direct call or jump; nullopt for indirect ones and other instructions.
std::optional<uint64_t> direct_target(const Insn& insn) {
  if (!insn.mnemonic.starts_with("call") && !insn.mnemonic.starts_with('j')) return std::nullopt;
  return parse_hex(insn.operands);
}

string shell_quote(const string& s) {
  string q = "'";
  for (char c : s) q += c == '\'' ? string("'\\''") : string(1, c);
  return q + "'";
}

// Runs `command` with stderr merged; false (with the output in `out`) unless it exits 0.
bool run(const string& command, string& out) {
  out.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  char buf[1 << 16];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const string kObjdump = UNORM8_HYGIENE_OBJDUMP;

// Empty when GNU objdump can be run; otherwise what is wrong.
string objdump_problem() {
  if (kObjdump.empty() || kObjdump.ends_with("NOTFOUND"))
    return "objdump (GNU binutils) was not found when the build was configured; install "
           "binutils and configure again";
  string out;
  if (!run(shell_quote(kObjdump) + " --version", out) || !out.starts_with("GNU objdump"))
    return "'" + kObjdump + " --version' does not identify GNU objdump (binutils):\n" + out;
  return {};
}

// The instructions of `file` in listing order; fails the test when objdump does.
std::vector<Insn> disassemble(const string& file) {
  string out;
  if (!run(shell_quote(kObjdump) + " -d -M att --no-show-raw-insn " + shell_quote(file), out)) {
    ADD_FAILURE() << "objdump -d failed on " << file << ":\n" << out;
    return {};
  }
  std::vector<Insn> insns;
  std::istringstream lines{out};
  string function;
  for (string line; std::getline(lines, line);) {
    if (line.ends_with(">:") && line.find(" <") != string::npos) {  // "<hex> <name>:"
      function = line.substr(line.find(" <") + 2, line.size() - line.find(" <") - 4);
    } else if (auto insn = parse_insn_line(line)) {
      insn->function = function;
      insns.push_back(std::move(*insn));
    }
  }
  return insns;
}

struct Symbol {
  uint64_t address = 0, size = 0;
  string name;
};

// The function symbols of `file` (objdump -t).
std::vector<Symbol> function_symbols(const string& file) {
  string out;
  if (!run(shell_quote(kObjdump) + " -t " + shell_quote(file), out)) {
    ADD_FAILURE() << "objdump -t failed on " << file << ":\n" << out;
    return {};
  }
  // "<address> <7 flag characters> <section>\t<size> [.hidden ]<name>"
  std::vector<Symbol> symbols;
  std::istringstream lines{out};
  for (string line; std::getline(lines, line);) {
    const size_t space = line.find(' '), tab = line.find('\t');
    if (space == string::npos || tab == string::npos || space + 8 > tab || line[space + 7] != 'F')
      continue;
    std::istringstream fields{line.substr(tab + 1)};
    string size, name;
    for (string field; fields >> field;) (size.empty() ? size : name) = field;
    const auto address = parse_hex(line.substr(0, space));
    const auto bytes = parse_hex(size);
    if (address && bytes && !name.empty()) symbols.push_back({*address, *bytes, name});
  }
  return symbols;
}

std::vector<string> read_lines(const string& path) {
  std::vector<string> lines;
  std::ifstream in{path};
  for (string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The variant of a function: an entry whose name ends in the variant's suffix, or code
// the compiler left out of line inside the variant's namespace unorm8_1rgb::<ISA>
// (mangled _ZN11unorm8_1rgb<len><ISA>..., or _ZZN... for a lambda or local entity).
const VariantInfo* variant_of(string_view name) {
  for (const VariantInfo& v : kVariants) {
    if (name.ends_with(string(kSuffixStem) + v.name)) return &v;
    const string ns = "N11unorm8_1rgb" + std::to_string(std::strlen(v.name)) + v.name;
    if (name.starts_with("_Z" + ns) || name.starts_with("_ZZ" + ns)) return &v;
  }
  return nullptr;
}

// Violations found, one a line, listed in full in the failure message.
struct Findings {
  std::vector<string> lines;
  void add(string_view where, string_view function, const Insn& insn, string_view why) {
    char address[24];
    std::snprintf(address, sizeof address, "%llx", static_cast<unsigned long long>(insn.address));
    lines.push_back(string(where) + ": " + string(function) + " @0x" + address + ": " + insn.text +
                    "   [" + string(why) + "]");
  }
  bool empty() const { return lines.empty(); }
  friend std::ostream& operator<<(std::ostream& os, const Findings& f) {
    os << f.lines.size() << " violation(s):\n";
    for (const string& line : f.lines) os << "  " << line << '\n';
    return os;
  }
};

// ---------------------------------------------------------------------------------------
// The classifier and the listing parser on known lines

TEST(HygieneClassifier, KnownInstructions) {
  enum : unsigned { kSSE3 = 1, kSSE41 = 2, kAVX10 = 4, kAll = 7, kNone = 0 };
  struct Case {
    const char* mnemonic;
    const char* operands;
    unsigned allowed_in;
  };
  const Case cases[] = {
      // Baseline and SSE3.
      {"movdqa", "%xmm1,%xmm0", kAll},
      {"pminsw", "%xmm1,%xmm0", kAll},
      {"pmuludq", "%xmm1,%xmm0", kAll},
      {"haddps", "%xmm1,%xmm0", kAll},
      {"pextrw", "$0x1,%xmm0,%eax", kAll},
      {"movd", "%xmm0,%eax", kAll},
      {"movq", "%xmm0,%rax", kAll},
      {"shl", "$0x2,%rax", kAll},
      {"andnps", "%xmm1,%xmm0", kAll},
      {"ud2", "", kAll},
      // SSSE3 and SSE4.1: not in SSE3.
      {"pshufb", "%xmm1,%xmm0", kSSE41 | kAVX10},
      {"phaddw", "%xmm1,%xmm0", kSSE41 | kAVX10},
      {"pminsd", "%xmm1,%xmm0", kSSE41 | kAVX10},
      {"pmuldq", "%xmm1,%xmm0", kSSE41 | kAVX10},
      {"pextrd", "$0x1,%xmm0,%ecx", kSSE41 | kAVX10},
      {"pextrw", "$0x1,%xmm0,(%rax)", kSSE41 | kAVX10},
      {"pmovzxbd", "%xmm0,%xmm0", kSSE41 | kAVX10},
      {"roundss", "$0x9,%xmm1,%xmm0", kSSE41 | kAVX10},
      // AVX: only AVX10.
      {"vaddps", "%ymm1,%ymm2,%ymm3", kAVX10},
      {"vpaddd", "%xmm1,%xmm2,%xmm3", kAVX10},
      {"vpmovzxbd", "%xmm0,%xmm0", kAVX10},
      {"vptest", "%ymm1,%ymm0", kAVX10},
      {"vpermilps", "$0x39,%ymm0,%ymm0", kAVX10},
      {"vperm2f128", "$0x1,%ymm1,%ymm2,%ymm3", kAVX10},
      {"vinsertf128", "$0x1,%xmm1,%ymm2,%ymm3", kAVX10},
      {"vbroadcastss", "(%rax),%ymm0", kAVX10},
      {"vzeroupper", "", kAVX10},
      // AVX2, FMA, F16C.
      {"vpaddd", "%ymm1,%ymm2,%ymm3", kNone},
      {"vpmovmskb", "%ymm0,%eax", kNone},
      {"vbroadcastss", "%xmm1,%ymm0", kNone},
      {"vpbroadcastd", "(%rax),%xmm0", kNone},
      {"vinserti128", "$0x1,%xmm1,%ymm2,%ymm3", kNone},
      {"vpermd", "%ymm1,%ymm2,%ymm3", kNone},
      {"vpsllvd", "%xmm1,%xmm2,%xmm3", kNone},
      {"vfmadd231ps", "%xmm1,%xmm2,%xmm3", kNone},
      {"vcvtps2ph", "$0x0,%xmm0,%xmm1", kNone},
      // AVX-512 and EVEX.
      {"vaddps", "%zmm1,%zmm2,%zmm3", kNone},
      {"vaddps", "%xmm17,%xmm1,%xmm2", kNone},
      {"vpaddd", "%xmm1,%xmm2,%xmm3{%k1}{z}", kNone},
      {"{evex} vpaddd", "%xmm1,%xmm2,%xmm3", kNone},
      {"vpternlogd", "$0x1,%xmm1,%xmm2,%xmm3", kNone},
      {"vmovdqu32", "(%rax),%xmm0", kNone},
      {"kmovw", "%k1,%eax", kNone},
      // SSE4.2, bit-manipulation, MMX, x87, undecodable: nowhere.
      {"pcmpgtq", "%xmm1,%xmm0", kNone},
      {"vpcmpgtq", "%xmm1,%xmm2,%xmm3", kNone},
      {"crc32b", "(%rax),%ebx", kNone},
      {"popcnt", "%eax,%eax", kNone},
      {"tzcnt", "%eax,%eax", kNone},
      {"andn", "%eax,%ebx,%ecx", kNone},
      {"shlx", "%eax,%ebx,%ecx", kNone},
      {"movq", "%mm0,%rax", kNone},
      {"emms", "", kNone},
      {"fld", "%st(1)", kNone},
      {"fldl", "(%rax)", kNone},
      {"fnstcw", "(%rax)", kNone},
      {".byte", "0xff", kNone},
  };
  const std::pair<Variant, unsigned> variants[] = {
      {Variant::kSSE3, kSSE3}, {Variant::kSSE41, kSSE41}, {Variant::kAVX10, kAVX10}};
  for (const Case& c : cases)
    for (auto [variant, bit] : variants)
      EXPECT_EQ(forbidden(variant, c.mnemonic, c.operands).empty(), (c.allowed_in & bit) != 0)
          << c.mnemonic << ' ' << c.operands << " in " << kVariants[static_cast<int>(variant)].name
          << ": \"" << forbidden(variant, c.mnemonic, c.operands) << '"';
}

TEST(HygieneParser, ListingLines) {
  struct Case {
    const char* line;
    uint64_t address;
    const char* mnemonic;
    const char* operands;
    std::optional<uint64_t> target;
  };
  const Case cases[] = {
      {"   7f010:\tcall   *%rax", 0x7f010, "call", "*%rax", std::nullopt},
      {"  a7:\tje     ae <__read_x_SSE3+0x1e>", 0xa7, "je", "ae", 0xae},
      {"   2b134:\tjmp    2b090 <register_tm_clones>", 0x2b134, "jmp", "2b090", 0x2b090},
      {"   7f026:\tjmp    *0x2dfac(%rip)        # acfd8 <_GLOBAL_OFFSET_TABLE_+0x10>", 0x7f026,
       "jmp", "*0x2dfac(%rip)", std::nullopt},
      {"  41:\tcs nopw 0x0(%rax,%rax,1)", 0x41, "nopw", "0x0(%rax,%rax,1)", std::nullopt},
      {"  77:\tnotrack jmp *%rax", 0x77, "jmp", "*%rax", std::nullopt},
      {"   0:\t{evex} vpaddd %xmm1,%xmm2,%xmm3", 0, "{evex} vpaddd", "%xmm1,%xmm2,%xmm3",
       std::nullopt},
      {"  40:\tret", 0x40, "ret", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto insn = parse_insn_line(c.line);
    ASSERT_TRUE(insn) << c.line;
    EXPECT_EQ(insn->address, c.address) << c.line;
    EXPECT_EQ(insn->mnemonic, c.mnemonic) << c.line;
    EXPECT_EQ(insn->operands, c.operands) << c.line;
    EXPECT_EQ(direct_target(*insn), c.target) << c.line;
  }
  for (const char* other :
       {"0000000000000050 <__read_2d_ii_clamp_none_transposed_unorm8_1rgb_SSE3>:",
        "Disassembly of section .text:", "x.o:     file format elf64-x86-64", "\t...", ""})
    EXPECT_FALSE(parse_insn_line(other)) << other;
}

// ---------------------------------------------------------------------------------------
// The build

TEST(Hygiene, VariantObjectsUseOnlyTheirVariantsInstructions) {
  const string problem = objdump_problem();
  ASSERT_TRUE(problem.empty()) << problem;
  for (const VariantInfo& v : kVariants) {
    SCOPED_TRACE(v.name);
    const std::vector<string> objects = read_lines(v.object_list);
    ASSERT_FALSE(objects.empty()) << "no object files listed in " << v.object_list;
    Findings findings;
    size_t checked = 0;
    for (const string& object : objects) {
      for (const Insn& insn : disassemble(object)) {
        ++checked;
        if (const string why = forbidden(v.variant, insn.mnemonic, insn.operands); !why.empty())
          findings.add(object, insn.function, insn, why);
      }
    }
    EXPECT_GT(checked, 0u) << "no instructions in the " << v.name << " objects";
    EXPECT_TRUE(findings.empty()) << findings;
  }
}

TEST(Hygiene, LibraryEntriesUseOnlyTheirVariantsInstructionsAndCode) {
  const string problem = objdump_problem();
  ASSERT_TRUE(problem.empty()) << problem;
  const string library = UNORM8_HYGIENE_LIBRARY;
  const std::vector<Symbol> symbols = function_symbols(library);
  std::vector<Insn> insns = disassemble(library);
  std::stable_sort(insns.begin(), insns.end(),
                   [](const Insn& a, const Insn& b) { return a.address < b.address; });

  // Whether some function of variant `v` covers `address`.
  const auto in_variant = [&](uint64_t address, const VariantInfo* v) {
    return std::any_of(symbols.begin(), symbols.end(), [&](const Symbol& s) {
      return variant_of(s.name) == v && address >= s.address && address < s.address + s.size;
    });
  };
  const auto at = [&](uint64_t address) {
    string names;
    for (const Symbol& s : symbols)
      if (address >= s.address && address < s.address + s.size) names += " " + s.name;
    return names.empty() ? string(" no function") : names;
  };

  // The C library fills that span reads call: bzero through the PLT and fill_pattern4,
  // the library's own platform layer, built with baseline instructions for every variant.
  const auto is_platform_call = [&](const Insn& insn, uint64_t target) {
    if (!insn.mnemonic.starts_with("call")) return false;
    if (insn.text.find("<bzero@plt>") != string::npos) return true;
    return std::any_of(symbols.begin(), symbols.end(), [&](const Symbol& sym) {
      return sym.name == "fill_pattern4" && target == sym.address;
    });
  };

  Findings findings;
  size_t checked[std::size(kVariants)] = {};
  for (const Symbol& s : symbols) {
    const VariantInfo* v = variant_of(s.name);
    if (!v) {
      if (const size_t stem = s.name.rfind(kSuffixStem);
          stem != string::npos && s.name.find('_', stem + kSuffixStem.size()) == string::npos)
        findings.lines.push_back(s.name + ": suffix of no known variant");
      continue;
    }
    if (s.size == 0) {
      findings.lines.push_back(s.name + ": function symbol without a size, not checked");
      continue;
    }
    const auto first = std::lower_bound(insns.begin(), insns.end(), s.address,
                                        [](const Insn& i, uint64_t a) { return i.address < a; });
    for (auto it = first; it != insns.end() && it->address < s.address + s.size; ++it) {
      ++checked[static_cast<int>(v->variant)];
      if (const string why = forbidden(v->variant, it->mnemonic, it->operands); !why.empty())
        findings.add(library, s.name, *it, why);
      const auto target = direct_target(*it);
      if (target && (*target < s.address || *target >= s.address + s.size) &&
          !in_variant(*target, v) && !is_platform_call(*it, *target))
        findings.add(library, s.name, *it,
                     string("branches out of the ") + v->name + " variant, into" + at(*target));
    }
  }
  for (const VariantInfo& v : kVariants)
    EXPECT_GT(checked[static_cast<int>(v.variant)], 0u)
        << "no " << v.name << " entry code found in " << library;
  EXPECT_TRUE(findings.empty()) << findings;
}

// The AVX10 single-pixel linear reads return with every vector register they wrote,
// but xmm0 (the result), zeroed: a host built for AVX that converts its next
// coordinate into one of them must not wait for the call's long chain. Walked in
// address order, a register written and not zeroed again before a `ret` is a fault
// (the zeroing sits right before every return, so every path's writes are covered).
TEST(Hygiene, Avx10LinearReadsLeaveNoDirtyScratchRegister) {
  const string problem = objdump_problem();
  ASSERT_TRUE(problem.empty()) << problem;
  const string library = UNORM8_HYGIENE_LIBRARY;
  std::vector<Insn> insns = disassemble(library);
  const auto is_linear_read = [](string_view f) {
    // Single-pixel reads only: span reads (__read_array_...) store their results.
    return f.starts_with("__read_") && !f.starts_with("__read_array_") && contains(f, "_ff_") &&
           contains(f, "_linear_") && f.ends_with("_transposed_unorm8_1rgb_AVX10");
  };
  // The number of a vector register operand (%xmmN or %ymmN), or -1.
  const auto vector_register = [](string_view op) {
    for (string_view stem : {"%xmm", "%ymm"})
      if (op.starts_with(stem)) {
        int n = 0;
        for (char c : op.substr(stem.size())) n = n * 10 + (c - '0');
        return n;
      }
    return -1;
  };
  Findings findings;
  size_t entries = 0;
  string function;
  std::vector<bool> dirty(16);
  for (const Insn& insn : insns) {
    if (!is_linear_read(insn.function)) continue;
    if (insn.function != function) {
      function = insn.function;
      std::fill(dirty.begin(), dirty.end(), false);
      ++entries;
    }
    if (insn.mnemonic.starts_with("ret")) {
      for (int r = 1; r < 16; ++r)
        if (dirty[r]) findings.add(library, function, insn, "%xmm" + std::to_string(r) + " dirty");
      continue;
    }
    string_view ops = insn.operands;
    ops.remove_prefix(std::min(ops.size(), ops.find_first_not_of(' ')));
    const int written = vector_register(last_operand(ops));
    if (written < 1 || written > 15) continue;
    // vxorps %xmmN, %xmmN, %xmmN: the zeroing idiom.
    const string self = "%xmm" + std::to_string(written);
    dirty[written] = !(insn.mnemonic == "vxorps" && ops == self + "," + self + "," + self);
  }
  EXPECT_GT(entries, 0u) << "no AVX10 single-pixel linear read found in " << library;
  EXPECT_TRUE(findings.empty()) << findings;
}

}  // namespace
