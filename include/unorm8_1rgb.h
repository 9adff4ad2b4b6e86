// unorm8_1rgb: image access entries for the 8-bit unsigned normalized 1RGB pixel
// format (byte 0 pad, bytes 1..3 R, G, B), for an OpenCL runtime that runs kernels on
// an x86 CPU.
//
// The library exports nothing but six constant tables of function pointers, a pair
// (pixel-interleaved and transposed) per instruction-set variant. A host picks the pair
// its processor supports, indexes a block base plus the kernel's 8-bit sampler value,
// casts the slot to the entry's function type below and calls it.
//
// Calling convention: every entry is a plain C function called with the platform's
// convention for GCC/clang vector types. Four-wide reads return 16 floats in two ymm
// registers (AVX10) or four xmm registers (SSE41, SSE3): clang passes a 64-byte vector
// result that way, so a caller must be compiled by clang with the same instruction-set
// flags as the variant it calls.
//
// 32-bit x86: vector arguments and results travel in xmm registers, so callers are
// compiled with SSE2 enabled (the exported CMake target requires -msse2). Every `int2`
// argument (the coordinate of 2D reads and writes) is passed in
// memory, in its place among the stack arguments, exactly like a struct of two int32
// (this is how clang passes an 8-byte vector there). No entry uses MMX or x87 state.
// GCC would pass an 8-byte vector in an MMX register instead, so when this header is
// compiled by GCC for 32-bit x86 the `Coord2` parameter type is that struct.
//
// Host notes (calling from code built for AVX):
// - Upper halves. The SSE41 and SSE3 entries use legacy SSE encodings, which on some
//   processors are slow while the upper halves of the ymm registers hold data: on an
//   AMD family 25 (Zen 3 class) machine a bilinear read of an SSE entry called with
//   dirty upper halves was measured at about 425 cycles (some 130 ns) instead of 27 to
//   31, and shorter calls lost more in proportion; on an AMD family 23 (Zen 1) machine
//   the cost was not measurable. Those entries cannot clear the state
//   themselves (vzeroupper faults on a processor without AVX), so a host whose own code
//   uses 256-bit registers executes vzeroupper (_mm256_zeroupper()) before calling
//   them, or calls the AVX10 entries, which are built for that state. Compilers insert
//   vzeroupper before calls in functions that they see using ymm registers, but not
//   after inline assembly or intrinsics they cannot see through, nor when a four-wide
//   AVX10 read (whose result arrives in ymm0-1) is followed by an SSE entry.
// - Merge dependencies. Scalar conversions and other partial-register writes
//   (vcvtsi2ss, vcvtsi2sd, vsqrtss, vroundss with a register source, ...) merge into
//   their first source register: a host loop that converts its counter with
//   `vcvtsi2ss %eax, %xmm5, %xmm0` waits, at every iteration, for whatever last wrote
//   xmm5. The AVX10 single-pixel linear reads return with the scratch registers they
//   write zeroed, so no such merge waits for their long chain: xmm1-xmm7 for every 3D
//   read, for the clamp and clamp_repeat reads of every image kind and for the
//   clamp_edge reads of 1D and 2D arrays; xmm1-xmm5 for the others. Other entries leave
//   their scratch registers as they are. A host breaks the dependency itself by zeroing the register it merges
//   into (vxorps), or by converting whole vectors (cvtdq2ps), which merge nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unorm8_1rgb {

// ---------------------------------------------------------------------------------
// Vector types.
typedef float float4 __attribute__((vector_size(16)));
typedef std::int32_t int4 __attribute__((vector_size(16)));
typedef std::uint32_t uint4 __attribute__((vector_size(16)));
typedef std::int32_t int2 __attribute__((vector_size(8)));
typedef float float8 __attribute__((vector_size(32)));
typedef float float16 __attribute__((vector_size(64)));

// Result of a four-wide read, 16 floats. PixelQuad: element 4k + c is channel c
// (R, G, B, A) of pixel k. TransposedPixelQuad: element 4c + k.
typedef float16 PixelQuad;
typedef float16 TransposedPixelQuad;

