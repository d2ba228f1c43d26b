#!/usr/bin/env bash
# Installs what is missing, builds, starts the local service stand-in and runs the app against it.
# With arguments, runs the app with exactly those arguments instead (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh >/dev/null
build="${TROMO_BUILD_DIR:-build}"
app="$build/tromo-hvl"
if [[ $# -gt 0 ]]; then
    exec "$app" "$@"
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/tromo-hvl"
mkdir -p "$data"
"$build/tromo-devstack" --port 0 --data-dir "$data/devstack" --settings-out "$data/devstack-settings.json" \
    >"$data/devstack.log" 2>&1 &
devstack=$!
trap 'kill "$devstack" 2>/dev/null; wait "$devstack" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q '^listening on' "$data/devstack.log" && break
    sleep 0.05
done
grep -q '^listening on' "$data/devstack.log" || { cat "$data/devstack.log"; exit 1; }
echo "run.sh: services $(head -n 1 "$data/devstack.log" | sed 's/^listening //'), their log in $data/devstack.log"
args=(--settings "$data/devstack-settings.json" --data-dir "$data/app")

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    "$app" "${args[@]}"
    exit
fi
# No display to open a window on: run the same window offscreen for a while and keep its last frame.
# Nobody is there to answer the download question, so --yes answers it.
shot="${TMPDIR:-/tmp}/tromo-hvl-screenshot.png"
echo "run.sh: no display here; running the app offscreen for 20 seconds and writing its last frame to $shot"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$app" "${args[@]}" --yes --screenshot "$shot" --seconds 20
echo "run.sh: screenshot written to $shot"
