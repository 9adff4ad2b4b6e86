// Cycles per pixel of the hot reads and writes on a 1024 x 1024 image (a 128 x 128 x 64
// volume for 3D), unnormalized coordinates, clamp-to-edge: for each family, fetch plan
// and variant a throughput figure (independent calls) and a latency figure (each call's
// coordinates depend on the previous result). The report turns ns per pixel into
// cycles with the clock measured in the same run. The reads sample a window of the
// image (192 x 192 texels; 48 x 48 x 32 of the volume) whose lines stay in the level-2
// cache, so that the figures are the entries' own rather than the memory's.
//
//   px/<family>[.latency]/<ISA>        pixels per iteration = the figure's unit
//   threads/<family>/<ISA>/threads:N   the same reads from N threads on one image
//   host/<effect>/<ISA>                the host's side of the calling convention
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_registry.h"
#include "clock.h"
#include "speed_loops.h"
#include "support/image.h"
#include "support/records.h"

namespace u8b {
namespace {

using unorm8_1rgb::EntryPtr;
using unorm8_1rgb::kClampEdge;
using unorm8_1rgb::make_sampler;
using unorm8_1rgb::SamplerBits;
namespace slots = unorm8_1rgb::slots;

constexpr int kExtent = 1024;
constexpr std::size_t kCalls = 1024;  // calls per iteration
constexpr int kWindow = 192, kWindowStart = 300;  // texels sampled: [300, 492) per axis
const SamplerBits kNearest = make_sampler(kClampEdge, false, false);  // 0x02
const SamplerBits kLinear = make_sampler(kClampEdge, false, true);    // 0x12

const SpeedLoops& speed_loops_of(const u8t::Variant& v) {
  return of_variant(v, speed_loops_SSE3, speed_loops_SSE41, speed_loops_AVX10);
}

struct Scene {
  u8t::GuardedImage image{{kExtent, kExtent, 1}};
  u8t::GuardedImage volume{{128, 128, 64}};
  unorm8_1rgb::ImageDescriptor d{}, volume_d{};
  Scene() {
    image.fill_random(51);
    volume.fill_random(52);
    d = u8t::describe(image, u8t::ImageKind::k2D);
    volume_d = u8t::describe(volume, u8t::ImageKind::k3D);
  }
};
Scene& scene() {
  static Scene s;
  return s;
}

// Fetch plans of the four- and eight-wide reads, chosen by the coordinates: lanes at
// consecutive columns of one row, at every second column of one row, scattered, or
// each call one of the three at random. Bilinear lanes lie between texels (two
// columns and two rows each), nearest ones anywhere in a texel.
enum class Plan { kContiguous, kStrideTwo, kGather, kMix };

std::vector<float> wide_coords(Plan plan, int width, bool linear, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> start(kWindowStart, kWindowStart + kWindow - 2 * width - 2),
      pick(0, 2);
  std::uniform_real_distribution<float> fraction(linear ? 0.55f : 0.05f, 0.95f);
  std::vector<float> out;
  for (std::size_t i = 0; i < kCalls; ++i) {
    const Plan p = plan == Plan::kMix ? static_cast<Plan>(pick(rng)) : plan;
    const float x0 = static_cast<float>(start(rng)) + fraction(rng);
    const float y0 = static_cast<float>(start(rng)) + fraction(rng);
    std::vector<float> x(width), y(width);
    for (int k = 0; k < width; ++k) {
      x[k] = p == Plan::kContiguous  ? x0 + static_cast<float>(k)
             : p == Plan::kStrideTwo ? x0 + static_cast<float>(2 * k)
                                     : static_cast<float>(start(rng)) + fraction(rng);
      y[k] = p == Plan::kGather ? static_cast<float>(start(rng)) + fraction(rng) : y0;
    }
    out.insert(out.end(), x.begin(), x.end());
    out.insert(out.end(), y.begin(), y.end());
  }
  return out;
}

// (x, y, 0, 0) per call inside the window (bilinear: two taps per axis).
std::vector<float> single_coords(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(kWindowStart + 1.0f, kWindowStart + kWindow - 1.0f);
  std::vector<float> out;
  for (std::size_t i = 0; i < kCalls; ++i) out.insert(out.end(), {u(rng), u(rng), 0.0f, 0.0f});
  return out;
}

// x[4], y[4], z[4] per call inside the volume's window.
std::vector<float> volume_coords(std::uint32_t seed) {
  std::mt19937 rng(seed);
  const float start[3] = {40, 40, 16}, extent[3] = {48, 48, 32};
  std::vector<float> out;
  for (std::size_t i = 0; i < kCalls; ++i)
    for (int axis = 0; axis < 3; ++axis) {
      std::uniform_real_distribution<float> u(start[axis] + 0.6f,
                                              start[axis] + extent[axis] - 0.6f);
      for (int k = 0; k < 4; ++k) out.push_back(u(rng));
    }
  return out;
}

// An opaque 0.0: the compiler cannot fold the latency loops' link.
volatile float g_zero = 0.0f;

// Each figure carries the clock read right before and after its own timing (the
// counter GHz, which the report uses for its cycles): on a shared machine the clock
// moves between benchmarks.
template <class Body>
void add(const std::string& name, std::size_t pixels, Body body) {
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    const double before = measure_clock_quick();
    for (auto _ : state) body();
    state.counters["GHz"] = 0.5 * (before + measure_clock_quick());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
  });
}