// Result of an eight-wide read, 128 bytes in the caller's buffer: pixel-interleaved
// (pixel k at floats 4k..4k+3) or transposed (channel c of pixel k at float 8c + k).
// AVX10 stores it with aligned 32-byte stores, so it is 32-byte aligned.
struct alignas(32) PixelOctet {
  float v[32];
};
struct alignas(32) TransposedPixelOctet {
  float v[32];
};

struct Int2InMemory {
  std::int32_t x, y;
};
#if defined(__i386__) && !defined(__clang__)
typedef Int2InMemory Coord2;
#else
typedef int2 Coord2;
#endif

// ---------------------------------------------------------------------------------
// Sampler value: the 8-bit index within a 256-slot table block.
typedef std::uint8_t SamplerBits;

enum AddressMode : SamplerBits {
  kClampNone = 0,            // no bounds handling: the caller keeps coordinates inside
  kClamp = 1,                // border colour (0, 0, 0, 0)
  kClampEdge = 2,            // clamp to the edge texel
  kClampRepeat = 3,          // normalized coordinates only
  kClampMirroredRepeat = 4,  // normalized coordinates only
};

inline constexpr SamplerBits kAddressModeMask = 0x07;  // values 5..7 are invalid
inline constexpr SamplerBits kNormalizedCoords = 0x08;
inline constexpr SamplerBits kFilterMask = 0x30;  // 0x00 nearest, 0x10 linear
inline constexpr SamplerBits kFilterNearest = 0x00;
inline constexpr SamplerBits kFilterLinear = 0x10;
inline constexpr SamplerBits kMipFilterMask = 0xC0;  // only 0 is valid

constexpr SamplerBits make_sampler(AddressMode mode, bool normalized, bool linear) {
  return static_cast<SamplerBits>(mode | (normalized ? kNormalizedCoords : 0) |
                                  (linear ? kFilterLinear : kFilterNearest));
}

// ---------------------------------------------------------------------------------
// Records shared with the caller. The caller fills them and keeps them unchanged while
// calls are in flight; the library only reads them and validates nothing.

// Per-image record, passed first to every read and write entry. Must start on a
// 16-byte boundary (its vector fields are read with aligned 16-byte loads).
//
// Contract: for every axis the image kind uses, maxIndex[k] >= 0 and
// size[k] == float(maxIndex[k] + 1) exactly; lanes of `size` that the kind does not use
// hold a value greater than -0.5; 0 <= rowPitch, slicePitch < 2^32.
struct alignas(16) ImageDescriptor {
  std::int32_t maxIndex[4];  // width-1, height-1, depth-1 or layers-1, unused
  float size[4];             // the same extents as floats
  std::int64_t rowPitch;     // bytes from pixel (x, y) to (x, y + 1)
  std::int64_t slicePitch;   // bytes from one 3D slice or array layer to the next
  std::uint8_t* data;        // pixel (0, 0, 0); pixel (x, y, z) at
                             // data + 4x + y*rowPitch + z*slicePitch
  const void* readConstants;   // ReadConstants::anchor()
  const void* writeConstants;  // WriteConstants::anchor()
};

static_assert(offsetof(ImageDescriptor, maxIndex) == 0);
static_assert(offsetof(ImageDescriptor, size) == 16);
static_assert(offsetof(ImageDescriptor, rowPitch) == 32);
static_assert(offsetof(ImageDescriptor, slicePitch) == 40);
static_assert(offsetof(ImageDescriptor, data) == 48);
static_assert(alignof(ImageDescriptor) == 16);
#if defined(__x86_64__)
static_assert(offsetof(ImageDescriptor, readConstants) == 56);
static_assert(offsetof(ImageDescriptor, writeConstants) == 64);
// 72 bytes are read; the type is padded to its 16-byte alignment.
static_assert(offsetof(ImageDescriptor, writeConstants) + sizeof(void*) == 72);
static_assert(sizeof(ImageDescriptor) == 80);
#elif defined(__i386__)
static_assert(offsetof(ImageDescriptor, readConstants) == 52);
static_assert(offsetof(ImageDescriptor, writeConstants) == 56);
static_assert(offsetof(ImageDescriptor, writeConstants) + sizeof(void*) == 60);
static_assert(sizeof(ImageDescriptor) == 64);
#else
#error "unorm8_1rgb serves x86 processors only"
#endif

