// Compiled once per variant with -DUNORM8_TEST_ISA=<ISA> and the variant's flags.
#include "support/callers.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace u8t {
namespace UNORM8_TEST_ISA {
namespace {

using namespace unorm8_1rgb;

// Takes the result's bytes as they are, with no conversion, so float and integer results compare
// bit for bit, NaN payloads included. The size assertion stops a vector of another width from
// being cut short or read past its end.
template <class V>
Lanes4 lanes(V v) {
  static_assert(sizeof(V) == sizeof(Lanes4));
  Lanes4 out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

// Only c[0] and c[1] reach a 2D entry; the other two lanes are dropped here.
Coord2 coord2(const std::int32_t c[4]) { return Coord2{c[0], c[1]}; }
// All four lanes are passed on, the fourth included, so a test can vary it.
int4 coord4(const std::int32_t c[4]) { return int4{c[0], c[1], c[2], c[3]}; }

// The cast checks nothing: Fn decides which registers and stack slots carry the arguments, so it
// must be the entry's real type.
template <class Fn>
Fn as(EntryPtr e) {
  return reinterpret_cast<Fn>(e);
}

Lanes4 read_fi_2d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadFi2DFn>(e)(d, coord2(c)));
}
Lanes4 read_ii_2d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadIi2DFn>(e)(d, coord2(c)));
}
Lanes4 read_ui_2d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadUi2DFn>(e)(d, coord2(c)));
}
Lanes4 read_fi_3d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadFi3DFn>(e)(d, coord4(c)));
}
Lanes4 read_ii_3d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadIi3DFn>(e)(d, coord4(c)));
}
Lanes4 read_ui_3d(EntryPtr e, const ImageDescriptor* d, const std::int32_t c[4]) {
  return lanes(as<ReadUi3DFn>(e)(d, coord4(c)));
}

