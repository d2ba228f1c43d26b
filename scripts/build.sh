#!/usr/bin/env bash
# Configures (once) and builds the project into build/. Extra arguments go to the configure step.
# TROMO_DEBUG_INFO=OFF builds the same optimised code without debug information, which compiles and links
# faster where nobody will debug the binaries (CI). TROMO_BUILD_JOBS caps the parallel compile jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TROMO_BUILD_DIR:-$root/build}"
if [[ ! -f "$build/build.ninja" ]]; then
    flags=()
    if [[ "${TROMO_DEBUG_INFO:-ON}" == "OFF" ]]; then
        flags+=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
    fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROMO_WARNINGS_AS_ERRORS=ON \
        "${flags[@]}" "$@"
fi
cmake --build "$build" -j"${TROMO_BUILD_JOBS:-$(nproc)}"