// Block of constant vectors for reads. ImageDescriptor::readConstants points at
// anchor(); slots lie at negative and positive offsets from it (the k... constants).
// Every slot is a 16-byte vector whose lanes hold the values listed; standard() fills
// them. The library reads only the slots, never the reserved bytes.
struct alignas(16) ReadConstants {
  static constexpr std::ptrdiff_t kAnchorOffset = 0x70;
  static constexpr std::ptrdiff_t kUnormScale = -0x70;      // float 1/255 (0x3B808081)
  static constexpr std::ptrdiff_t kByteMask = 0x20;         // int32 0x000000ff
  static constexpr std::ptrdiff_t kHalfTexel = 0x30;        // float 0.5
  static constexpr std::ptrdiff_t kAlphaOnes = 0x60;        // float 1.0
  static constexpr std::ptrdiff_t kRintLimit = 0x70;        // float 2^23
  static constexpr std::ptrdiff_t kAlphaGather = 0x80;      // byte shuffle: byte 0 of each pixel
  static constexpr std::ptrdiff_t kRedGather = 0x90;        // byte 1
  static constexpr std::ptrdiff_t kGreenGather = 0xA0;      // byte 2
  static constexpr std::ptrdiff_t kBlueGather = 0xB0;       // byte 3
  static constexpr std::ptrdiff_t kLaneIndex = 0xC0;        // int32 0, 1, 2, 3
  static constexpr std::ptrdiff_t kGroupIndexStep = 0x100;  // float 4.0

  float unormScale[4];
  std::uint8_t reserved0[0x80];
  std::int32_t byteMask[4];
  float halfTexel[4];
  std::uint8_t reserved1[0x20];
  float alphaOnes[4];
  float rintLimit[4];
  std::uint32_t alphaGather[4];
  std::uint32_t redGather[4];
  std::uint32_t greenGather[4];
  std::uint32_t blueGather[4];
  std::int32_t laneIndex[4];
  std::uint8_t reserved2[0x30];
  float groupIndexStep[4];

  const void* anchor() const { return reinterpret_cast<const char*>(this) + kAnchorOffset; }

  // The values the entries' arithmetic requires.
  static constexpr ReadConstants standard() {
    ReadConstants c{};
    for (int k = 0; k < 4; ++k) {
      c.unormScale[k] = 1.0f / 255.0f;
      c.byteMask[k] = 0xff;
      c.halfTexel[k] = 0.5f;
      c.alphaOnes[k] = 1.0f;
      c.rintLimit[k] = 8388608.0f;
      const std::uint32_t lane = 0x80808000u + 4u * static_cast<std::uint32_t>(k);
      c.alphaGather[k] = lane + 0;
      c.redGather[k] = lane + 1;
      c.greenGather[k] = lane + 2;
      c.blueGather[k] = lane + 3;
      c.laneIndex[k] = k;
      c.groupIndexStep[k] = 4.0f;
    }
    return c;
  }
};

#define UNORM8_1RGB_SLOT_AT(type, member, off) \
  static_assert(offsetof(type, member) == type::kAnchorOffset + (off))
