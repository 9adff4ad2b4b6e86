/*
 * Drives the span checks over many images and spans. Split spans are read whole and in two parts
 * through run_span and, where the rule needs it, through the model, then compared group by group.
 * The count sweep and the wild spans pass each call to expect_span_model instead. Helpers fail
 * with fatal assertions, and callers have to check for these because a fatal failure returns only
 * from the function it occurs in.
 */
#include "support/span_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/quad_checks.h"
#include "support/span_calls.h"
#include "support/span_checks.h"
#include "support/variants.h"

namespace u8t {
namespace {

using unorm8_1rgb::ImageDescriptor;

// The groups of a whole span and of its two parts, from one source.
struct Parts {
  std::vector<Lanes16> whole, head, tail;
};

// One split under `rule`; `compared` counts as JoinRule says.
void expect_split_joins(const ImageDescriptor& d, const GuardedImage& image, const Split& s,
                        SplitRule rule, int& compared) {
  const auto [head, tail] = split_span(s.whole, s.k);
  const bool same_path = rule.join == JoinRule::kSamePath;
  const bool model_too = same_path && rule.model_too;
  const auto message = [&](const char* who, Layout l, std::size_t g, const Lanes16& whole,
                           const Lanes16& part) {
    return std::string(who) + " " + show_span(s.whole, l) + " split at " + std::to_string(s.k) +
           ", group " + std::to_string(g) + "\n  whole " + show(whole) + "\n  split " +
           show(part);
  };
  for (const Variant& v : variants()) {
    // A variant the processor lacks still has a model to check, so it is skipped only when the
    // model's join is not wanted.
    if (!v.supported() && !model_too) continue;
    if (same_path) {
      const ref::SpanPath p = ref::span_path(d, s.whole, v.isa);
      // A shorter span may take another path than the whole, and then this rule makes no claim
      // about equal bits. Such variants are passed over and add nothing to `compared`.
      if (ref::span_path(d, head, v.isa) != p || ref::span_path(d, tail, v.isa) != p) continue;
    }
    for (Layout l : kLayouts) {
      const bool t = l == Layout::kTransposed;
      Parts model, entry;
      // Under kModelJoins the model's reads serve as a filter for the groups below; with model_too
      // they are checked themselves.
      if (!same_path || model_too)
        model = {ref::read_span(d, image, s.whole, t, v.isa),
                 ref::read_span(d, image, head, t, v.isa), ref::read_span(d, image, tail, t, v.isa)};
      if (model_too)
        for (std::size_t g = 0; g < model.whole.size(); ++g) {
          const Lanes16& part = joined_group(model.head, model.tail, g);
          ASSERT_TRUE(same(model.whole[g], part)) << message("model", l, g, model.whole[g], part);
        }
      if (v.supported()) {
        entry = {run_span(v, l, d, s.whole), run_span(v, l, d, head), run_span(v, l, d, tail)};
        for (std::size_t g = 0; g < entry.whole.size(); ++g) {
          // The model's own parts do not reproduce its whole in this group, so the entry is not
          // held to it and the group is not counted.
          if (!same_path && !same(model.whole[g], joined_group(model.head, model.tail, g)))
            continue;
          const Lanes16& part = joined_group(entry.head, entry.tail, g);
          ASSERT_TRUE(same(entry.whole[g], part)) << message(v.name, l, g, entry.whole[g], part);
          if (!same_path) ++compared;
        }
      }
      if (same_path) ++compared;
    }
  }
}

}  // namespace

SpanScene::SpanScene(ImageShape shape, GuardAt guard, std::uint32_t seed,
                     const ConstantBlocks& blocks)
    : image(shape, guard) {
  image.fill_random(seed);
  d = describe(image, ImageKind::k2D, blocks);
}

// Needs a count of at least 4, since count / 4 is the divisor. A count of 10 gives 4 or 8; a count
// of 8 can give 8, which leaves the tail empty.
std::size_t random_cut(std::mt19937& rng, std::size_t count) {
  return 4 * (1 + rng() % (count / 4));
}

void expect_splits_join(const SplitSpans& spans, SplitRule rule, int more_than) {
  int compared = 0;
  for (int image_no = 0; image_no < spans.images; ++image_no) {
    const std::unique_ptr<SpanScene> scene = spans.scene();
    for (int i = 0; i < spans.spans; ++i) {
      const std::optional<Split> split = spans.split(scene->d, i);
      if (!split) continue;
      // The helper's ASSERTs leave only the helper, so this wrapper is what ends both loops at the
      // first failure.
      ASSERT_NO_FATAL_FAILURE(expect_split_joins(scene->d, scene->image, *split, rule, compared));
    }
  }
  // Splits may be skipped by the generator or by the path test, so this keeps the test from
  // passing with too few comparisons made.
  EXPECT_GT(compared, more_than);
}

void expect_every_count_mod_four(std::span<const CountBase> bases, const CountSweep& sweep) {
  for (const CountBase& b : bases) {
    // Both scenes are built once per base and reused for all its counts and shifts, so a call
    // changes only start_index and count.
    const SpanScene scenes[] = {{b.shape, GuardAt::kEnd, sweep.seed},
                                {b.shape, GuardAt::kStart, sweep.seed}};
    for (std::int32_t shift = 0; shift < sweep.shifts; ++shift)
      for (std::size_t count = sweep.first_count; count <= sweep.last_count; ++count) {
        ref::SpanCall c = b.call;
        c.start_index += shift;
        c.count = count;
        for (const SpanScene& s : scenes)
          ASSERT_TRUE(expect_span_model(s.d, s.image, c))
              << ref::to_string(ref::span_path(s.d, c, Isa::kSSE41)) << ", image guarded at its "
              << (&s == &scenes[0] ? "end" : "start");
      }
  }
}

void expect_wild_spans_stay_inside(std::mt19937& rng, const WildSpans& wild) {
  // The draws hold a reference to rng, so scene seeds and span values come from one sequence:
  // adding or removing a draw changes every later image and span.
  WildDraws draws{rng, wild.starts};
  for (const ImageShape& shape : kWildShapes)
    for (GuardAt guard : {GuardAt::kEnd, GuardAt::kStart}) {
      const SpanScene s(shape, guard, rng());
      for (int i = 0; i < wild.spans; ++i) {
        const std::optional<ref::SpanCall> c = wild.next(s.d, draws);
        if (c) ASSERT_TRUE(expect_span_model(s.d, s.image, *c));
      }
    }
}

}  // namespace u8t
