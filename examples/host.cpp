// example_host: uses libunorm8_1rgb.so the way an OpenCL runtime does.
//
//   example_host path/to/libunorm8_1rgb.so
//
// The runtime loads the library at run time, looks up the tables of the best
// instruction-set variant the processor supports, describes an image in an
// ImageDescriptor and calls read entries through table slots: block base + sampler
// value. Only the public header is used, for the record layouts, slot numbers and
// entry types; nothing is linked against the library.
//
// Single-pixel entries, the only ones used here, take and return 16-byte vectors the
// same way in every variant, so this file needs no instruction-set flags on x86-64. On
// 32-bit x86 build it with -msse2 -mfpmath=sse (the project does): those vectors travel
// in xmm registers, and a caller compiled without SSE passes and expects them elsewhere.
//
// The host's side of the calling convention (the header's host notes), as
// read_row_bilinear does it: on a processor with AVX, the upper halves of the ymm
// registers are cleared before any SSE41 or SSE3 entry is called, and coordinates
// computed from a loop counter are converted as whole vectors, which merge into no
// register and so wait for no earlier call.
#include <dlfcn.h>
#include <immintrin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "unorm8_1rgb.h"

namespace u = unorm8_1rgb;

namespace {

// One block of read-only constants serves every image; the records hold its anchor.
const u::ReadConstants kReadConstants = u::ReadConstants::standard();
const u::WriteConstants kWriteConstants = u::WriteConstants::standard();

struct Tables {
  const char* isa = nullptr;
  const u::EntryPtr* interleaved = nullptr;  // FunctionTable_<ISA>
  const u::EntryPtr* transposed = nullptr;   // FunctionTableTransposed_<ISA>
};

// The best variant this processor runs, or nullptr.
const char* best_isa() {
  __builtin_cpu_init();
  const bool ssse3_sse41 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
  if (ssse3_sse41 && __builtin_cpu_supports("avx")) return "AVX10";
  if (ssse3_sse41) return "SSE41";
  if (__builtin_cpu_supports("sse3")) return "SSE3";
  return nullptr;
}

bool load_tables(void* library, const char* isa, Tables& tables) {
  char name[64];
  std::snprintf(name, sizeof name, "__FunctionTable_%s", isa);
  tables.interleaved = static_cast<const u::EntryPtr*>(dlsym(library, name));
  if (!tables.interleaved) std::fprintf(stderr, "missing symbol %s\n", name);
  std::snprintf(name, sizeof name, "__FunctionTableTransposed_%s", isa);
  tables.transposed = static_cast<const u::EntryPtr*>(dlsym(library, name));
  if (!tables.transposed) std::fprintf(stderr, "missing symbol %s\n", name);
  tables.isa = isa;
  return tables.interleaved && tables.transposed;
}

// An image of width x height x layers pixels whose rows and layers are padded, with
// garbage in the padding and pad bytes that are not 0xff (reads return alpha 255).
// Colour of pixel (x, y, layer): R = 51x, G = 102y, B = 255 - 51 layer, so float
// reads give R = 0.2x, G = 0.4y, B = 1.0 - 0.2 layer.
struct Image {
  static constexpr int kWidth = 4, kHeight = 3, kLayers = 2;
  static constexpr std::int64_t kRowPitch = 4 * kWidth + 8;
  static constexpr std::int64_t kSlicePitch = kRowPitch * kHeight + 16;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kSlicePitch * kLayers, 0xee);

  Image() {
    for (int layer = 0; layer < kLayers; ++layer)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          std::uint8_t* p = &bytes[layer * kSlicePitch + y * kRowPitch + 4 * x];
          p[0] = 0x5a;  // pad
          p[1] = static_cast<std::uint8_t>(51 * x);
          p[2] = static_cast<std::uint8_t>(102 * y);
          p[3] = static_cast<std::uint8_t>(255 - 51 * layer);
        }
  }

  // The first layer as a 2D image, or all layers as a 2D array.
  u::ImageDescriptor describe(bool array) {
    u::ImageDescriptor d{};
    const int extent[3] = {kWidth, kHeight, array ? kLayers : 0};
    for (int k = 0; k < 3; ++k) {
      d.maxIndex[k] = extent[k] > 0 ? extent[k] - 1 : 0;
      d.size[k] = static_cast<float>(extent[k]);  // unused lanes stay 0.0
    }
    d.rowPitch = kRowPitch;
    d.slicePitch = array ? kSlicePitch : 0;
    d.data = bytes.data();
    d.readConstants = kReadConstants.anchor();
    d.writeConstants = kWriteConstants.anchor();
    return d;
  }
};

const char* sampler_name(u::SamplerBits sampler) {
  switch (sampler & u::kAddressModeMask) {
    case u::kClampNone: return "clamp_none";
    case u::kClamp: return "clamp";
    case u::kClampEdge: return "clamp_edge";
    default: return "?";
  }
}

// Read entries are found at block base + sampler value and cast to the family's type.
template <typename Fn>
Fn entry(const u::EntryPtr* table, int block, u::SamplerBits sampler) {
  return reinterpret_cast<Fn>(table[block + sampler]);
}

void read_2d_float(const Tables& t, const u::ImageDescriptor& d, int x, int y,
                   u::SamplerBits sampler) {
  const auto read = entry<u::ReadFi2DFn>(t.transposed, u::slots::kRead2D_fi, sampler);
  const u::float4 c = read(&d, u::Coord2{x, y});
  std::printf("2D       float (%2d, %2d)     %-10s -> (%.2f, %.2f, %.2f, %.2f)\n", x, y,
              sampler_name(sampler), c[0], c[1], c[2], c[3]);
}

