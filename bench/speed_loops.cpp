// Compiled once per variant with -DUNORM8_BENCH_ISA=<ISA> and the variant's flags.
#include "speed_loops.h"
#include "variant_table.h"

#include <cstring>

namespace u8b {
namespace UNORM8_BENCH_ISA {
namespace {

using namespace unorm8_1rgb;

// Calls one variant's entries over a batch of packed coordinates, with the untyped entry cast once
// per loop to the signature that its family needs. The checksum loops XOR lane 0 of each result,
// the chained ones feed it back into the next coordinates, and the storing ones copy whole results
// out. Each loop advances its coordinate pointer by a fixed number of floats per call, so the
// batch must be packed for that family. Two further loops, built only with AVX, set up particular
// register states before each call.
template <class V>
float lane0f(V v) {
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}
// Takes the first 32 bits as they are, with no conversion from float, so the checksums can be
// folded with integer XOR.
template <class V>
std::uint32_t lane0(V v) {
  std::uint32_t l;
  std::memcpy(&l, &v, sizeof l);
  return l;
}
// The size of V decides how many floats are read: 4 for float4, 8 for float8. Going through memcpy
// lets `p` have only float alignment, as the data of a std::vector<float> may.
template <class V>
V load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::uint32_t single(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls) {
  const auto fn = reinterpret_cast<ReadFfFn>(e);
  std::uint32_t sum = 0;
  // Returning the XOR keeps every result in use, so the calls cannot be dropped as dead code.
  for (std::size_t i = 0; i < calls; ++i, c += 4) sum ^= lane0(fn(d, load<float4>(c)));
  return sum;
}

std::uint32_t single_chain(EntryPtr e, const ImageDescriptor* d, const float* c,
                           std::size_t calls, float zero) {
  const auto fn = reinterpret_cast<ReadFfFn>(e);
  float link = 0.0f;
  // A finite lane times 0.0 leaves the coordinates at their batch values, yet the next call has to
  // wait for it. An infinite or NaN lane would turn the link into NaN and spoil every later
  // coordinate.
  for (std::size_t i = 0; i < calls; ++i, c += 4) link = lane0f(fn(d, load<float4>(c) + link)) * zero;
  return lane0(link);
}

std::uint32_t quad2d(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls) {
  const auto fn = reinterpret_cast<Read4_2DFn>(e);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < calls; ++i, c += 8)
    sum ^= lane0(fn(d, load<float4>(c), load<float4>(c + 4)));
  return sum;
}

std::uint32_t quad2d_chain(EntryPtr e, const ImageDescriptor* d, const float* c,
                           std::size_t calls, float zero) {
  const auto fn = reinterpret_cast<Read4_2DFn>(e);
  float link = 0.0f;
  // The link goes into both x and y; if one axis were left out, its part of the next read could
  // start before this result is ready.
  for (std::size_t i = 0; i < calls; ++i, c += 8)
    link = lane0f(fn(d, load<float4>(c) + link, load<float4>(c + 4) + link)) * zero;
  return lane0(link);
}

std::uint32_t octet2d(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls) {
  const auto fn = reinterpret_cast<Read8_2DFn>(e);
  std::uint32_t sum = 0;
  // One call takes 16 floats, so call 3 has its x lanes at floats 48 to 55 and its y lanes at 56
  // to 63.
  for (std::size_t i = 0; i < calls; ++i, c += 16) {
    const PixelOctet o = fn(d, load<float8>(c), load<float8>(c + 8));
    sum ^= lane0(o);
  }
  return sum;
}

std::uint32_t octet2d_chain(EntryPtr e, const ImageDescriptor* d, const float* c,
                            std::size_t calls, float zero) {
  const auto fn = reinterpret_cast<Read8_2DFn>(e);
  float link = 0.0f;
  for (std::size_t i = 0; i < calls; ++i, c += 16) {
    const PixelOctet o = fn(d, load<float8>(c) + link, load<float8>(c + 8) + link);
    link = lane0f(o) * zero;
  }
  return lane0(link);
}

std::uint32_t quad3d(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls) {
  const auto fn = reinterpret_cast<Read4_3DFn>(e);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < calls; ++i, c += 12)
    sum ^= lane0(fn(d, load<float4>(c), load<float4>(c + 4), load<float4>(c + 8)));
  return sum;
}

std::uint32_t quad3d_chain(EntryPtr e, const ImageDescriptor* d, const float* c,
                           std::size_t calls, float zero) {
  const auto fn = reinterpret_cast<Read4_3DFn>(e);
  float link = 0.0f;
  for (std::size_t i = 0; i < calls; ++i, c += 12)
    link = lane0f(fn(d, load<float4>(c) + link, load<float4>(c + 4) + link,
                     load<float4>(c + 8) + link)) *
           zero;
  return lane0(link);
}

// Yields no checksum, as the effect is in the image's memory. `colours` must hold 16 * calls
// floats and `c` 2 * calls integers.
void row_write4(EntryPtr e, const ImageDescriptor* d, const float* colours,
                const std::int32_t* c, std::size_t calls) {
  const auto fn = reinterpret_cast<Write4_2DFn>(e);
  for (std::size_t i = 0; i < calls; ++i, colours += 16, c += 2)
    fn(d, load<float4>(colours), load<float4>(colours + 4), load<float4>(colours + 8),
       load<float4>(colours + 12), Coord2{c[0], c[1]});
}

void single_into(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls,
                 float* out) {
  const auto fn = reinterpret_cast<ReadFfFn>(e);
  for (std::size_t i = 0; i < calls; ++i, c += 4, out += 4) {
    const float4 r = fn(d, load<float4>(c));
    std::memcpy(out, &r, sizeof r);
  }
}

// `out` must hold 16 * calls floats and needs no vector alignment. Threads that run this together
// need separate buffers, since each call writes from the start of its own `out`.
void quad2d_into(EntryPtr e, const ImageDescriptor* d, const float* c, std::size_t calls,
                 float* out) {
  const auto fn = reinterpret_cast<Read4_2DFn>(e);
  for (std::size_t i = 0; i < calls; ++i, c += 8, out += 16) {
    const PixelQuad r = fn(d, load<float4>(c), load<float4>(c + 4));
    std::memcpy(out, &r, sizeof r);
  }
}

#if defined(__AVX__)
std::uint32_t merge_row(EntryPtr e, const ImageDescriptor* d, float y, std::size_t calls,
                        bool break_merge) {
  const auto fn = reinterpret_cast<ReadFfFn>(e);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < calls; ++i) {
    float4 c;
    if (break_merge) {
      // XORing xmm5 with itself gives zero without waiting for its old value, which cuts the
      // dependence on the previous call. The register is written here, hence the clobber.
      asm volatile("vxorps %%xmm5, %%xmm5, %%xmm5\n\tvcvtsi2ssl %k1, %%xmm5, %0"
                   : "=x"(c)
                   : "r"(static_cast<std::int32_t>(i))
                   : "xmm5");
    } else {
      // xmm5 is only read here, and whatever it holds lands in the upper three lanes of `c`. The
      // shuffle below discards those lanes, so the leftover affects timing and not the
      // coordinates.
      asm volatile("vcvtsi2ssl %k1, %%xmm5, %0" : "=x"(c) : "r"(static_cast<std::int32_t>(i)));
    }
    // For i = 7 this gives (7.25, 7, 7, 7), and lane 1 is then replaced by y; the last two lanes
    // keep the value of i.
    c = __builtin_shufflevector(c, c, 0, 0, 0, 0) + float4{0.25f, 0.0f, 0.0f, 0.0f};
    c[1] = y;
    sum ^= lane0(fn(d, c));
  }
  return sum;
}

