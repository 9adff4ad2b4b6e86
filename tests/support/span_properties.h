// The properties that every span read keeps, each written once and run by the span
// suites on what each brings: its images, its span generators or base spans, the rule
// by which the groups of a split span are held to the whole span's, and the wild values
// it draws from.
//
//   expect_splits_join             a span cut after k of its pixels (k a multiple of
//                                  four) is the span up to k followed by the span from
//                                  startIndex + k on
//   expect_every_count_mod_four    every count of each base span, from a few start
//                                  indices, on images guarded at either end
//   expect_wild_spans_stay_inside  spans of wild values on small guarded images: nothing
//                                  outside the image is read, every pixel is the model's
//
// Each stops at its first failure (a fatal one).
#pragma once

#include <unorm8_1rgb.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>

#include "support/image.h"
#include "support/random_coords.h"
#include "support/records.h"
#include "support/reference_span.h"

namespace u8t {

// A guarded image with seeded random texels (pads never 0xff) and its 2D descriptor.
struct SpanScene {
  GuardedImage image;
  unorm8_1rgb::ImageDescriptor d;
  SpanScene(ImageShape shape, GuardAt guard, std::uint32_t seed,
            const ConstantBlocks& blocks = standard_constants());
};

// ---------------------------------------------------------------------------------
// Split spans.

// Which groups of a split are held to the whole span's.
enum class JoinRule {
  // Every group, in each variant where the whole span and both parts take the same path
  // in the model; one comparison counted per variant and layout.
  kSamePath,
  // The groups where the model's parts, joined, give the model's whole; one comparison
  // counted per group.
  kModelJoins,
};
struct SplitRule {
  JoinRule join;
  // kSamePath only: the model's joined parts against its whole as well, in every variant
  // whether the processor offers it or not, before the entries'.
  bool model_too = false;
};

// A span and where it is cut: after k of its pixels, k a multiple of four in [4, count].
struct Split {
  ref::SpanCall whole;
  std::size_t k;
};
// A cut drawn from rng: 4 (1 + rng() % (count / 4)).
std::size_t random_cut(std::mt19937& rng, std::size_t count);

struct SplitSpans {
  int images;  // scenes from scene(), one after the other
  int spans;   // draws of split(d, i) on each; a draw of nullopt is skipped
  std::function<std::unique_ptr<SpanScene>()> scene;
  std::function<std::optional<Split>(const unorm8_1rgb::ImageDescriptor&, int)> split;
};
// Every split of `spans`, its groups in every supported variant and layout held to the
// whole span's under `rule`; more than `more_than` comparisons in all.
void expect_splits_join(const SplitSpans& spans, SplitRule rule, int more_than);

// ---------------------------------------------------------------------------------
// Every count mod 4.

struct CountBase {
  ImageShape shape;
  ref::SpanCall call;  // its count is the sweep's
};
struct CountSweep {
  std::size_t first_count, last_count;  // every count from the first to the last
  std::int32_t shifts;                  // from startIndex, startIndex + 1, ..., + shifts - 1
  std::uint32_t seed;                   // the texels of every image
};
// Every base at every count and shift against the model (expect_span_model: every pixel,
// whole groups and nothing past them, canaries), on an image of the base's shape guarded
// at its end and on one guarded at its start.
void expect_every_count_mod_four(std::span<const CountBase> bases, const CountSweep& sweep);

// ---------------------------------------------------------------------------------
// Wild spans on guarded images.

// The small images of the wild spans: every texel near an edge, one row, one texel, and
// rows padded to 80 bytes.
inline constexpr ImageShape kWildShapes[] = {{5, 3, 1}, {1, 1, 1}, {16, 2, 1, 80, 0}};

// The draws of a wild span from the suite's generator.
struct WildDraws {
  std::mt19937& rng;
  std::span<const std::int32_t> starts;

  float wild() { return kWild[rng() % kWildCount]; }
  // A wild value or a texel-space coordinate around an axis of `extent`, even odds.
  float near(float extent) { return rng() % 2 ? wild() : random_texel_coord(rng, extent); }
  // One of `starts` or any int32, even odds.
  std::int32_t start() {
    return rng() % 2 ? starts[rng() % starts.size()] : static_cast<std::int32_t>(rng());
  }
  // 0 to 13: up to four groups.
  std::size_t count() { return rng() % 14; }
};

struct WildSpans {
  std::span<const std::int32_t> starts;  // the start indices drawn half the time
  int spans;                             // draws of next() on each image
  // A span on the image of d, or nullopt to skip the draw.
  std::function<std::optional<ref::SpanCall>(const unorm8_1rgb::ImageDescriptor&, WildDraws&)>
      next;
};
// Each shape of kWildShapes guarded at its end and at its start, texels seeded from rng:
// every span drawn there against the model. A read outside the image faults on a guard
// page (the model aborts on a texel outside it).
void expect_wild_spans_stay_inside(std::mt19937& rng, const WildSpans& wild);

}  // namespace u8t
