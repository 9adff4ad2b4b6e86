/*
 * Models a four-wide 2D read one lane at a time while reproducing the choices that depend on all
 * four lanes together. Each coordinate is first resolved to texel indices, and for linear
 * filtering also to a weight. The indices of the four lanes then select a path, and the path
 * decides how texels are fetched, scaled and blended, since a different order of operations can
 * round differently. The lanes are finally written out in the requested layout, along with the
 * path taken.
 */
#include "support/bits.h"
#include "support/reference_quad.h"

#include <cstring>

#include "support/reference_channels.h"

namespace u8t::ref {
namespace {

using unorm8_1rgb::AddressMode;
using unorm8_1rgb::ReadConstants;

constexpr int kLanes = 4;

// Adds through unsigned because signed overflow is undefined; 2147483647 + 1 becomes -2147483648.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The texel's byte values (R, G, B, pad | pad_force) as floats.
Channels raw(Texel t, std::uint32_t pad_force) {
  // A force of 0xff makes the pad 255 whatever is stored, while 0 keeps the stored byte.
  return {{static_cast<float>(t.r), static_cast<float>(t.g), static_cast<float>(t.b),
           static_cast<float>((t.pad | pad_force) & 0xff)}};
}

struct Reader {
  const unorm8_1rgb::ImageDescriptor& d;
  const GuardedImage& image;
  bool transposed;