UNORM8_1RGB_SLOT_AT(ReadConstants, unormScale, ReadConstants::kUnormScale);
UNORM8_1RGB_SLOT_AT(ReadConstants, byteMask, ReadConstants::kByteMask);
UNORM8_1RGB_SLOT_AT(ReadConstants, halfTexel, ReadConstants::kHalfTexel);
UNORM8_1RGB_SLOT_AT(ReadConstants, alphaOnes, ReadConstants::kAlphaOnes);
UNORM8_1RGB_SLOT_AT(ReadConstants, rintLimit, ReadConstants::kRintLimit);
UNORM8_1RGB_SLOT_AT(ReadConstants, alphaGather, ReadConstants::kAlphaGather);
UNORM8_1RGB_SLOT_AT(ReadConstants, redGather, ReadConstants::kRedGather);
UNORM8_1RGB_SLOT_AT(ReadConstants, greenGather, ReadConstants::kGreenGather);
UNORM8_1RGB_SLOT_AT(ReadConstants, blueGather, ReadConstants::kBlueGather);
UNORM8_1RGB_SLOT_AT(ReadConstants, laneIndex, ReadConstants::kLaneIndex);
UNORM8_1RGB_SLOT_AT(ReadConstants, groupIndexStep, ReadConstants::kGroupIndexStep);
static_assert(sizeof(ReadConstants) == 0x70 + 0x110);  // anchor - 0x70 .. anchor + 0x10F

// Block of constant vectors for writes; ImageDescriptor::writeConstants points at
// anchor().
struct alignas(16) WriteConstants {
  static constexpr std::ptrdiff_t kAnchorOffset = 0x70;
  static constexpr std::ptrdiff_t kWriteScale = -0x70;     // float 255.0
  static constexpr std::ptrdiff_t kWriteClampMax = -0x20;  // float 1.0
  static constexpr std::ptrdiff_t kPadMask = 0x30;         // int32 0x000000ff
  static constexpr std::ptrdiff_t kSignClearMask = 0xA0;   // int32 0x7fffffff

  float writeScale[4];
  std::uint8_t reserved0[0x40];
  float writeClampMax[4];
  std::uint8_t reserved1[0x40];
  std::int32_t padMask[4];
  std::uint8_t reserved2[0x60];
  std::int32_t signClearMask[4];

  const void* anchor() const { return reinterpret_cast<const char*>(this) + kAnchorOffset; }

  static constexpr WriteConstants standard() {
    WriteConstants c{};
    for (int k = 0; k < 4; ++k) {
      c.writeScale[k] = 255.0f;
      c.writeClampMax[k] = 1.0f;
      c.padMask[k] = 0xff;
      c.signClearMask[k] = 0x7fffffff;
    }
    return c;
  }
};

UNORM8_1RGB_SLOT_AT(WriteConstants, writeScale, WriteConstants::kWriteScale);
UNORM8_1RGB_SLOT_AT(WriteConstants, writeClampMax, WriteConstants::kWriteClampMax);
UNORM8_1RGB_SLOT_AT(WriteConstants, padMask, WriteConstants::kPadMask);
UNORM8_1RGB_SLOT_AT(WriteConstants, signClearMask, WriteConstants::kSignClearMask);
static_assert(sizeof(WriteConstants) == 0x70 + 0xB0);  // anchor - 0x70 .. anchor + 0xAF
#undef UNORM8_1RGB_SLOT_AT

// ---------------------------------------------------------------------------------
// Entry function types, by family. Slots hold EntryPtr; cast to the family's type.
typedef void (*EntryPtr)();

// The uint-result (ui, uf) reads and the uint-colour writes are, in every slot, the very
// functions of their int counterparts: their C types are the int ones, and a caller
// reinterprets the int4 lanes as uint4 (every value read is 0..255).

// Single-pixel reads with integer coordinates (2D: Coord2; 3D and 2D array: int4 with
// x, y, z or layer). fi: float result; ii / ui: int / uint result.
typedef float4 (*ReadFi2DFn)(const ImageDescriptor*, Coord2 coord);
typedef int4 (*ReadIi2DFn)(const ImageDescriptor*, Coord2 coord);
typedef ReadIi2DFn ReadUi2DFn;
typedef float4 (*ReadFi3DFn)(const ImageDescriptor*, int4 coord);
typedef int4 (*ReadIi3DFn)(const ImageDescriptor*, int4 coord);
typedef ReadIi3DFn ReadUi3DFn;

