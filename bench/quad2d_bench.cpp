// Four-wide 2D reads, per fetch path, against four single-pixel 2D reads of the same
// pixels. Every family counts pixels and is measured against the same scalar model of
// the four-wide read, so the ratios of the families compare directly.
#include <random>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "support/image.h"
#include "support/records.h"
#include "support/reference_quad.h"

namespace u8b {
namespace {

using unorm8_1rgb::SamplerBits;
namespace slots = unorm8_1rgb::slots;

constexpr std::size_t kCalls = 256;  // four pixels each
constexpr int kExtent = 256;

// Quads of unnormalized coordinates on a 256 x 256 image, x[4] then y[4] per call, in
// the arrangement that selects a fetch path: four consecutive columns of one row,
// every second column of one row, or four scattered pixels. Nearest lanes sit on
// texel centres, bilinear ones between texels (two columns and two rows each).
enum class Arrangement { kContiguous, kStrideTwo, kScattered };

std::vector<float> make_quads(Arrangement a, bool between, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> start(0, kExtent - 9);
  std::uniform_real_distribution<float> fraction(0.55f, 0.95f);
  std::vector<float> quads;
  for (std::size_t i = 0; i < kCalls; ++i) {
    const float f = between ? fraction(rng) : 0.5f;
    const float x0 = static_cast<float>(start(rng)) + f;
    const float y0 = static_cast<float>(start(rng)) + (between ? fraction(rng) : 0.5f);
    float x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      switch (a) {
        case Arrangement::kContiguous:
          x[k] = x0 + static_cast<float>(k);
          y[k] = y0;
          break;
        case Arrangement::kStrideTwo:
          x[k] = x0 + static_cast<float>(2 * k);
          y[k] = y0;
          break;
        case Arrangement::kScattered:
          x[k] = static_cast<float>(start(rng)) + (between ? fraction(rng) : 0.5f);
          y[k] = static_cast<float>(start(rng)) + (between ? fraction(rng) : 0.5f);
          break;
      }
    }
    quads.insert(quads.end(), x, x + 4);
    quads.insert(quads.end(), y, y + 4);
  }
  return quads;
}

struct Scene {
  u8t::GuardedImage image{{kExtent, kExtent, 1}};
  unorm8_1rgb::ImageDescriptor d{};
  Scene() {
    image.fill_random(31);
    d = u8t::describe(image, u8t::ImageKind::k2D);
  }
};

const Scene& scene() {
  static const Scene s;
  return s;
}

void add_plan(const std::string& name, SamplerBits sampler, Arrangement a, bool between) {
  const std::vector<float> quads = make_quads(a, between, 40 + static_cast<std::uint32_t>(a));
  const auto model = [=] {
    const Scene& s = scene();
    const float* c = quads.data();
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kCalls; ++i, c += 8)
      sum += u8t::ref::read4_2d(s.d, s.image, sampler, false, c, c + 4, u8t::Isa::kSSE41)
                 .values.bits[0];
    benchmark::DoNotOptimize(sum);
  };
  for (bool transposed : {false, true}) {
    add_family(
        name + (transposed ? "_transposed" : ""), 4 * kCalls, model, [=](const u8t::Variant& v) {
          const unorm8_1rgb::EntryPtr e = transposed ? v.transposed[slots::kRead4_2D_T + sampler]
                                                     : v.table[slots::kRead4_2D + sampler];
          benchmark::DoNotOptimize(loops_of(v).read4_2d(e, &scene().d, quads.data(), kCalls));
        });
  }
  // The same pixels through four calls of the single-pixel 2D read.
  add_family(name + "_four_calls", 4 * kCalls, model, [=](const u8t::Variant& v) {
    benchmark::DoNotOptimize(loops_of(v).read_2d_by_four(v.transposed[slots::kRead2D_ff + sampler],
                                                         &scene().d, quads.data(), kCalls));
  });
}

const AddBenchmarks kQuad2D([] {
  const SamplerBits nearest = 0x02, linear = 0x12;  // unnormalized, clamp_edge
  add_plan("read4_2d_nearest_contiguous", nearest, Arrangement::kContiguous, false);
  add_plan("read4_2d_nearest_gather", nearest, Arrangement::kScattered, false);
  add_plan("read4_2d_linear_contiguous", linear, Arrangement::kContiguous, true);
  add_plan("read4_2d_linear_stride_two", linear, Arrangement::kStrideTwo, true);
  add_plan("read4_2d_linear_gather", linear, Arrangement::kScattered, true);
});

}  // namespace
}  // namespace u8b