  // unormScale lane of channel c of lane k: the layouts multiply lane by lane.
  float scale(int c, int k) const {
    // For green (c = 1) of lane 3, the interleaved layout uses scale lane 1 and the transposed one
    // lane 3. Results therefore differ between layouts if the scale lanes differ.
    return slot<float>(d.readConstants, ReadConstants::kUnormScale)[transposed ? k : c];
  }
  Channels scaled(const Channels& v, int k) const {
    Channels out;
    for (int c = 0; c < 4; ++c) out.c[c] = v.c[c] * scale(c, k);
    return out;
  }
  // The pad force of a row-wise load (byteMask in the pixel-interleaved layout; the
  // transposed layout does not use the pad there) or of a gather (0xff).
  std::uint32_t row_pad_force(int k) const {
    return static_cast<std::uint32_t>(slot<std::int32_t>(d.readConstants, ReadConstants::kByteMask)[k]);
  }
  // A texel; on the masked gather path one with a negative (folded) index is outside
  // and every channel is 0. Elsewhere GuardedImage::texel aborts on such an index.
  Channels texel(std::int32_t x, std::int32_t y, std::uint32_t pad_force, bool masked) const {
    if (masked && (x < 0 || y < 0)) return Channels{};
    return raw(image.texel(x, y), pad_force);
  }
};

bool all_equal_lane0(const std::int32_t v[kLanes]) {
  for (int k = 1; k < kLanes; ++k)
    if (v[k] != v[0]) return false;
  return true;
}

// Whether v[k] - step * k == v[0] for every lane, in wrapping arithmetic.
bool runs_on(const std::int32_t v[kLanes], std::int32_t step) {
  // With step 2, {5, 7, 9, 11} passes, as 11 - 6 is 5; a descending run fails for both steps in
  // use.
  for (int k = 1; k < kLanes; ++k)
    if (wrap_add(v[k], -step * k) != v[0]) return false;
  return true;
}

Lanes16 lay_out(const Channels lanes[kLanes], bool transposed) {
  Lanes16 q;
  // Green of lane 3 goes to slot 13 when interleaved (4 * 3 + 1) and to slot 7 when transposed (4
  // * 1 + 3).
  for (int k = 0; k < kLanes; ++k)
    for (int c = 0; c < 4; ++c) q.bits[transposed ? 4 * c + k : 4 * k + c] = bits_of(lanes[k].c[c]);
  return q;
}

QuadResult nearest(const Reader& r, AddressMode mode, bool normalized, const float x[4],
                   const float y[4], Isa isa) {
  std::int32_t ix[kLanes], iy[kLanes];
  bool any_outside = false;
  bool outside[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    const NearestAxis ax = nearest_axis(mode, normalized, x[k], r.d.size[0], isa);
    const NearestAxis ay = nearest_axis(mode, normalized, y[k], r.d.size[1], isa);
    ix[k] = ax.index;
    iy[k] = ay.index;
    // Only the low side is raised; an index past the far edge stays as it is and makes the texel
    // fetch abort.
    if (mode == unorm8_1rgb::kClampNone) {  // the library raises a negative index to 0
      if (ix[k] < 0) ix[k] = 0;
      if (iy[k] < 0) iy[k] = 0;
    }
    outside[k] = ax.outside || ay.outside;
    any_outside = any_outside || outside[k];
  }
  QuadPath path = QuadPath::kGather;
  // One outside lane moves all four to the masked path, even if their indices form a run. This
  // test must come first, because the contiguous path would fetch the outside lanes too.
  if (mode == unorm8_1rgb::kClamp && any_outside)
    path = QuadPath::kMasked;
  else if (all_equal_lane0(iy) && runs_on(ix, 1))
    path = QuadPath::kContiguous;

  Channels lanes[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    if (path == QuadPath::kMasked && outside[k]) {
      lanes[k] = Channels{};
      continue;
    }
    const bool row_wise = path == QuadPath::kContiguous;
    lanes[k] = r.scaled(r.texel(ix[k], iy[k], row_wise ? r.row_pad_force(k) : 0xffu, false), k);
    // On this path the transposed A plane is taken straight from the constants, replacing the
    // scaled pad.
    if (row_wise && r.transposed) lanes[k].c[3] = slot<float>(r.d.readConstants, ReadConstants::kAlphaOnes)[k];
  }
  return {lay_out(lanes, r.transposed), path};
}

QuadResult linear(const Reader& r, AddressMode mode, bool normalized, const float x[4],
                  const float y[4], Isa isa) {
  LinearAxis ax[kLanes], ay[kLanes];
  std::int32_t i0x[kLanes], i1x[kLanes], i0y[kLanes], i1y[kLanes];
  // These flags hold only if every lane has equal indices on that axis. A blend of equal texels is
  // not always a no-op: a NaN or infinite weight turns it into NaN, so whether it runs at all
  // matters.
  bool one_column = true, one_row = true, any_outside = false;
  for (int k = 0; k < kLanes; ++k) {
    ax[k] = linear_axis(mode, normalized, x[k], r.d.size[0], r.d.maxIndex[0], isa);
    ay[k] = linear_axis(mode, normalized, y[k], r.d.size[1], r.d.maxIndex[1], isa);
    i0x[k] = ax[k].i0;
    i1x[k] = ax[k].i1;
    i0y[k] = ay[k].i0;
    i1y[k] = ay[k].i1;
    one_column = one_column && i0x[k] == i1x[k];
    one_row = one_row && i0y[k] == i1y[k];
    any_outside = any_outside || i0x[k] < 0 || i1x[k] < 0 || i0y[k] < 0 || i1y[k] < 0;
  }

  QuadPath path = QuadPath::kGather;
  // Under clamp a negative index marks a texel outside the image. A single one among the sixteen
  // indices selects the masked path.
  if (mode == unorm8_1rgb::kClamp && any_outside) {
    path = QuadPath::kMasked;
  } else if (all_equal_lane0(i0y) && all_equal_lane0(i1y)) {
    // Stride two needs each lane's second column right after its first: i0 {2, 4, 6, 8} with i1
    // {3, 5, 7, 9} covers columns 2 to 9 without a gap. The contiguous path does not need this, so
    // i1 may equal i0 there.
    bool pairs = true;
    for (int k = 0; k < kLanes; ++k) pairs = pairs && i1x[k] == wrap_add(i0x[k], 1);
    if (runs_on(i0x, 1) && runs_on(i1x, 1))
      path = QuadPath::kContiguous;
    else if (runs_on(i0x, 2) && runs_on(i1x, 2) && pairs)
      path = QuadPath::kStrideTwo;
  }

  const bool row_wise = path == QuadPath::kContiguous || path == QuadPath::kStrideTwo;
  Channels lanes[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    const std::uint32_t pad_force = row_wise ? r.row_pad_force(k) : 0xffu;
    const bool masked = path == QuadPath::kMasked;
    // Gives lane k's value on row ty, blended along x. The second column is fetched only if a
    // blend needs it.
    const auto row = [&](std::int32_t ty) {
      const Channels first = r.texel(i0x[k], ty, pad_force, masked);
      // Blending bytes before scaling can round differently from scaling each texel first, as the
      // other paths do. one_column cannot hold here, since i1 is i0 + 1 in every lane.
      if (path == QuadPath::kStrideTwo)  // raw blend, then scaled
        return r.scaled(blend(first, r.texel(i1x[k], ty, pad_force, false), ax[k].w), k);
      if (one_column) return r.scaled(first, k);
      return blend(r.scaled(first, k), r.scaled(r.texel(i1x[k], ty, pad_force, masked), k),
                   ax[k].w);
    };
    const Channels top = row(i0y[k]);
    // Blending along y works on scaled values in every path, and the second row is not read when
    // one_row holds.
    lanes[k] = one_row ? top : blend(top, row(i1y[k]), ay[k].w);
    // Overwriting A after both blends means neither the pad nor a NaN weight can affect it.
    if (row_wise && r.transposed) lanes[k].c[3] = slot<float>(r.d.readConstants, ReadConstants::kAlphaOnes)[k];
  }
  return {lay_out(lanes, r.transposed), path};
}

}  // namespace

const char* to_string(QuadPath path) {
  switch (path) {
    case QuadPath::kContiguous:
      return "contiguous";
    case QuadPath::kStrideTwo:
      return "stride-two";
    case QuadPath::kGather:
      return "gather";
    case QuadPath::kMasked:
      return "masked gather";
  }
  // Reached only for a value that is none of the enumerators.
  return "?";
}

QuadResult read4_2d(const unorm8_1rgb::ImageDescriptor& d, const GuardedImage& image,
                    unorm8_1rgb::SamplerBits sampler, bool transposed, const float x[4],
                    const float y[4], Isa isa) {
  const auto mode = static_cast<AddressMode>(sampler & unorm8_1rgb::kAddressModeMask);
  const bool normalized = (sampler & unorm8_1rgb::kNormalizedCoords) != 0;
  const Reader r{d, image, transposed};
  // Any filter bits other than linear are handled as nearest. The Reader refers to the descriptor
  // and image without copying them, which suffices as it lives just for this call.
  if ((sampler & unorm8_1rgb::kFilterMask) == unorm8_1rgb::kFilterLinear)
    return linear(r, mode, normalized, x, y, isa);
  return nearest(r, mode, normalized, x, y, isa);
}

Lanes16 transpose(const Lanes16& q) {
  Lanes16 t;
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 4; ++c) t.bits[4 * c + k] = q.bits[4 * k + c];
  return t;
}

}  // namespace u8t::ref