float4 f4(const float* p) { return float4{p[0], p[1], p[2], p[3]}; }
int4 i4(const std::int32_t* p) { return int4{p[0], p[1], p[2], p[3]}; }
// Copied by memcpy so that p needs only float alignment; eight floats must be readable there.
float8 f8(const float* p) {
  float8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Lanes4 read_ff(EntryPtr e, const ImageDescriptor* d, const float c[4]) {
  return lanes(as<ReadFfFn>(e)(d, f4(c)));
}
Lanes4 read_if(EntryPtr e, const ImageDescriptor* d, const float c[4]) {
  return lanes(as<ReadIfFn>(e)(d, f4(c)));
}

void write_2d_f(EntryPtr e, const ImageDescriptor* d, const float col[4], const std::int32_t c[4]) {
  as<Write2DFn>(e)(d, f4(col), coord2(c));
}
void write_3d_f(EntryPtr e, const ImageDescriptor* d, const float col[4], const std::int32_t c[4]) {
  as<Write3DFn>(e)(d, f4(col), coord4(c));
}
void write_2d_i(EntryPtr e, const ImageDescriptor* d, const std::int32_t col[4],
                const std::int32_t c[4]) {
  as<WriteInt2DFn>(e)(d, i4(col), coord2(c));
}
void write_3d_i(EntryPtr e, const ImageDescriptor* d, const std::int32_t col[4],
                const std::int32_t c[4]) {
  as<WriteInt3DFn>(e)(d, i4(col), coord4(c));
}
// The three pointers pass through untouched, so any alignment the entry relies on has to come from
// the caller.
void convert_pixel(EntryPtr e, const float* colour, void* pixel, const void* wc) {
  as<ConvertPixelFn>(e)(colour, pixel, wc);
}
// v holds four vectors back to back, one for each vector argument: v[0..3], v[4..7], v[8..11] and
// v[12..15].
void write4(EntryPtr e, const ImageDescriptor* d, const float v[16], const std::int32_t c[4]) {
  as<Write4_2DFn>(e)(d, f4(v), f4(v + 4), f4(v + 8), f4(v + 12), coord2(c));
}
void write8(EntryPtr e, const ImageDescriptor* d, const float v[32], const std::int32_t c[4]) {
  as<Write8_2DFn>(e)(d, f8(v), f8(v + 8), f8(v + 16), f8(v + 24), coord2(c));
}
// The colours are handed over in place, not copied, so the entry works at the caller's own address
// and alignment.
std::int32_t write_array(EntryPtr e, const ImageDescriptor* d, std::int64_t x, std::int64_t y,
                         std::uint64_t count, const float* colours) {
  return as<WriteArray2DFn>(e)(d, x, y, count, reinterpret_cast<const float4*>(colours));
}
std::int32_t write_array_t(EntryPtr e, const ImageDescriptor* d, std::int64_t x, std::int64_t y,
                           std::uint64_t count, const float* r, const float* g, const float* b) {
  return as<WriteArray2DTransposedFn>(e)(d, x, y, count, r, g, b);
}
std::int32_t write8_array_t(EntryPtr e) { return as<Write8Array2DTransposedFn>(e)(); }

// The counterpart of lanes for results of sixteen floats, again a plain copy of bytes.
template <class V>
Lanes16 lanes16(V v) {
  static_assert(sizeof(V) == sizeof(Lanes16));
  Lanes16 out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

// Here the compiler places the arguments by the function type; read4_2d_registers makes the same
// kind of call with registers filled by hand.
Lanes16 read4_2d(EntryPtr e, const ImageDescriptor* d, const float x[4], const float y[4]) {
  return lanes16(as<Read4_2DFn>(e)(d, f4(x), f4(y)));
}

Lanes16 read4_3d(EntryPtr e, const ImageDescriptor* d, const float x[4], const float y[4],
                 const float z[4]) {
  return lanes16(as<Read4_3DFn>(e)(d, f4(x), f4(y), f4(z)));
}

// The four-wide reads made in assembly, on a stack of their own (below the red zone,
// 32-byte aligned): `RegisterCall` is read through one pointer kept in a register the
// callee preserves.
struct RegisterCall {
  // At offset 0, so that the assembly can call through the struct's own address.
  EntryPtr entry;
  const ImageDescriptor* d;
  const float* coords[3];  // loaded into the first three vector registers
  // Room for 16 floats: the result is stored as two 32-byte halves with AVX, as four 16-byte
  // quarters otherwise.
  float* out;
};
#if defined(__x86_64__)
// The assembly below writes these offsets as plain numbers. With 8-byte pointers they are entry 0,
// d 8, coords 16, 24 and 32, out 40; a member moved or added must change both.
static_assert(offsetof(RegisterCall, d) == 8 && offsetof(RegisterCall, out) == 40);
#else
// The same layout with 4-byte pointers: entry 0, d 4, coords 8, 12 and 16, out 20.
static_assert(offsetof(RegisterCall, d) == 4 && offsetof(RegisterCall, out) == 20);
#endif

// U8T_LOAD(reg, a): coordinate vector `reg` (0 for x, 1 for y, 2 for z) from address
// register `a`.
#if defined(__AVX__)
#define U8T_LOAD(reg, a) "vmovups (" a "), %%ymm" #reg "\n\t"
// vzeroupper has to follow both stores, since it clears the upper half of ymm0 and ymm1. It spares
// later SSE code the cost of mixing with dirty upper halves.
#define U8T_STORE_RESULT(a) \
  "vmovups %%ymm0, (" a ")\n\tvmovups %%ymm1, 32(" a ")\n\tvzeroupper\n\t"
#define U8T_VECTOR_CLOBBERS                                                                 \
  "ymm0", "ymm1", "ymm2", "ymm3", "ymm4", "ymm5", "ymm6", "ymm7"
#else
// Loads only the first four floats of each eight-float array; the unaligned form asks nothing of
// the array's address.
#define U8T_LOAD(reg, a) "movups (" a "), %%xmm" #reg "\n\t"
#define U8T_STORE_RESULT(a)                                                          \
  "movups %%xmm0, (" a ")\n\tmovups %%xmm1, 16(" a ")\n\tmovups %%xmm2, 32(" a \
  ")\n\tmovups %%xmm3, 48(" a ")\n\t"
#define U8T_VECTOR_CLOBBERS "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"
#endif

// The descriptor as the first integer argument (on the stack in the 32-bit build),
// x, y and z in the first three vector registers, the 16 result floats from ymm0 and
// ymm1 (AVX) or xmm0 to xmm3.
Lanes16 call_in_registers(EntryPtr e, const ImageDescriptor* d, const float x[8],
                          const float y[8], const float z[8]) {
  float out[16];
  RegisterCall call{e, d, {x, y, z}, out};
  RegisterCall* p = &call;
#if defined(__x86_64__)
  // p is read first, because its operand may be addressed relative to rsp, which then moves. rbx
  // and r12 survive the call by the System V convention, keeping the struct and the old rsp.
  // Subtracting 128 steps over the red zone, where the compiler may hold live data, and the mask
  // aligns: rsp 0x1038 becomes 0xfb8, then 0xfa0. The "memory" clobber covers the struct, the
  // coordinates and out, which are reached only through p.
  asm volatile(
      "mov %[p], %%rbx\n\t"
      "mov %%rsp, %%r12\n\t"
      "sub $128, %%rsp\n\t"
      "and $-32, %%rsp\n\t"
      "mov 16(%%rbx), %%rax\n\t" U8T_LOAD(0, "%%rax")
      "mov 24(%%rbx), %%rax\n\t" U8T_LOAD(1, "%%rax")
      "mov 32(%%rbx), %%rax\n\t" U8T_LOAD(2, "%%rax")
      "mov 8(%%rbx), %%rdi\n\t"
      "call *(%%rbx)\n\t"
      "mov 40(%%rbx), %%rax\n\t" U8T_STORE_RESULT("%%rax")
      "mov %%r12, %%rsp\n\t"
      :
      : [p] "m"(p)
      : "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "r12", "memory",
        "cc", U8T_VECTOR_CLOBBERS, "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14",
        "xmm15");
#else
  // esi and edi are the preserved registers here, and there is no red zone to skip. The 12 bytes
  // plus the 4-byte push keep esp a multiple of 16 at the call: 0x1000 becomes 0xff4, then 0xff0.
  // Restoring esp from edi also drops the pushed descriptor.
  asm volatile(
      "mov %[p], %%esi\n\t"
      "mov %%esp, %%edi\n\t"
      "and $-32, %%esp\n\t"
      "sub $12, %%esp\n\t"
      "mov 8(%%esi), %%eax\n\t" U8T_LOAD(0, "%%eax")
      "mov 12(%%esi), %%eax\n\t" U8T_LOAD(1, "%%eax")
      "mov 16(%%esi), %%eax\n\t" U8T_LOAD(2, "%%eax")
      "pushl 4(%%esi)\n\t"
      "call *(%%esi)\n\t"
      "mov 20(%%esi), %%eax\n\t" U8T_STORE_RESULT("%%eax")
      "mov %%edi, %%esp\n\t"
      :
      : [p] "m"(p)
      : "eax", "ecx", "edx", "esi", "edi", "memory", "cc", U8T_VECTOR_CLOBBERS);
#endif
  Lanes16 result;
  std::memcpy(&result, out, sizeof result);
  return result;
}

// The 2D reads take no third vector: NaN there shows any use of it.
Lanes16 read4_2d_registers(EntryPtr e, const ImageDescriptor* d, const float x[8],
                           const float y[8]) {
  constexpr float n = std::numeric_limits<float>::quiet_NaN();
  // Eight lanes, because the AVX load takes 32 bytes.
  static const float unused[8] = {n, n, n, n, n, n, n, n};
  return call_in_registers(e, d, x, y, unused);
}
Lanes16 read4_3d_registers(EntryPtr e, const ImageDescriptor* d, const float x[8],
                           const float y[8], const float z[8]) {
  return call_in_registers(e, d, x, y, z);
}
#undef U8T_LOAD
#undef U8T_STORE_RESULT
#undef U8T_VECTOR_CLOBBERS

void read8_2d(EntryPtr e, const ImageDescriptor* d, const float x[8], const float y[8],
              void* result) {
  // Placement new builds the octet in the caller's storage, which must be large enough and aligned
  // for the type.
  new (result) PixelOctet(as<Read8_2DFn>(e)(d, f8(x), f8(y)));
}
void read8_2d_t(EntryPtr e, const ImageDescriptor* d, const float x[8], const float y[8],
                void* result) {
  new (result) TransposedPixelOctet(as<Read8_2DTransposedFn>(e)(d, f8(x), f8(y)));
}
#if defined(__x86_64__)
// Deliberately through another function type (of the same convention).
[[clang::no_sanitize("function")]] void* read8_2d_returned(EntryPtr e, const ImageDescriptor* d,
                                                           const float x[8], const float y[8],
                                                           void* result) {
  using Explicit = void* (*)(void* result, const ImageDescriptor*, float8, float8);
  // Spells out the hidden result pointer as a first argument, so that the address the entry hands
  // back in rax can be seen. The function sanitizer would report the mismatched type, hence the
  // attribute.
  return as<Explicit>(e)(result, d, f8(x), f8(y));
}
#else
// A null stands in the table for 32-bit builds, so test it before calling.
constexpr std::nullptr_t read8_2d_returned = nullptr;
#endif

std::int32_t read_array(EntryPtr e, const ImageDescriptor* d, std::int32_t start,
                        std::size_t count, const float origin[4], const float step[4],
                        float* colours) {
  // Origin and step travel by value as vectors, while the colours are written in place through the
  // caller's pointer.
  return as<ReadArray2DFn>(e)(d, start, count, f4(origin), f4(step),
                              reinterpret_cast<float4*>(colours));
}
std::int32_t read_array_t(EntryPtr e, const ImageDescriptor* d, std::int32_t start,
                          std::size_t count, const float origin[4], const float step[4],
                          float* red, float* green, float* blue, float* alpha) {
  return as<ReadArray2DTransposedFn>(e)(d, start, count, f4(origin), f4(step), red, green, blue,
                                        alpha);
}

}  // namespace
}  // namespace UNORM8_TEST_ISA

