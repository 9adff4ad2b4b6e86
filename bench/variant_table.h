// The name of a loop table compiled once per variant: U8B_VARIANT_TABLE(loops_) is
// loops_<ISA>, the variant this file is compiled for (UNORM8_BENCH_ISA).
#pragma once

#define U8B_CAT2(a, b) a##b
#define U8B_CAT(a, b) U8B_CAT2(a, b)
#define U8B_VARIANT_TABLE(prefix) U8B_CAT(prefix, UNORM8_BENCH_ISA)
