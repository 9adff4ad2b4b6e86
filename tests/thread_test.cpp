// Concurrent reads: the entries keep no state, so the same reads from many threads at
// once, on one image, each thread into its own results, give every thread exactly the
// results of one thread alone (bit for bit), in every variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "support/image.h"
#include "support/random_coords.h"
#include "support/records.h"
#include "support/variants.h"

namespace u8t {
namespace {

namespace slots = unorm8_1rgb::slots;
using unorm8_1rgb::make_sampler;

constexpr int kExtent = 64;
constexpr int kCalls = 2000;

// One batch: every call's result bits, in call order.
using Reads = std::vector<std::uint32_t>;

struct Batch {
  const char* what;
  Reads (*run)(const Variant&, const unorm8_1rgb::ImageDescriptor&, const std::vector<float>&,
               unorm8_1rgb::SamplerBits);
  unorm8_1rgb::SamplerBits sampler;
};

Reads single_reads(const Variant& v, const unorm8_1rgb::ImageDescriptor& d,
                   const std::vector<float>& coords, unorm8_1rgb::SamplerBits sampler) {
  Reads out;
  const EntryPtr e = v.transposed[slots::kRead2D_ff + sampler];
  for (std::size_t i = 0; i + 8 <= coords.size(); i += 8) {
    const Lanes4 r = v.call->read_ff(e, &d, &coords[i]);
    out.insert(out.end(), r.bits, r.bits + 4);
  }
  return out;
}

Reads quad_reads(const Variant& v, const unorm8_1rgb::ImageDescriptor& d,
                 const std::vector<float>& coords, unorm8_1rgb::SamplerBits sampler) {
  Reads out;
  const EntryPtr e = v.table[slots::kRead4_2D + sampler];
  for (std::size_t i = 0; i + 8 <= coords.size(); i += 8) {
    const Lanes16 r = v.call->read4_2d(e, &d, &coords[i], &coords[i + 4]);
    out.insert(out.end(), r.bits, r.bits + 16);
  }
  return out;
}

TEST(Threads, EveryThreadReadsWhatOneThreadReads) {
  GuardedImage image({kExtent, kExtent, 1});
  image.fill_random(90);
  const unorm8_1rgb::ImageDescriptor d = describe(image, ImageKind::k2D);
  // Per call x[4], y[4] (single-pixel reads use lanes 0-1 as x, y); a quarter of the
  // four-wide calls as contiguous rows, the fast path.
  std::mt19937 rng(91);
  std::vector<float> coords;
  for (int i = 0; i < kCalls; ++i) {
    const bool row = i % 4 == 0;
    const float x0 = random_texel_coord(rng, kExtent), y0 = random_texel_coord(rng, kExtent);
    for (int k = 0; k < 4; ++k) coords.push_back(row ? x0 + k : random_texel_coord(rng, kExtent));
    for (int k = 0; k < 4; ++k) coords.push_back(row ? y0 : random_texel_coord(rng, kExtent));
  }
  const Batch batches[] = {
      {"single-pixel bilinear", single_reads, make_sampler(unorm8_1rgb::kClampEdge, false, true)},
      {"single-pixel bilinear, border", single_reads,
       make_sampler(unorm8_1rgb::kClamp, false, true)},
      {"four-wide bilinear", quad_reads, make_sampler(unorm8_1rgb::kClampEdge, false, true)},
      {"four-wide bilinear, border", quad_reads, make_sampler(unorm8_1rgb::kClamp, false, true)},
      {"four-wide nearest", quad_reads, make_sampler(unorm8_1rgb::kClampEdge, false, false)},
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);

  for (const Variant& v : variants()) {
    if (!v.supported()) continue;
    for (const Batch& b : batches) {
      SCOPED_TRACE(std::string(v.name) + ", " + b.what);
      const Reads alone = b.run(v, d, coords, b.sampler);
      std::vector<Reads> each(threads);
      std::atomic<unsigned> ready{0};
      std::vector<std::thread> pool;
      for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
          // All threads start together, so that their calls overlap.
          ready.fetch_add(1);
          while (ready.load() < threads) std::this_thread::yield();
          for (int round = 0; round < 3; ++round) each[t] = b.run(v, d, coords, b.sampler);
        });
      for (std::thread& th : pool) th.join();
      for (unsigned t = 0; t < threads; ++t) {
        ASSERT_EQ(each[t].size(), alone.size());
        const auto diff = std::mismatch(alone.begin(), alone.end(), each[t].begin());
        EXPECT_TRUE(diff.first == alone.end())
            << "thread " << t << " differs at result word " << (diff.first - alone.begin());
      }
    }
  }
}

}  // namespace
}  // namespace u8t