#define U8T_CAT2(a, b) a##b
// The extra level expands UNORM8_TEST_ISA before pasting; U8T_CAT2 alone would paste the macro's
// own name.
#define U8T_CAT(a, b) U8T_CAT2(a, b)
namespace isa = UNORM8_TEST_ISA;
// A const at namespace scope has internal linkage by default; extern lets other translation units
// link to the table, the only way to the wrappers above. The initialisers must keep the order in
// which Callers declares its members.
extern const Callers U8T_CAT(callers_, UNORM8_TEST_ISA) = {
    .read_fi_2d = isa::read_fi_2d,
    .read_ii_2d = isa::read_ii_2d,
    .read_ui_2d = isa::read_ui_2d,
    .read_fi_3d = isa::read_fi_3d,
    .read_ii_3d = isa::read_ii_3d,
    .read_ui_3d = isa::read_ui_3d,
    .read_ff = isa::read_ff,
    .read_if = isa::read_if,
    .write_2d_f = isa::write_2d_f,
    .write_3d_f = isa::write_3d_f,
    .write_2d_i = isa::write_2d_i,
    .write_3d_i = isa::write_3d_i,
    .convert_pixel = isa::convert_pixel,
    .write4 = isa::write4,
    .write8 = isa::write8,
    .write_array = isa::write_array,
    .write_array_t = isa::write_array_t,
    .write8_array_t = isa::write8_array_t,
    .read4_2d = isa::read4_2d,
    .read4_2d_registers = isa::read4_2d_registers,
    .read4_3d = isa::read4_3d,
    .read8_2d = isa::read8_2d,
    .read8_2d_t = isa::read8_2d_t,
    .read8_2d_returned = isa::read8_2d_returned,
    .read4_3d_registers = isa::read4_3d_registers,
    .read_array = isa::read_array,
    .read_array_t = isa::read_array_t,
};

}  // namespace u8t
