// Span reads against what they stand for, in one run and per variant, each figure a
// ratio against its baseline (the family's "baseline" entry) and in cycles per pixel
// (nanoseconds times a clock measured here, by a chain of dependent adds):
// - a loop wrapper against the caller's own loop of four-wide reads of the same
//   groups (a wrapper should cost nothing extra);
// - the nearest border-colour row shortcut over the inside of a row against a plain
//   fill of the same output bytes (the store limit), and against the per-group path
//   on the same pixels (a step of (1, 1e-30) keeps every pixel and leaves the shortcut);
// - each path of the clamp-to-edge and the border-colour bilinear spans against the
//   caller's loop of four-wide reads of the same points, and against the store limit.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_registry.h"
#include "clock.h"
#include "span_loops.h"
#include "support/image.h"
#include "support/records.h"

namespace u8b {
namespace {

using unorm8_1rgb::SamplerBits;
namespace slots = unorm8_1rgb::slots;

constexpr std::size_t kPixels = 1024;  // 16 KiB of interleaved output: stays in L1/L2
constexpr std::size_t kGroups = kPixels / 4;

const SpanLoops& span_loops_of(const u8t::Variant& v) {
  return of_variant(v, span_loops_SSE3, span_loops_SSE41, span_loops_AVX10);
}

struct Scene {
  u8t::GuardedImage image{{3 * kPixels + 64, kPixels + 64, 1}};
  unorm8_1rgb::ImageDescriptor d{};
  float* buffer = nullptr;
  SpanTarget target[2];  // interleaved, transposed

  Scene() {
    image.fill_random(7);
    d = u8t::describe(image, u8t::ImageKind::k2D);
    buffer = static_cast<float*>(std::aligned_alloc(64, 16 * kGroups * sizeof(float)));
    target[0] = {false, buffer, {}};
    target[1] = {true, nullptr, {buffer, buffer + 4 * kGroups, buffer + 8 * kGroups, buffer + 12 * kGroups}};
  }
};
const Scene& scene() {
  static const Scene s;
  return s;
}

// Registers `family_<ISA>/baseline` and `family_<ISA>/<ISA>` for every supported variant.
template <class Baseline, class Subject>
void add_pair(const std::string& family, Baseline baseline, Subject subject) {
  for (const u8t::Variant& v : u8t::variants()) {
    if (!v.supported()) continue;
    const u8t::Variant* variant = &v;
    const std::string name = family + "_" + v.name;
    const auto run = [=](auto body) {
      return [=](benchmark::State& state) {
        const double before = measure_clock_quick();
        const auto t0 = std::chrono::steady_clock::now();
        for (auto _ : state) body(*variant);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPixels));
        const double ghz = 0.5 * (before + measure_clock_quick());
        state.counters["GHz"] = ghz;
        state.counters["cycles_per_px"] =
            seconds * 1e9 * ghz / static_cast<double>(state.iterations() * kPixels);
      };
    };
    benchmark::RegisterBenchmark((name + "/baseline").c_str(), run(baseline));
    benchmark::RegisterBenchmark((name + "/" + v.name).c_str(), run(subject));
  }
}

struct Span {
  SamplerBits sampler;
  std::int32_t start;
  float origin[4], step[4];
};

void call_span(const u8t::Variant& v, int layout, const Span& s) {
  const SpanLoops& loops = span_loops_of(v);
  const unorm8_1rgb::EntryPtr e = layout ? v.transposed[slots::kReadArray2D_T + s.sampler]
                                         : v.table[slots::kReadArray2D + s.sampler];
  benchmark::DoNotOptimize(
      loops.span(e, &scene().d, s.start, kPixels, s.origin, s.step, scene().target[layout]));
  benchmark::ClobberMemory();
}

// The same groups by the caller's own loop of four-wide reads.
void call_four_wide_loop(const u8t::Variant& v, int layout, const Span& s) {
  const unorm8_1rgb::EntryPtr read4 =
      layout ? v.transposed[slots::kRead4_2D_T + s.sampler] : v.table[slots::kRead4_2D + s.sampler];
  span_loops_of(v).four_wide_loop(read4, &scene().d, s.start, kPixels, s.origin, s.step,
                                  scene().target[layout]);
  benchmark::ClobberMemory();
}
// The store limit: the output bytes zeroed.
void fill(const u8t::Variant& v, int layout) {
  span_loops_of(v).fill(kGroups, scene().target[layout]);
  benchmark::ClobberMemory();
}

