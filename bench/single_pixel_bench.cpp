// Single-pixel reads and writes.
#include <cstring>
#include <random>
#include <vector>

#include "bench_registry.h"
#include "support/image.h"
#include "support/records.h"
#include "support/reference.h"
#include "support/reference_sampling.h"
#include "support/reference_write.h"

namespace u8b {
namespace {

using unorm8_1rgb::kClampEdge;
namespace slots = unorm8_1rgb::slots;

// Also the item count given to add_family, so each body must handle exactly this many pixels per
// iteration or the rates come out wrong.
constexpr std::size_t kCalls = 1024;

// One image and one set of inputs shared by every family below. The vectors hold 4 * kCalls
// elements each, so call i starts at element 4 * i in all of them. The seeds are fixed, so runs
// see the same pixels.
struct Scene {
  u8t::GuardedImage image{{256, 256, 1}};
  unorm8_1rgb::ImageDescriptor d{};
  std::vector<std::int32_t> int_coords;      // around and inside the image
  std::vector<std::int32_t> inside_coords;   // inside the image
  std::vector<float> normalized_coords;      // in [-0.1, 1.1)
  std::vector<float> colours;                // in [-0.1, 1.1)
  Scene() {
    image.fill_random(7);
    d = u8t::describe(image, u8t::ImageKind::k2D);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
    for (std::size_t i = 0; i < kCalls; ++i) {
      for (int k = 0; k < 4; ++k) {
        // The range is -20 to 279, so on a 256-wide axis 44 of the 300 values fall outside and
        // need clamping. The cast comes before the subtraction because rng() is unsigned: 5 - 20
        // would wrap instead of giving -15. All vectors draw from one generator, so adding or
        // moving a draw changes every value after it.
        int_coords.push_back(k < 2 ? static_cast<std::int32_t>(rng() % 300) - 20 : 0);
        // From 0 to 255 only, because the scalar write model uses these as an address without
        // clamping.
        inside_coords.push_back(k < 2 ? static_cast<std::int32_t>(rng() % 256) : 0);
        normalized_coords.push_back(k < 2 ? unit(rng) : 0.0f);
        colours.push_back(unit(rng));
      }
    }
  }
};

// Built at the first call, which comes from a benchmark body and not from static initialization.
// The object then stays in place, so pointers into it remain valid for the whole run.
const Scene& scene() {
  static const Scene s;
  return s;
}

// The constructor only queues this lambda; main calls it later, once the options are known. Model
// and entry read the same coordinates, so their rates compare directly.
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
        // The sampler bits are added to the slot base to pick the entry, so they must match the
        // addressing mode given to the model above.
        benchmark::DoNotOptimize(loops_of(v).read_fi_2d(v.transposed[slots::kRead2D_fi + kClampEdge],
                                                        &s.d, s.int_coords.data(), kCalls));
      });
});

// Float-coordinate reads with normalized coordinates and clamp-to-edge.
void add_float_read(const char* family, unorm8_1rgb::SamplerBits sampler, bool linear) {
  // The bodies run after this function has returned, so they capture sampler and linear by value.
  add_family(
      family, kCalls,
      [=] {
        const Scene& s = scene();
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < kCalls; ++i) {
          const float* c = &s.normalized_coords[4 * i];
          // The model chooses its filter by the flag while the entry gets it from the sampler
          // bits, so callers must keep the two in agreement, or the ratio would compare different
          // filters.
          sum += (linear ? u8t::ref::read_2d_linear(s.d, s.image, sampler, c, u8t::Isa::kSSE41)
                         : u8t::ref::read_2d_nearest(s.d, s.image, sampler, true, c,
                                                     u8t::Isa::kSSE41))
                     .bits[0];
        }
        benchmark::DoNotOptimize(sum);
      },
      [=](const u8t::Variant& v) {
        const Scene& s = scene();
        benchmark::DoNotOptimize(loops_of(v).read_ff(v.transposed[slots::kRead2D_ff + sampler],
                                                     &s.d, s.normalized_coords.data(), kCalls));
      });
}

const AddBenchmarks kFloatCoord([] {
  add_float_read("read_2d_ff_normalized_nearest_clamp_edge",
                 unorm8_1rgb::make_sampler(kClampEdge, true, false), false);
  add_float_read("read_2d_ff_normalized_linear_clamp_edge",
                 unorm8_1rgb::make_sampler(kClampEdge, true, true), true);
});

// Both bodies write the same colours to the same pixels of the shared image.
const AddBenchmarks kWrite([] {
  add_family(
      "write_2d_fi", kCalls,
      [] {
        const Scene& s = scene();
        // Worked out once per iteration, so its cost is spread over 1024 pixels.
        const auto scaling = u8t::ref::write_scaling(u8t::standard_constants().write);
        for (std::size_t i = 0; i < kCalls; ++i) {
          const std::int32_t* c = &s.inside_coords[4 * i];
          const std::uint32_t word = u8t::ref::pack_pixel(&s.colours[4 * i], scaling);
          // The pitch counts bytes and a pixel takes four: with a pitch of 1024, column 3 of row 2
          // starts at byte 2060. A const Scene still allows this, since only the pointer is const
          // and not the pixels.
          std::memcpy(s.d.data + c[1] * s.d.rowPitch + 4 * c[0], &word, sizeof word);
        }
        // With no result to keep, this makes the compiler treat the stored pixels as read, so the
        // stores cannot be dropped.
        benchmark::ClobberMemory();
      },
      [](const u8t::Variant& v) {
        const Scene& s = scene();
        loops_of(v).write_2d_f(v.transposed[slots::kWrite2D_fi], &s.d, s.colours.data(),
                               s.inside_coords.data(), kCalls);
        benchmark::ClobberMemory();
      });
});

}  // namespace
}  // namespace u8b