// Single-pixel reads with float coordinates (x, y, z or layer; unused lanes ignored),
// every image kind.
typedef float4 (*ReadFfFn)(const ImageDescriptor*, float4 coord);
typedef int4 (*ReadIfFn)(const ImageDescriptor*, float4 coord);
typedef ReadIfFn ReadUfFn;

// Four-wide reads: lane k of each coordinate vector belongs to pixel k.
typedef PixelQuad (*Read4_2DFn)(const ImageDescriptor*, float4 coordX, float4 coordY);
typedef PixelQuad (*Read4_3DFn)(const ImageDescriptor*, float4 coordX, float4 coordY,
                                float4 coordZ);
// Eight-wide 2D reads: the result is returned through the hidden result address,
// which is also the return value.
typedef PixelOctet (*Read8_2DFn)(const ImageDescriptor*, float8 coordX, float8 coordY);
typedef TransposedPixelOctet (*Read8_2DTransposedFn)(const ImageDescriptor*, float8 coordX,
                                                     float8 coordY);

// Span reads: pixel k samples origin + float(startIndex + k) * step (lanes 0 and 1: x
// and y; pass zeros in lanes 2 and 3); (count + 3) / 4 whole groups of four are written
// into 16-byte aligned buffers, up to three pixels past `count`. `count` is
// pointer-sized: 64 bits in the 64-bit build, 32 bits in the 32-bit build. Return 0.
// The output must be readable as well as writable, and belongs to one call at a time.
typedef std::int32_t (*ReadArray2DFn)(const ImageDescriptor*, std::int32_t startIndex,
                                      std::size_t count, float4 origin, float4 step,
                                      float4* colours);
typedef std::int32_t (*ReadArray2DTransposedFn)(const ImageDescriptor*, std::int32_t startIndex,
                                                std::size_t count, float4 origin, float4 step,
                                                float* redPlane, float* greenPlane,
                                                float* bluePlane, float* alphaPlane);

// Single-pixel writes (no bounds checks): colour first, then the coordinate.
typedef void (*Write2DFn)(const ImageDescriptor*, float4 colour, Coord2 coord);
typedef void (*Write3DFn)(const ImageDescriptor*, float4 colour, int4 coord);
typedef void (*WriteInt2DFn)(const ImageDescriptor*, int4 colour, Coord2 coord);
typedef void (*WriteInt3DFn)(const ImageDescriptor*, int4 colour, int4 coord);
typedef WriteInt2DFn WriteUint2DFn;  // uint4 colours passed as their int4 bits
typedef WriteInt3DFn WriteUint3DFn;
// Packs the colour at `colour` (no alignment needed) into the four bytes at `pixel`.
typedef void (*ConvertPixelFn)(const float* colour, void* pixel, const void* writeConstants);

// Row writes of four or eight pixels starting at (x, y).
typedef void (*Write4_2DFn)(const ImageDescriptor*, float4 c0, float4 c1, float4 c2,
                            float4 c3, Coord2 coord);
typedef void (*Write4_2DTransposedFn)(const ImageDescriptor*, float4 r, float4 g, float4 b,
                                      float4 a, Coord2 coord);
typedef void (*Write8_2DFn)(const ImageDescriptor*, float8 v0, float8 v1, float8 v2,
                            float8 v3, Coord2 coord);
typedef void (*Write8_2DTransposedFn)(const ImageDescriptor*, float8 r, float8 g, float8 b,
                                      float8 a, Coord2 coord);
// Span writes of `count` pixels along row y from x; colour arrays 16-byte aligned.
// Return 1.
typedef std::int32_t (*WriteArray2DFn)(const ImageDescriptor*, std::int64_t x, std::int64_t y,
                                       std::uint64_t count, const float4* colours);
typedef std::int32_t (*WriteArray2DTransposedFn)(const ImageDescriptor*, std::int64_t x,
                                                 std::int64_t y, std::uint64_t count,
                                                 const float* redPlane,
                                                 const float* greenPlane,
                                                 const float* bluePlane);
// Eight-wide span write: reads no argument, stores nothing, returns 1.
typedef std::int32_t (*Write8Array2DTransposedFn)();