using Throughput = std::uint32_t (*)(EntryPtr, const unorm8_1rgb::ImageDescriptor*,
                                     const float*, std::size_t);
using Latency = std::uint32_t (*)(EntryPtr, const unorm8_1rgb::ImageDescriptor*, const float*,
                                  std::size_t, float);

// The throughput and latency figures of one family in one variant.
void add_pair(const std::string& family, const u8t::Variant& v, EntryPtr e,
              const unorm8_1rgb::ImageDescriptor* d, std::size_t pixels_per_call,
              std::vector<float> coords, Throughput throughput, Latency latency) {
  const std::string isa = v.name;
  add("px/" + family + "/" + isa, kCalls * pixels_per_call,
      [=] { benchmark::DoNotOptimize(throughput(e, d, coords.data(), kCalls)); });
  add("px/" + family + ".latency/" + isa, kCalls * pixels_per_call,
      [=] { benchmark::DoNotOptimize(latency(e, d, coords.data(), kCalls, g_zero)); });
}

const char* plan_name(Plan p) {
  switch (p) {
    case Plan::kContiguous:
      return "contiguous";
    case Plan::kStrideTwo:
      return "stride_two";
    case Plan::kGather:
      return "gather";
    case Plan::kMix:
      return "mix";
  }
  return "?";
}

const AddBenchmarks kSpeed([] {
  Scene& s = scene();
  for (const u8t::Variant& v : u8t::variants()) {
    if (!v.supported()) continue;
    const SpeedLoops& l = speed_loops_of(v);
    add_pair("single_nearest", v, v.transposed[slots::kRead2D_ff + kNearest], &s.d, 1,
             single_coords(1), l.single, l.single_chain);
    add_pair("single_bilinear", v, v.transposed[slots::kRead2D_ff + kLinear], &s.d, 1,
             single_coords(2), l.single, l.single_chain);
    for (Plan p : {Plan::kContiguous, Plan::kStrideTwo, Plan::kGather, Plan::kMix}) {
      const std::string plan = plan_name(p);
      add_pair("quad_nearest_" + plan, v, v.table[slots::kRead4_2D + kNearest], &s.d, 4,
               wide_coords(p, 4, false, 10 + static_cast<int>(p)), l.quad2d, l.quad2d_chain);
      add_pair("quad_bilinear_" + plan, v, v.table[slots::kRead4_2D + kLinear], &s.d, 4,
               wide_coords(p, 4, true, 20 + static_cast<int>(p)), l.quad2d, l.quad2d_chain);
    }
    add_pair("quad_bilinear_contiguous_transposed", v, v.transposed[slots::kRead4_2D_T + kLinear],
             &s.d, 4, wide_coords(Plan::kContiguous, 4, true, 20), l.quad2d, l.quad2d_chain);
    add_pair("octet_nearest_contiguous", v, v.table[slots::kRead8_2D + kNearest], &s.d, 8,
             wide_coords(Plan::kContiguous, 8, false, 30), l.octet2d, l.octet2d_chain);
    add_pair("octet_bilinear_contiguous", v, v.table[slots::kRead8_2D + kLinear], &s.d, 8,
             wide_coords(Plan::kContiguous, 8, true, 31), l.octet2d, l.octet2d_chain);
    add_pair("quad3d_trilinear", v, v.table[slots::kRead4_3D + kLinear], &s.volume_d, 4,
             volume_coords(40), l.quad3d, l.quad3d_chain);
    add_pair("quad3d_trilinear_transposed", v, v.transposed[slots::kRead4_3D_T + kLinear],
             &s.volume_d, 4, volume_coords(40), l.quad3d, l.quad3d_chain);

    // Writes: four-pixel row writes at random places, span writes of whole rows.
    {
      std::mt19937 rng(60);
      std::uniform_real_distribution<float> colour(-0.1f, 1.1f);
      std::vector<float> colours(16 * kCalls);
      for (float& c : colours) c = colour(rng);
      std::vector<std::int32_t> coords;
      for (std::size_t i = 0; i < kCalls; ++i)
        coords.insert(coords.end(), {static_cast<std::int32_t>(rng() % (kExtent / 4)) * 4,
                                     static_cast<std::int32_t>(rng() % kExtent)});
      const EntryPtr row = v.table[slots::kWrite4_2D];
      const auto row_write4 = l.row_write4;
      const unorm8_1rgb::ImageDescriptor* d = &s.d;
      add(std::string("px/row_write4/") + v.name, 4 * kCalls, [=] {
        row_write4(row, d, colours.data(), coords.data(), kCalls);
        benchmark::ClobberMemory();
      });
      const auto span = reinterpret_cast<unorm8_1rgb::WriteArray2DFn>(v.table[slots::kWriteArray2D]);
      auto row_colours = std::make_shared<std::vector<unorm8_1rgb::float4>>(kExtent);
      for (auto& c : *row_colours) c = unorm8_1rgb::float4{colour(rng), colour(rng), colour(rng), 1.0f};
      add(std::string("px/span_write/") + v.name, kExtent, [=] {
        static std::int64_t y = 0;
        y = (y + 37) % kExtent;
        benchmark::DoNotOptimize(span(d, 0, y, kExtent, row_colours->data()));
        benchmark::ClobberMemory();
      });
    }
  }
});