const AddBenchmarks kSpans([] {
  // Set up before any figure is timed: the image, faulted in and filled.
  scene();
  const char* const layout_names[2] = {"", "_transposed"};
  for (int layout = 0; layout < 2; ++layout) {
    // Loop wrappers: normalized bilinear clamp-to-edge along a slanted line, and
    // unnormalized nearest clamp-to-edge along a row (contiguous four-wide reads).
    const Span wrapped[] = {{0x1A, 0, {0.01f, 0.2f, 0, 0}, {0.00071f, 0.00013f, 0, 0}},
                            {0x02, 0, {3.5f, 2.5f, 0, 0}, {1.0f, 0.0f, 0, 0}}};
    for (const Span& s : wrapped) {
      char name[64];
      std::snprintf(name, sizeof name, "span_wrapper_0x%02x%s", unsigned(s.sampler), layout_names[layout]);
      add_pair(
          name,
          [=](const u8t::Variant& v) { call_four_wide_loop(v, layout, s); },
          [=](const u8t::Variant& v) { call_span(v, layout, s); });
    }
    // The nearest border-colour row shortcut along the inside of row 3.
    const Span inside{0x01, 0, {8.25f, 3.5f, 0, 0}, {1.0f, 0.0f, 0, 0}};
    const Span per_group{0x01, 0, {8.25f, 3.5f, 0, 0}, {1.0f, 1e-30f, 0, 0}};
    add_pair(std::string("span_nearest_border_interior_vs_fill") + layout_names[layout],
             [=](const u8t::Variant& v) { fill(v, layout); },
             [=](const u8t::Variant& v) { call_span(v, layout, inside); });
    add_pair(std::string("span_nearest_border_interior_vs_per_group") + layout_names[layout],
             [=](const u8t::Variant& v) { call_span(v, layout, per_group); },
             [=](const u8t::Variant& v) { call_span(v, layout, inside); });

    // The clamp-to-edge and the border-colour bilinear spans, path by path, inside the
    // image but for the outside run (the constant span is the border-colour span's
    // stationary one).
    struct BilinearPath {
      const char* name;
      Span span;
    };
    const BilinearPath bilinear_paths[] = {
        {"general", {0x12, 0, {3.3f, 2.2f, 0, 0}, {0.7f, 0.01f, 0, 0}}},
        {"row_one_row", {0x12, 0, {3.3f, 5.5f, 0, 0}, {0.7f, 0.0f, 0, 0}}},
        {"row_two_rows", {0x12, 0, {3.3f, 5.75f, 0, 0}, {0.7f, 0.0f, 0, 0}}},
        {"right_single_tap", {0x12, 0, {10.5f, 5.5f, 0, 0}, {1.0f, 0.0f, 0, 0}}},
        {"right_sliding", {0x12, 0, {10.25f, 5.5f, 0, 0}, {1.0f, 0.0f, 0, 0}}},
        {"right_sliding_two_rows", {0x12, 0, {10.25f, 5.75f, 0, 0}, {1.0f, 0.0f, 0, 0}}},
        {"right_pair_dx2", {0x12, 0, {10.25f, 5.5f, 0, 0}, {2.0f, 0.0f, 0, 0}}},
        {"right_pair_dx3_two_rows", {0x12, 0, {10.25f, 5.75f, 0, 0}, {3.0f, 0.0f, 0, 0}}},
        {"left_single_tap", {0x12, 0, {1060.5f, 5.5f, 0, 0}, {-1.0f, 0.0f, 0, 0}}},
        {"left_sliding", {0x12, 0, {1060.25f, 5.5f, 0, 0}, {-1.0f, 0.0f, 0, 0}}},
        {"left_sliding_two_rows", {0x12, 0, {1060.25f, 5.75f, 0, 0}, {-1.0f, 0.0f, 0, 0}}},
        {"left_pair_dx-2", {0x12, 0, {2100.25f, 5.5f, 0, 0}, {-2.0f, 0.0f, 0, 0}}},
        {"across_rows_single_tap", {0x12, 0, {10.5f, 5.5f, 0, 0}, {1.0f, 1.0f, 0, 0}}},
        {"across_rows_pair_two_rows", {0x12, 0, {10.25f, 5.75f, 0, 0}, {1.0f, 1.0f, 0, 0}}},
        {"across_rows_up_left_two_rows", {0x12, 0, {1060.25f, 1060.75f, 0, 0}, {-1.0f, -1.0f, 0, 0}}},
        // Every group beyond the left edge: one edge-colour run, or zeros.
        {"outside_run", {0x12, 0, {-5000.25f, 5.5f, 0, 0}, {1.0f, 0.0f, 0, 0}}},
        {"constant", {0x12, 0, {10.25f, 5.75f, 0, 0}, {0.0f, 0.0f, 0, 0}}},
    };
    for (const auto& [prefix, sampler] : {std::pair{"span_edge_", SamplerBits{0x12}},
                                          std::pair{"span_border_", SamplerBits{0x11}}})
    for (const BilinearPath& e : bilinear_paths) {
      Span s = e.span;
      s.sampler = sampler;
      const std::string name = std::string(prefix) + e.name + layout_names[layout];
      add_pair(
          name + "_vs_four_wide",
          [=](const u8t::Variant& v) { call_four_wide_loop(v, layout, s); },
          [=](const u8t::Variant& v) { call_span(v, layout, s); });
      add_pair(
          name + "_vs_fill",
          [=](const u8t::Variant& v) { fill(v, layout); },
          [=](const u8t::Variant& v) { call_span(v, layout, s); });
    }
  }
});

}  // namespace
}  // namespace u8b
