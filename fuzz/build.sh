#!/usr/bin/env bash
# Builds the reporter's fuzz target with clang, apart from the main (GCC) build, through
# CMake's WEXO_BUILD_FUZZ option: the reporter library and common come from their own targets.
# Usage: fuzz/build.sh [build directory]   (default: build/fuzz; the target is its
# fuzz/reporter_fuzzer)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/fuzz}

cxx=${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++)}
# A Debug build with -O1: fast enough to fuzz, with no hardening of optimised builds that
# would stand in the sanitizers' way.
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DWEXO_BUILD_FUZZ=ON -DWEXO_BUILD_TESTS=OFF
cmake --build "$out" --target reporter_fuzzer
echo "built $out/fuzz/reporter_fuzzer"