// ---------------------------------------------------------------------------------
// Table layout. A block spans 256 slots: block base + sampler value.
namespace slots {
// FunctionTable_<ISA> (pixel-interleaved multi-pixel entries).
inline constexpr int kTableSize = 1027;
inline constexpr int kRead4_2D = 0;
inline constexpr int kRead4_3D = 256;
inline constexpr int kWrite4_2D = 512;
inline constexpr int kReadArray2D = 513;
inline constexpr int kWriteArray2D = 769;
inline constexpr int kRead8_2D = 770;
inline constexpr int kWrite8_2D = 1026;

// FunctionTableTransposed_<ISA> (single-pixel entries and transposed multi-pixel ones).
inline constexpr int kTransposedTableSize = 6155;
inline constexpr int kRead1D_ff = 0;  // 1D images, float coordinates
inline constexpr int kRead2D_fi = 256;
inline constexpr int kRead2D_ff = 512;
inline constexpr int kRead4_2D_T = 768;
inline constexpr int kRead3D_fi = 1024;
inline constexpr int kRead3D_ff = 1280;
inline constexpr int kRead4_3D_T = 1536;
inline constexpr int kRead1DArray_ff = 1792;  // 1D arrays, float coordinates
inline constexpr int kRead2DArray_fi = 2048;
inline constexpr int kRead2DArray_ff = 2304;
inline constexpr int kWrite2D_fi = 2560;
inline constexpr int kWrite4_2D_T = 2561;
inline constexpr int kWrite3D_fi = 2562;
inline constexpr int kReadArray2D_T = 2563;
inline constexpr int kWriteArray2D_T = 2819;
inline constexpr int kRead2D_ii = 2820;
inline constexpr int kRead2D_if = 3076;
inline constexpr int kRead3D_ii = 3332;
inline constexpr int kRead3D_if = 3588;
inline constexpr int kRead2DArray_ii = 3844;
inline constexpr int kRead2DArray_if = 4100;
inline constexpr int kWrite2D_ii = 4356;
inline constexpr int kWrite3D_ii = 4357;
inline constexpr int kRead2D_ui = 4358;
inline constexpr int kRead2D_uf = 4614;
inline constexpr int kRead3D_ui = 4870;
inline constexpr int kRead3D_uf = 5126;
inline constexpr int kRead2DArray_ui = 5382;
inline constexpr int kRead2DArray_uf = 5638;
inline constexpr int kWrite2D_ui = 5894;
inline constexpr int kWrite3D_ui = 5895;
inline constexpr int kConvertPixel = 5896;
inline constexpr int kRead8_2D_T = 5897;
inline constexpr int kWrite8_2D_T = 6153;
inline constexpr int kWrite8Array2D_T = 6154;
}  // namespace slots

// The six exported tables (symbols __FunctionTable_<ISA> and
// __FunctionTableTransposed_<ISA>). Each variant runs only on a processor with its
// instruction set: AVX10 needs AVX, SSE4.1 and SSSE3; SSE41 needs SSE4.1 and SSSE3;
// SSE3 needs SSE3.
extern "C" {
extern const EntryPtr FunctionTable_AVX10[slots::kTableSize] __asm__("__FunctionTable_AVX10");
extern const EntryPtr FunctionTable_SSE41[slots::kTableSize] __asm__("__FunctionTable_SSE41");
extern const EntryPtr FunctionTable_SSE3[slots::kTableSize] __asm__("__FunctionTable_SSE3");
extern const EntryPtr FunctionTableTransposed_AVX10[slots::kTransposedTableSize] __asm__(
    "__FunctionTableTransposed_AVX10");
extern const EntryPtr FunctionTableTransposed_SSE41[slots::kTransposedTableSize] __asm__(
    "__FunctionTableTransposed_SSE41");
extern const EntryPtr FunctionTableTransposed_SSE3[slots::kTransposedTableSize] __asm__(
    "__FunctionTableTransposed_SSE3");
}

}  // namespace unorm8_1rgb
