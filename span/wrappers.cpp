// Entries: __read_array_2d_ff_<sampler words>[_transposed]_unorm8_1rgb_<ISA> of the
// samplers whose span reads are loop wrappers: every group is read by the four-wide
// read of the same sampler and layout at the group's sample points, and stored. The
// wrapper tests nothing itself; coordinates outside the image, NaN and infinities are
// the four-wide read's to handle.
#include "span/entries.h"

UNORM8_NAMESPACE_BEGIN
namespace span {

template <class Layout>
UNORM8_INLINE void loop_wrapper(const SpanArgs& a) {
  Cursor c(a.groups, a.start, a.k, a.out);
  const Line line(a.origin, a.step);
  do {
    const f32x4 index = c.index();
    c.store(a.read4(a.d, reinterpret_cast<float4>(line.x(index)),
                    reinterpret_cast<float4>(line.y(index))));
    c.next();
  } while (!c.done());
}

#define UNORM8_LOOP_WRAPPER(value, words, unused) UNORM8_SPAN_ENTRIES(words, loop_wrapper)

UNORM8_SPAN_LOOP_SAMPLERS(UNORM8_LOOP_WRAPPER, unused)

}  // namespace span
UNORM8_NAMESPACE_END
