# The instruction-set variants. Every entry source is compiled once per variant, with
# that variant's flags on top of the x86-64 baseline, into an OBJECT library.
set(UNORM8_VARIANTS SSE3 SSE41 AVX10)

set(UNORM8_BASELINE_FLAGS -march=x86-64 -mtune=generic -ffp-contract=off -fno-fast-math)
# SSE2/SSE3 only: no byte shuffles, no rounding instructions.
set(UNORM8_FLAGS_SSE3 -msse3 -mno-ssse3 -mno-sse4.1)
set(UNORM8_FLAGS_SSE41 -mssse3 -msse4.1 -mno-avx)
# AVX with SSSE3 and SSE4.1; never AVX2, FMA, F16C or AVX-512.
set(UNORM8_FLAGS_AVX10 -mavx -mssse3 -msse4.1 -mno-avx2 -mno-fma -mno-f16c -mno-avx512f)

# unorm8_variant_objects(<prefix> <sources>...): defines <prefix>_<ISA> for each variant.
function(unorm8_variant_objects prefix)
  foreach(isa IN LISTS UNORM8_VARIANTS)
    set(target ${prefix}_${isa})
    add_library(${target} OBJECT ${ARGN})
    target_compile_options(${target} PRIVATE ${UNORM8_BASELINE_FLAGS} ${UNORM8_FLAGS_${isa}})
    target_compile_definitions(${target} PRIVATE UNORM8_ISA=${isa})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                               CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
  endforeach()
endfunction()