void read_2d_uint(const Tables& t, const u::ImageDescriptor& d, int x, int y,
                  u::SamplerBits sampler) {
  const auto read = entry<u::ReadUi2DFn>(t.transposed, u::slots::kRead2D_ui, sampler);
  // The uint-result entry is the int-result function: its lanes are read as unsigned.
  const u::uint4 c = reinterpret_cast<u::uint4>(read(&d, u::Coord2{x, y}));
  std::printf("2D       uint  (%2d, %2d)     %-10s -> (%u, %u, %u, %u)\n", x, y,
              sampler_name(sampler), c[0], c[1], c[2], c[3]);
}

// Float coordinates with a sampler: normalized coordinates, bilinear filtering,
// clamp-to-edge (sampler value 0x1A), at the corner shared by four texels.
void read_2d_bilinear(const Tables& t, const u::ImageDescriptor& d, float x, float y) {
  const u::SamplerBits sampler = u::make_sampler(u::kClampEdge, true, true);
  const auto read = entry<u::ReadFfFn>(t.transposed, u::slots::kRead2D_ff, sampler);
  const u::float4 c = read(&d, u::float4{x, y, 0.0f, 0.0f});
  std::printf("2D       float (%.3f, %.3f) linear, normalized, clamp_edge -> (%.2f, %.2f, %.2f, %.2f)\n",
              x, y, c[0], c[1], c[2], c[3]);
}

void read_2d_array_float(const Tables& t, const u::ImageDescriptor& d, int x, int y,
                         int layer, u::SamplerBits sampler) {
  const auto read = entry<u::ReadFi3DFn>(t.transposed, u::slots::kRead2DArray_fi, sampler);
  const u::float4 c = read(&d, u::int4{x, y, layer, 0});
  std::printf("2D array float (%2d, %2d, %2d) %-10s -> (%.2f, %.2f, %.2f, %.2f)\n", x, y,
              layer, sampler_name(sampler), c[0], c[1], c[2], c[3]);
}

// vzeroupper: the upper halves of the ymm registers clean, so that SSE code (the SSE41
// and SSE3 entries) runs at full speed. Only for a processor with AVX.
[[gnu::target("avx")]] void clear_upper_halves() { _mm256_zeroupper(); }

bool runs(const char* isa) {
  if (std::strcmp(isa, "SSE3") == 0) return __builtin_cpu_supports("sse3");
  const bool sse41 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
  if (std::strcmp(isa, "SSE41") == 0) return sse41;
  return sse41 && __builtin_cpu_supports("avx");
}

// A row of bilinear reads as a kernel loop makes them (unnormalized coordinates,
// clamp_edge, x = i + 0.75 for i = 0..3), through every variant this processor runs:
// all give the same red values.
void read_row_bilinear(void* library, const u::ImageDescriptor& d, float y) {
  const u::SamplerBits sampler = u::make_sampler(u::kClampEdge, false, true);
  const bool avx = __builtin_cpu_supports("avx");
  for (const char* isa : {"AVX10", "SSE41", "SSE3"}) {
    Tables t;
    if (!runs(isa) || !load_tables(library, isa, t)) continue;
    const auto read = entry<u::ReadFfFn>(t.transposed, u::slots::kRead2D_ff, sampler);
    const bool sse_entry = std::strcmp(isa, "AVX10") != 0;
    float red[4];
    for (int i = 0; i < 4; ++i) {
      // The counter converted as a whole vector (cvtdq2ps): no merge into a register
      // that the previous call may have written last.
      const __m128 x = _mm_add_ps(_mm_cvtepi32_ps(_mm_set1_epi32(i)), _mm_set1_ps(0.75f));
      const u::float4 coord = {_mm_cvtss_f32(x), y, 0.0f, 0.0f};
      if (sse_entry && avx) clear_upper_halves();
      red[i] = read(&d, coord)[0];
    }
    std::printf("2D row   %-5s y = %.2f  linear, unnormalized, clamp_edge -> red %.3f %.3f %.3f %.3f\n",
                isa, y, red[0], red[1], red[2], red[3]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s path/to/libunorm8_1rgb.so\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  const char* isa = best_isa();
  if (!isa) {
    std::fprintf(stderr, "this processor has no SSE3\n");
    return 1;
  }
  // Check that all six tables are there and keep the pair this processor runs.
  Tables tables;
  for (const char* variant : {"AVX10", "SSE41", "SSE3"}) {
    Tables t;
    if (!load_tables(library, variant, t)) return 1;
    if (std::strcmp(variant, isa) == 0) tables = t;
  }
  std::printf("variant: %s\n", tables.isa);

  Image image;
  const u::ImageDescriptor image2d = image.describe(false);
  const u::ImageDescriptor array = image.describe(true);

  read_2d_float(tables, image2d, 1, 2, u::kClampNone);
  read_2d_uint(tables, image2d, 3, 1, u::kClampNone);
  read_2d_uint(tables, image2d, -2, 7, u::kClampEdge);  // lands on (0, 2)
  read_2d_array_float(tables, array, 2, 1, 1, u::kClampNone);
  read_2d_bilinear(tables, image2d, 0.5f, 2.0f / 3.0f);  // texels (1..2, 1..2) blended
  read_row_bilinear(library, image2d, 1.5f);
  read_2d_float(tables, image2d, 5, 1, u::kClampEdge);  // lands on (3, 1)
  read_2d_float(tables, image2d, 5, 1, u::kClamp);      // border colour

  dlclose(library);
  return 0;
}
