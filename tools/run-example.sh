#!/usr/bin/env bash
# Builds the library and runs the example host against it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/release}

"$root/tools/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Release -DUNORM8_BUILD_TESTS=OFF -DUNORM8_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target unorm8_1rgb example_host
"$build/examples/example_host" "$build/unorm8_1rgb/libunorm8_1rgb.so"
