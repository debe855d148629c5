#!/usr/bin/env bash
# Builds the reporter's fuzz target with clang, apart from the main (GCC) build.
# Usage: fuzz/build.sh [output directory]   (default: build/fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/fuzz}
mkdir -p "$out/objects"

cxx=${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++)}
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$root"
       -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)

sources=("$root"/common/*.cpp "$root"/reporter/*.cpp)
objects=()
for source in "${sources[@]}"; do
  case $(basename "$source") in
    main.cpp | host_win32.cpp) continue ;;
  esac
  relative=${source#"$root"/}
  object="$out/objects/${relative//\//_}.o"
  "$cxx" "${flags[@]}" -c "$source" -o "$object"
  objects+=("$object")
done
"$cxx" "${flags[@]}" -c "$root/fuzz/reporter_fuzzer.cpp" -o "$out/objects/reporter_fuzzer.o"
"$cxx" -fsanitize=fuzzer,address,undefined "$out/objects/reporter_fuzzer.o" "${objects[@]}" \
  -o "$out/reporter_fuzzer"
echo "built $out/reporter_fuzzer"
