#!/usr/bin/env bash
# Installs what is missing, builds, and runs the app. Arguments go to the app (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh >/dev/null
args=("$@")
if [[ ${#args[@]} -eq 0 ]]; then
    # No window yet: walk the start-up headless for a while and show the log.
    args=(--headless --seconds 20 --data-dir "${XDG_DATA_HOME:-$HOME/.local/share}/tromo-hvl")
fi
exec "${TROMO_BUILD_DIR:-build}/tromo-hvl" "${args[@]}"
