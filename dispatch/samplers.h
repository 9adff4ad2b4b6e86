// The sampler values that reach entries, as X-macro lists shared by the entry sources
// (which define one function per item) and the table sources (which place them).
// Each item is X(value, sampler words, ...) with the caller's extra arguments.
#pragma once

#define UNORM8_NEAREST_SAMPLERS(X, ...)                          \
  X(0x00, unnormalized_nearest_clamp_none, __VA_ARGS__)          \
  X(0x01, unnormalized_nearest_clamp, __VA_ARGS__)               \
  X(0x02, unnormalized_nearest_clamp_edge, __VA_ARGS__)          \
  X(0x08, normalized_nearest_clamp_none, __VA_ARGS__)            \
  X(0x09, normalized_nearest_clamp, __VA_ARGS__)                 \
  X(0x0A, normalized_nearest_clamp_edge, __VA_ARGS__)            \
  X(0x0B, normalized_nearest_clamp_repeat, __VA_ARGS__)          \
  X(0x0C, normalized_nearest_clamp_mirrored_repeat, __VA_ARGS__)

#define UNORM8_LINEAR_SAMPLERS(X, ...)                          \
  X(0x10, unnormalized_linear_clamp_none, __VA_ARGS__)          \
  X(0x11, unnormalized_linear_clamp, __VA_ARGS__)               \
  X(0x12, unnormalized_linear_clamp_edge, __VA_ARGS__)          \
  X(0x18, normalized_linear_clamp_none, __VA_ARGS__)            \
  X(0x19, normalized_linear_clamp, __VA_ARGS__)                 \
  X(0x1A, normalized_linear_clamp_edge, __VA_ARGS__)            \
  X(0x1B, normalized_linear_clamp_repeat, __VA_ARGS__)          \
  X(0x1C, normalized_linear_clamp_mirrored_repeat, __VA_ARGS__)

// Every sampler of a float-coordinate block.
#define UNORM8_FLOAT_SAMPLERS(X, ...)     \
  UNORM8_NEAREST_SAMPLERS(X, __VA_ARGS__) \
  UNORM8_LINEAR_SAMPLERS(X, __VA_ARGS__)

// The samplers whose span reads are loop wrappers over the four-wide read, those with a
// nearest border-colour span of their own, and the two bilinear fast paths (border
// colour and clamp-to-edge).
#define UNORM8_SPAN_LOOP_SAMPLERS(X, ...)                        \
  X(0x00, unnormalized_nearest_clamp_none, __VA_ARGS__)          \
  X(0x02, unnormalized_nearest_clamp_edge, __VA_ARGS__)          \
  X(0x08, normalized_nearest_clamp_none, __VA_ARGS__)            \
  X(0x0A, normalized_nearest_clamp_edge, __VA_ARGS__)            \
  X(0x0B, normalized_nearest_clamp_repeat, __VA_ARGS__)          \
  X(0x0C, normalized_nearest_clamp_mirrored_repeat, __VA_ARGS__) \
  X(0x10, unnormalized_linear_clamp_none, __VA_ARGS__)           \
  X(0x18, normalized_linear_clamp_none, __VA_ARGS__)             \
  X(0x19, normalized_linear_clamp, __VA_ARGS__)                  \
  X(0x1A, normalized_linear_clamp_edge, __VA_ARGS__)             \
  X(0x1B, normalized_linear_clamp_repeat, __VA_ARGS__)           \
  X(0x1C, normalized_linear_clamp_mirrored_repeat, __VA_ARGS__)
#define UNORM8_SPAN_NEAREST_BORDER_SAMPLERS(X, ...) \
  X(0x01, unnormalized_nearest_clamp, __VA_ARGS__)  \
  X(0x09, normalized_nearest_clamp, __VA_ARGS__)
#define UNORM8_SPAN_BILINEAR_SAMPLERS(X, ...)        \
  X(0x11, unnormalized_linear_clamp, __VA_ARGS__) \
  X(0x12, unnormalized_linear_clamp_edge, __VA_ARGS__)

// Every span read: the three kinds together are the valid samplers.
#define UNORM8_SPAN_SAMPLERS(X, ...)                  \
  UNORM8_SPAN_LOOP_SAMPLERS(X, __VA_ARGS__)           \
  UNORM8_SPAN_NEAREST_BORDER_SAMPLERS(X, __VA_ARGS__) \
  UNORM8_SPAN_BILINEAR_SAMPLERS(X, __VA_ARGS__)

// The address modes of integer-coordinate reads.
#define UNORM8_INT_COORD_MODES(X, ...)    \
  X(0x00, clamp_none, __VA_ARGS__)        \
  X(0x01, clamp, __VA_ARGS__)             \
  X(0x02, clamp_edge, __VA_ARGS__)

// Trap reasons used by every block, then those only integer blocks use.
#define UNORM8_COMMON_TRAP_REASONS(X)                        \
  X(clamp_repeat_must_use_normalized_coords)                 \
  X(clamp_mirrored_repeat_must_use_normalized_coords)        \
  X(unknown_address_mode)                                    \
  X(anisotropic_filtering_is_not_a_feature_of_OpenCL_1_0)    \
  X(unknown_filter_mode)                                     \
  X(linear_mip_filtering_is_not_a_feature_of_OpenCL_1_0)     \
  X(anisotropic_mip_filtering_is_not_a_feature_of_OpenCL_1_0) \
  X(unknown_mip_mode)

#define UNORM8_INTEGER_TRAP_REASONS(X)                        \
  X(integer_coords_may_not_use_clamp_repeat)                  \
  X(integer_coords_may_not_use_clamp_mirrored_repeat)         \
  X(integer_coords_may_not_use_normalized_coords)             \
  X(integer_coords_must_use_nearest_filter_mode)              \
  X(read_imagei_and_read_imageu_must_use_nearest_filter_mode)