std::uint32_t dirty_upper(EntryPtr e, const ImageDescriptor* d, const float* c,
                          std::size_t calls, bool dirty, bool vzeroupper) {
  const auto fn = reinterpret_cast<ReadFfFn>(e);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < calls; ++i, c += 4) {
    // The always-true compare sets every bit of ymm15, so its upper half is non-zero when the call
    // is made.
    if (dirty) asm volatile("vcmptrueps %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
    // Has to come after the dirtying step and before the call, so that with both flags set the
    // entry starts with cleared upper halves. The clobbers keep the compiler from holding a
    // 256-bit value across the instruction.
    if (vzeroupper) asm volatile("vzeroupper" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4",
                                 "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                                 "xmm12", "xmm13", "xmm14", "xmm15");
    sum ^= lane0(fn(d, load<float4>(c)));
  }
  // Leave the upper halves clean for whatever runs next.
  asm volatile("vzeroupper" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
               "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
  return sum;
}
#endif

}  // namespace
}  // namespace UNORM8_BENCH_ISA

namespace isa = UNORM8_BENCH_ISA;
// Designated initializers have to follow the member order of SpeedLoops, so a new loop goes at the
// same place in both.
extern const SpeedLoops U8B_VARIANT_TABLE(speed_loops_) = {
    .single = isa::single,
    .single_chain = isa::single_chain,
    .quad2d = isa::quad2d,
    .quad2d_chain = isa::quad2d_chain,
    .octet2d = isa::octet2d,
    .octet2d_chain = isa::octet2d_chain,
    .quad3d = isa::quad3d,
    .quad3d_chain = isa::quad3d_chain,
    .row_write4 = isa::row_write4,
    .single_into = isa::single_into,
    .quad2d_into = isa::quad2d_into,
#if defined(__AVX__)
    .merge_row = isa::merge_row,
    .dirty_upper = isa::dirty_upper,
#else
    .merge_row = nullptr,
    .dirty_upper = nullptr,
#endif
};

}  // namespace u8b
