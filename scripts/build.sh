#!/usr/bin/env bash
# Configures (once) and builds the project into build/. Extra arguments go to the configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TROMO_BUILD_DIR:-$root/build}"
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROMO_WARNINGS_AS_ERRORS=ON "$@"
fi
cmake --build "$build" -j"$(nproc)"