// The same reads from 1, 2, 4, 8 and all cores on one image, each thread storing its
// results into its own buffer (the test suite checks that every thread's results equal
// the one-thread results bit for bit).
const AddBenchmarks kThreads([] {
  Scene& s = scene();
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<int> counts = {1, 2, 4, 8};
  counts.erase(std::remove_if(counts.begin(), counts.end(), [&](int n) { return n >= cores; }),
               counts.end());
  counts.push_back(cores);
  for (const u8t::Variant& v : u8t::variants()) {
    if (!v.supported()) continue;
    const SpeedLoops& l = speed_loops_of(v);
    const unorm8_1rgb::ImageDescriptor* d = &s.d;
    const auto single_into = l.single_into;
    const auto quad2d_into = l.quad2d_into;
    const EntryPtr single = v.transposed[slots::kRead2D_ff + kLinear];
    const EntryPtr quad = v.table[slots::kRead4_2D + kLinear];
    const std::vector<float> single_c = single_coords(70);
    const std::vector<float> quad_c = wide_coords(Plan::kMix, 4, true, 71);
    auto* b1 = benchmark::RegisterBenchmark(
        (std::string("threads/single_bilinear/") + v.name).c_str(),
        [=](benchmark::State& state) {
          std::vector<float> out(4 * kCalls);
          const double before = measure_clock_quick();
          for (auto _ : state) single_into(single, d, single_c.data(), kCalls, out.data());
          state.counters["GHz"] = benchmark::Counter(0.5 * (before + measure_clock_quick()),
                                                     benchmark::Counter::kAvgThreads);
          state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCalls));
        });
    auto* b2 = benchmark::RegisterBenchmark(
        (std::string("threads/quad_bilinear_mix/") + v.name).c_str(),
        [=](benchmark::State& state) {
          std::vector<float> out(16 * kCalls);
          const double before = measure_clock_quick();
          for (auto _ : state) quad2d_into(quad, d, quad_c.data(), kCalls, out.data());
          state.counters["GHz"] = benchmark::Counter(0.5 * (before + measure_clock_quick()),
                                                     benchmark::Counter::kAvgThreads);
          state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 4 * kCalls));
        });
    for (auto* b : {b1, b2}) {
      for (int n : counts) b->Threads(n);
      b->UseRealTime();
    }
  }
});

// The host's side of the calling convention, from code built for AVX.
const AddBenchmarks kHost([] {
  const u8t::Variant& avx = u8t::variants()[2];
  if (!avx.supported()) return;
  Scene& s = scene();
  const unorm8_1rgb::ImageDescriptor* d = &s.d;
  // (a) A row of bilinear reads whose x comes from a conversion that merges into xmm5:
  // as the host emits it, and with the host's own cure (xmm5 zeroed first).
  const auto merge_row = speed_loops_AVX10.merge_row;
  for (const u8t::Variant& v : u8t::variants()) {
    if (v.isa != u8t::Isa::kAVX10) continue;
    for (SamplerBits sampler : {kLinear, kNearest}) {
      const EntryPtr e = v.transposed[slots::kRead2D_ff + sampler];
      const std::string what = sampler == kLinear ? "bilinear" : "nearest";
      add("host/merge_xmm5_" + what + "/" + v.name, kCalls,
          [=] { benchmark::DoNotOptimize(merge_row(e, d, 100.25f, kCalls, false)); });
      add("host/merge_xmm5_" + what + "_broken/" + v.name, kCalls,
          [=] { benchmark::DoNotOptimize(merge_row(e, d, 100.25f, kCalls, true)); });
    }
  }
  // (b) SSE entries called from AVX code: upper halves clean, dirty, and dirty but
  // cleared with vzeroupper before each call.
  const auto dirty_upper = speed_loops_AVX10.dirty_upper;
  const std::vector<float> coords = single_coords(80);
  for (const u8t::Variant& v : u8t::variants()) {
    if (!v.supported()) continue;
    const EntryPtr e = v.transposed[slots::kRead2D_ff + kLinear];
    add(std::string("host/upper_clean/") + v.name, kCalls,
        [=] { benchmark::DoNotOptimize(dirty_upper(e, d, coords.data(), kCalls, false, false)); });
    add(std::string("host/upper_dirty/") + v.name, kCalls,
        [=] { benchmark::DoNotOptimize(dirty_upper(e, d, coords.data(), kCalls, true, false)); });
    add(std::string("host/upper_dirty_vzeroupper/") + v.name, kCalls,
        [=] { benchmark::DoNotOptimize(dirty_upper(e, d, coords.data(), kCalls, true, true)); });
  }
});

}  // namespace
}  // namespace u8b
