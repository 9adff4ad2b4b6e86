// Single-pixel reads and writes.
#include <random>
#include <vector>

#include "bench_registry.h"
#include "support/image.h"
#include "support/records.h"
#include "support/reference.h"

namespace u8b {
namespace {

using unorm8_1rgb::kClampEdge;
namespace slots = unorm8_1rgb::slots;

constexpr std::size_t kCalls = 1024;

struct Scene {
  u8t::GuardedImage image{{256, 256, 1}};
  unorm8_1rgb::ImageDescriptor d{};
  std::vector<std::int32_t> int_coords;
  Scene() {
    image.fill_random(7);
    d = u8t::describe(image, u8t::ImageKind::k2D);
    std::mt19937 rng(11);
    for (std::size_t i = 0; i < kCalls; ++i) {
      int_coords.push_back(static_cast<std::int32_t>(rng() % 300) - 20);
      int_coords.push_back(static_cast<std::int32_t>(rng() % 300) - 20);
      int_coords.push_back(0);
      int_coords.push_back(0);
    }
  }
};

const Scene& scene() {
  static const Scene s;
  return s;
}

const AddBenchmarks kIntCoord([] {
  add_family(
      "read_2d_fi_clamp_edge", kCalls,
      [] {
        const Scene& s = scene();
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < kCalls; ++i)
          sum += u8t::ref::read_int_coord(s.d, s.image, u8t::ImageKind::k2D, kClampEdge, true,
                                          &s.int_coords[4 * i])
                     .bits[0];
        benchmark::DoNotOptimize(sum);
      },
      [](const u8t::Variant& v) {
        const Scene& s = scene();
        benchmark::DoNotOptimize(loops_of(v).read_fi_2d(v.transposed[slots::kRead2D_fi + kClampEdge],
                                                        &s.d, s.int_coords.data(), kCalls));
      });
});

}  // namespace
}  // namespace u8b
