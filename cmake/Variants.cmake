# The instruction-set variants. Every entry source is compiled once per variant, with
# that variant's flags on top of the x86-64 baseline, into an OBJECT library.
set(UNORM8_VARIANTS SSE3 SSE41 AVX10)

# Functions start on 32-byte fetch blocks: a short entry that started in the middle of
# one measured up to 9 % slower (64 bytes gains nothing more).
set(UNORM8_BASELINE_FLAGS -march=x86-64 -mtune=generic -ffp-contract=off -fno-fast-math
                          -falign-functions=32)
# SSE2/SSE3 only: no byte shuffles, no rounding instructions.
set(UNORM8_FLAGS_SSE3 -msse3 -mno-ssse3 -mno-sse4.1)
set(UNORM8_FLAGS_SSE41 -mssse3 -msse4.1 -mno-avx)
# AVX with SSSE3 and SSE4.1; never AVX2, FMA, F16C or AVX-512.
set(UNORM8_FLAGS_AVX10 -mavx -mssse3 -msse4.1 -mno-avx2 -mno-fma -mno-f16c -mno-avx512f)

# unorm8_variant_objects(<prefix> [<source>...]
#                        [ISA_MACRO <name>] [INCLUDE_DIRS <dir>...]
#                        [ADD_TO <target>] [LIST_OBJECTS <target> <macro>])
#
# Given sources, defines the OBJECT library <prefix>_<ISA> for each variant: the
# sources compiled with the baseline and the variant's flags, position-independent with
# hidden visibility, <name>=<ISA> defined (UNORM8_ISA unless ISA_MACRO names another),
# the project root, include/ and the INCLUDE_DIRS on the include path. Without sources,
# the <prefix>_<ISA> libraries of an earlier call are taken.
#   ADD_TO:       each variant's objects become sources of <target>.
#   LIST_OBJECTS: each variant's objects are listed, one path a line, in a file of the
#                 build tree; <target> is compiled with <macro>_<ISA> defined as the
#                 file's path, a string.
function(unorm8_variant_objects prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ISA_MACRO;ADD_TO" "INCLUDE_DIRS;LIST_OBJECTS")
  set(sources ${arg_UNPARSED_ARGUMENTS})
  if(NOT arg_ISA_MACRO)
    set(arg_ISA_MACRO UNORM8_ISA)
  endif()
  if(arg_LIST_OBJECTS)
    list(LENGTH arg_LIST_OBJECTS count)
    if(NOT count EQUAL 2)
      message(FATAL_ERROR "unorm8_variant_objects: LIST_OBJECTS takes a target and a macro")
    endif()
    list(GET arg_LIST_OBJECTS 0 list_target)
    list(GET arg_LIST_OBJECTS 1 list_macro)
  endif()
  foreach(isa IN LISTS UNORM8_VARIANTS)
    set(target ${prefix}_${isa})
    if(sources)
      add_library(${target} OBJECT ${sources})
      target_compile_options(${target} PRIVATE ${UNORM8_BASELINE_FLAGS} ${UNORM8_FLAGS_${isa}})
      target_compile_definitions(${target} PRIVATE ${arg_ISA_MACRO}=${isa})
      target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}
                                                   ${PROJECT_SOURCE_DIR}/include
                                                   ${arg_INCLUDE_DIRS})
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                                 CXX_VISIBILITY_PRESET hidden
                                                 VISIBILITY_INLINES_HIDDEN ON)
    elseif(NOT TARGET ${target})
      message(FATAL_ERROR "unorm8_variant_objects: no sources given and no target ${target}")
    endif()
    if(arg_ADD_TO)
      target_sources(${arg_ADD_TO} PRIVATE $<TARGET_OBJECTS:${target}>)
    endif()
    if(arg_LIST_OBJECTS)
      set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_objects_$<CONFIG>.txt)
      file(GENERATE OUTPUT ${list_file} CONTENT "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>\n")
      target_compile_definitions(${list_target} PRIVATE ${list_macro}_${isa}="${list_file}")
    endif()
  endforeach()
endfunction()
