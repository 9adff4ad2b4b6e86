// Per-variant build settings. Every library source is compiled once per instruction-set
// variant with -DUNORM8_ISA=<SSE3|SSE41|AVX10> and that variant's -m flags; all of its
// code lives in namespace unorm8_1rgb::<ISA>, so inline and template code built with
// different flags never merges at link time.
#pragma once

#include <unorm8_1rgb.h>

#if !defined(UNORM8_ISA)
#error "UNORM8_ISA must name the instruction-set variant being built"
#endif

#define UNORM8_ISA_ID_SSE3 1
#define UNORM8_ISA_ID_SSE41 2
#define UNORM8_ISA_ID_AVX10 3
#define UNORM8_CAT2(a, b) a##b
#define UNORM8_CAT(a, b) UNORM8_CAT2(a, b)
#define UNORM8_ISA_ID UNORM8_CAT(UNORM8_ISA_ID_, UNORM8_ISA)

#define UNORM8_HAS_SSE41 (UNORM8_ISA_ID >= UNORM8_ISA_ID_SSE41)
#define UNORM8_HAS_AVX (UNORM8_ISA_ID >= UNORM8_ISA_ID_AVX10)

// The flags must match the variant exactly: SSE3 has neither byte shuffles nor rounding
// instructions; AVX10 has AVX but never AVX2 or FMA.
#if UNORM8_ISA_ID == UNORM8_ISA_ID_SSE3
#if !defined(__SSE3__) || defined(__SSSE3__) || defined(__SSE4_1__) || defined(__AVX__)
#error "SSE3 variant built with the wrong instruction-set flags"
#endif
#elif UNORM8_ISA_ID == UNORM8_ISA_ID_SSE41
#if !defined(__SSSE3__) || !defined(__SSE4_1__) || defined(__AVX__)
#error "SSE41 variant built with the wrong instruction-set flags"
#endif
#elif UNORM8_ISA_ID == UNORM8_ISA_ID_AVX10
#if !defined(__AVX__) || !defined(__SSE4_1__) || defined(__AVX2__) || defined(__FMA__)
#error "AVX10 variant built with the wrong instruction-set flags"
#endif
#else
#error "unknown UNORM8_ISA"
#endif

#if defined(__FP_FAST_FMA) || defined(__FAST_MATH__)
#error "entries must be built without fused or fast math"
#endif

#define UNORM8_STR2(x) #x
#define UNORM8_STR(x) UNORM8_STR2(x)
#define UNORM8_ISA_NAME UNORM8_STR(UNORM8_ISA)

#define UNORM8_NAMESPACE_BEGIN \
  namespace unorm8_1rgb {      \
  namespace UNORM8_ISA {
#define UNORM8_NAMESPACE_END \
  }                          \
  }

#define UNORM8_INLINE [[gnu::always_inline]] inline
// After the parameter list of a lambda that must be inlined like the helpers.
#define UNORM8_LAMBDA_INLINE __attribute__((always_inline))

// Symbol of an entry: "__" stem "_unorm8_1rgb_" ISA, for example
// UNORM8_ENTRY_SYMBOL("read_2d_fi_clamp_transposed").
#define UNORM8_ENTRY_SYMBOL(stem) "__" stem "_unorm8_1rgb_" UNORM8_ISA_NAME

// Declares an entry function `cname` with its exact symbol name; the definition follows
// the macro. Entries are local to the library (only the tables are exported).
#define UNORM8_ENTRY(ret, cname, stem, params) UNORM8_ENTRY_WITH(, ret, cname, stem, params)
// The same with attributes of the definition (`attrs`).
#define UNORM8_ENTRY_WITH(attrs, ret, cname, stem, params)                              \
  [[gnu::visibility("hidden")]] ret cname params __asm__(UNORM8_ENTRY_SYMBOL(stem)); \
  attrs ret cname params

// A second name for an entry that is, by definition, the same function.
#define UNORM8_ENTRY_ALIAS(ret, cname, stem, params, target_stem)                     \
  [[gnu::visibility("hidden")]] ret cname params __asm__(UNORM8_ENTRY_SYMBOL(stem)) \
      __attribute__((alias(UNORM8_ENTRY_SYMBOL(target_stem))))

// The entry pair of one multi-pixel read in both result layouts: `cname` and
// `cname`_transposed, whose bodies return impl<Interleaved, value> and
// impl<Transposed, value> applied to `args`. The transposed entry returns the same
// C type, its 16 floats in the transposed order.
#define UNORM8_LAYOUT_ENTRIES(ret, cname, stem, params, impl, value, args)           \
  UNORM8_ENTRY(ret, cname, stem, params) { return impl<Interleaved, value> args; }    \
  UNORM8_ENTRY(ret, cname##_transposed, stem "_transposed", params) {                 \
    return impl<Transposed, value> args;                                              \
  }
