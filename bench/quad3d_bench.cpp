// Four-wide 3D reads against four single-pixel 3D reads of the same pixels. Every
// family here counts pixels and is measured against the same scalar model of the
// four-wide read, so the ratios of the families compare directly.
#include <random>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "support/image.h"
#include "support/records.h"
#include "support/reference_quad3d.h"

namespace u8b {
namespace {

using unorm8_1rgb::kClamp;
using unorm8_1rgb::kClampEdge;
using unorm8_1rgb::SamplerBits;
namespace slots = unorm8_1rgb::slots;

constexpr std::size_t kCalls = 256;  // four pixels each

// A 64^3 volume; coordinates in [-0.1, 1.1) normalized (the same in texels otherwise),
// x[4], y[4], z[4] per group of four pixels.
struct Scene {
  u8t::GuardedImage volume{{64, 64, 64}};
  unorm8_1rgb::ImageDescriptor d{};
  std::vector<float> quads[2];  // [normalized]
  Scene() {
    volume.fill_random(21);
    d = u8t::describe(volume, u8t::ImageKind::k3D);
    std::mt19937 rng(22);
    std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
    for (std::size_t i = 0; i < 12 * kCalls; ++i) {
      const float v = unit(rng);
      quads[0].push_back(v * 64);
      quads[1].push_back(v);
    }
  }
};

const Scene& scene() {
  static const Scene s;
  return s;
}

void add_quad_read(const std::string& words, SamplerBits sampler) {
  const bool normalized = (sampler & unorm8_1rgb::kNormalizedCoords) != 0;
  const auto model = [=] {
    const Scene& s = scene();
    const float* c = s.quads[normalized].data();
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kCalls; ++i, c += 12)
      sum += u8t::ref::read4_3d(s.d, s.volume, sampler, false, c, c + 4, c + 8, u8t::Isa::kSSE41)
                 .bits[0];
    benchmark::DoNotOptimize(sum);
  };
  for (bool transposed : {false, true}) {
    add_family("read4_3d_ff_" + words + (transposed ? "_transposed" : ""), 4 * kCalls, model,
               [=](const u8t::Variant& v) {
                 const Scene& s = scene();
                 const unorm8_1rgb::EntryPtr e = transposed
                                                     ? v.transposed[slots::kRead4_3D_T + sampler]
                                                     : v.table[slots::kRead4_3D + sampler];
                 benchmark::DoNotOptimize(
                     loops_of(v).read4_3d(e, &s.d, s.quads[normalized].data(), kCalls));
               });
  }
  // The same pixels through four calls of the single-pixel 3D read.
  add_family("read_3d_ff_" + words + "_four_calls", 4 * kCalls, model,
             [=](const u8t::Variant& v) {
               const Scene& s = scene();
               benchmark::DoNotOptimize(loops_of(v).read_3d_by_four(
                   v.transposed[slots::kRead3D_ff + sampler], &s.d, s.quads[normalized].data(),
                   kCalls));
             });
}

const AddBenchmarks kQuad3D([] {
  add_quad_read("normalized_nearest_clamp_edge",
                unorm8_1rgb::make_sampler(kClampEdge, true, false));
  add_quad_read("normalized_linear_clamp_edge", unorm8_1rgb::make_sampler(kClampEdge, true, true));
  add_quad_read("unnormalized_linear_clamp", unorm8_1rgb::make_sampler(kClamp, false, true));
});

}  // namespace
}  // namespace u8b
