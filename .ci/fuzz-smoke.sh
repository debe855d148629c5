#!/usr/bin/env bash
# Builds the reporter's fuzz target and runs it for about a minute on the seed corpus.
# Exits non-zero when the fuzzer finds a crash, a leak, a hang, a wrong exit code or a line
# that the fast and the plain scan path take apart differently.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v clang++-14 >/dev/null || missing+=(clang-14)
# libFuzzer itself and the sanitizer runtimes come with Debian's compiler-rt package.
compgen -G '/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
  missing+=(libclang-rt-14-dev)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

out=${FUZZ_BUILD_DIR:-build/fuzz}
# CMake builds the target (WEXO_BUILD_FUZZ) from the reporter's own library.
fuzz/build.sh "$out"

# New inputs go to a scratch folder; the seed corpus in the repository stays as it is.
rm -rf "$out/smoke-corpus" "$out/artifacts"
mkdir -p "$out/smoke-corpus" "$out/artifacts"
"$out/fuzz/reporter_fuzzer" "$out/smoke-corpus" fuzz/corpus \
  -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 \
  -print_final_stats=1 -artifact_prefix="$out/artifacts/"
