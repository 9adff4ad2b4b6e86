// Single-pixel 3D trilinear and 2D-array bilinear reads.
#include <random>
#include <vector>

#include "bench_registry.h"
#include "support/image.h"
#include "support/records.h"
#include "support/reference_volume.h"

namespace u8b {
namespace {

using unorm8_1rgb::kClamp;
using unorm8_1rgb::kClampEdge;
namespace slots = unorm8_1rgb::slots;

// Times a reference reader and each variant's entry on the same random coordinates, for trilinear
// volume reads and bilinear array reads. One lazily built scene owns the images, their descriptors
// and four coordinate lists. The registration helper derives the matching list from the sampler's
// coordinate bit and the volume flag, then registers both loops as one family. This count sizes
// the lists as well as the loops, at four floats per call.
constexpr std::size_t kCalls = 1024;

// A 64^3 volume and a 256 x 256 array of 8 layers; normalized coordinates in
// [-0.1, 1.1) (unnormalized ones the same in texels) and layer coordinates in [-1, 9).
struct Scene {
  u8t::GuardedImage volume{{64, 64, 64}};
  u8t::GuardedImage array{{256, 256, 8}};
  unorm8_1rgb::ImageDescriptor volume_d{}, array_d{};
  std::vector<float> volume_normalized, volume_texels, array_normalized, array_texels;
  Scene() {
    volume.fill_random(7);
    array.fill_random(8);
    volume_d = u8t::describe(volume, u8t::ImageKind::k3D);
    array_d = u8t::describe(array, u8t::ImageKind::k2DArray);
    // The fixed seed gives the same coordinates on every run, so figures from separate runs cover
    // the same sample points.
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> unit(-0.1f, 1.1f), layer(-1.0f, 9.0f);
    for (std::size_t i = 0; i < kCalls; ++i) {
      for (int k = 0; k < 4; ++k) {
        // One draw feeds both lists, so u = 0.5 is stored as 0.5 and as texel 32. Values outside
        // [0, 1) put some samples beyond the edge, where the clamp mode matters. The fourth draw
        // is replaced by 0.
        const float u = unit(rng);
        volume_normalized.push_back(k < 3 ? u : 0.0f);
        volume_texels.push_back(k < 3 ? u * 64 : 0.0f);
      }
      // Only x and y are scaled to texels; the layer is the same number in both lists, and its
      // range reaches past layers 0 and 7.
      const float x = unit(rng), y = unit(rng), z = layer(rng);
      array_normalized.insert(array_normalized.end(), {x, y, z, 0.0f});
      array_texels.insert(array_texels.end(), {x * 256, y * 256, z, 0.0f});
    }
  }
};

const Scene& scene() {
  static const Scene s;
  return s;
}

// `block` is the first slot of a read family and `volume` must agree with it, because the flag
// alone selects the descriptor and the coordinates.
void add_read(const char* family, int block, unorm8_1rgb::SamplerBits sampler, bool volume) {
  const bool normalized = (sampler & unorm8_1rgb::kNormalizedCoords) != 0;
  add_family(
      family, kCalls,
      [=] {
        const Scene& s = scene();
        const std::vector<float>& coords =
            volume ? (normalized ? s.volume_normalized : s.volume_texels)
                   : (normalized ? s.array_normalized : s.array_texels);
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < kCalls; ++i) {
          const float* c = &coords[4 * i];
          // The reference is pinned to the SSE4.1 behaviour, whichever variant it is set against.
          // Adding up the first channel's bits keeps each read in use.
          sum += (volume ? u8t::ref::read_3d_linear(s.volume_d, s.volume, sampler, c,
                                                    u8t::Isa::kSSE41)
                         : u8t::ref::read_2d_arr_linear(s.array_d, s.array, sampler, c,
                                                        u8t::Isa::kSSE41))
                     .bits[0];
        }
        benchmark::DoNotOptimize(sum);
      },
      [=](const u8t::Variant& v) {
        const Scene& s = scene();
        const std::vector<float>& coords =
            volume ? (normalized ? s.volume_normalized : s.volume_texels)
                   : (normalized ? s.array_normalized : s.array_texels);
        // The sampler bits are the offset within the family's block of slots, so the entry picked
        // here has the same sampler as the reference loop.
        benchmark::DoNotOptimize(loops_of(v).read_ff(v.transposed[block + sampler],
                                                     volume ? &s.volume_d : &s.array_d,
                                                     coords.data(), kCalls));
      });
}

const AddBenchmarks kVolume([] {
  add_read("read_3d_ff_normalized_linear_clamp_edge", slots::kRead3D_ff,
           unorm8_1rgb::make_sampler(kClampEdge, true, true), true);
  add_read("read_3d_ff_unnormalized_linear_clamp", slots::kRead3D_ff,
           unorm8_1rgb::make_sampler(kClamp, false, true), true);
  add_read("read_2d_arr_ff_normalized_linear_clamp_edge", slots::kRead2DArray_ff,
           unorm8_1rgb::make_sampler(kClampEdge, true, true), false);
  add_read("read_2d_arr_ff_unnormalized_linear_clamp", slots::kRead2DArray_ff,
           unorm8_1rgb::make_sampler(kClamp, false, true), false);
});

}  // namespace
}  // namespace u8b
