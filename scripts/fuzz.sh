#!/usr/bin/env bash
# Builds every fuzz target with clang 14, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# a build folder of its own, then fuzzes each for SECONDS (default 60), starting from its checked-in
# corpus. New inputs go to a scratch corpus in the build folder, never into fuzz/corpus; a finding
# leaves its crash file there and makes the script fail.
#
#   scripts/fuzz.sh [SECONDS] [TARGET ...]      e.g. scripts/fuzz.sh 60, scripts/fuzz.sh 10 catalogue
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
seconds="${1:-60}"
shift || true
build="${TROMO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
# Coroutine frames call their resume functions through pointers that clang 14's function sanitizer
# does not recognise, so that one check is left out.
sanitize="-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined"
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_C_FLAGS="$sanitize -fsanitize=fuzzer-no-link" \
        -DCMAKE_CXX_FLAGS="$sanitize -fsanitize=fuzzer-no-link" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
        -DTROMO_FUZZ=ON -DTROMO_BUILD_TESTS=OFF -DTROMO_BUILD_BENCHMARKS=OFF -DTROMO_WARNINGS_AS_ERRORS=ON \
        $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --build "$build" --target fuzz_targets -j"${TROMO_FUZZ_JOBS:-$(nproc)}"

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for target in "${targets[@]}"; do
    scratch="$build/fuzz-corpus/$target"
    findings="$build/fuzz-findings/$target"
    mkdir -p "$scratch" "$findings"
    echo "== $target: $seconds s"
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$scratch" "$root/fuzz/corpus/$target" \
        > "$build/fuzz-findings/$target.log" 2>&1; then
        failed+=("$target")
        tail -n 40 "$build/fuzz-findings/$target.log"
    fi
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$build/fuzz-findings/$target.log" |
        sort -u | tr -s ' \n' ' '
    echo
done
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "findings in: ${failed[*]} (inputs under $build/fuzz-findings/)"
    exit 1
fi
echo "no findings"
