#!/usr/bin/env bash
# Builds everything (64-bit, 32-bit, and 64-bit under AddressSanitizer and UBSan) and
# runs the whole test suite in each build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${BUILD_ROOT:-$root/build}
jobs=$(nproc)

"$root/tools/deps.sh"

configure_and_test() {
  local name=$1; shift
  local dir=$builds/$name
  echo "=== $name"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

configure_and_test x86_64 -DCMAKE_BUILD_TYPE=Release
configure_and_test i386 -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-m32 -DUNORM8_BUILD_BENCHMARKS=OFF
configure_and_test x86_64-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNORM8_SANITIZE=ON \
                   -DUNORM8_BUILD_BENCHMARKS=OFF
