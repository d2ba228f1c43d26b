#!/usr/bin/env bash
# Installs what is missing, builds, and runs the app. Arguments go to the app (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh >/dev/null
app="${TROMO_BUILD_DIR:-build}/tromo-hvl"
if [[ $# -gt 0 ]]; then
    exec "$app" "$@"
fi
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$app"
fi
# No display to open a window on: run the same window offscreen for a while and keep its last frame.
shot="${TMPDIR:-/tmp}/tromo-hvl-screenshot.png"
echo "run.sh: no display here; running the app offscreen for 20 seconds and writing its last frame to $shot"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$app" --screenshot "$shot" --seconds 20
echo "run.sh: screenshot written to $shot"
