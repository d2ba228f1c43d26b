#!/usr/bin/env bash
# Installs what is missing, builds, starts a fresh local service stand-in with an account ready to sign
# in, and runs the app against it. With arguments, runs the app with exactly those arguments instead
# (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh >/dev/null
build="${TROMO_BUILD_DIR:-build}"
app="$build/tromo-hvl"
if [[ $# -gt 0 ]]; then
    exec "$app" "$@"
fi

# Every run starts afresh: new services, a new account, and the app's state of the last run gone with the
# services that account lived on.
data="${XDG_DATA_HOME:-$HOME/.local/share}/tromo-hvl/run"
rm -rf "$data"
mkdir -p "$data"
# A new sign-in each run, shown once here and written nowhere: the services keep only a verifier of the
# password, the app only its session tokens, sealed.
random() { tr -dc "$1" </dev/urandom | head -c "$2" || true; }
email="player-$(random 'a-z0-9' 8)@example.org"
password="Hv-$(random 'A-Za-z0-9' 10)-7q"
printf '%s\n' "$password" | "$build/tromo-devstack" --port 0 --data-dir "$data/devstack" \
    --settings-out "$data/devstack-settings.json" --account "$email" --account-name Rookie \
    >"$data/devstack.log" 2>&1 &
devstack=$!
trap 'kill "$devstack" 2>/dev/null; wait "$devstack" 2>/dev/null || true' EXIT
for _ in $(seq 200); do
    grep -q '^listening on' "$data/devstack.log" && break
    sleep 0.05
done
grep -q '^listening on' "$data/devstack.log" || { cat "$data/devstack.log"; exit 1; }
echo "run.sh: services $(head -n 1 "$data/devstack.log" | sed 's/^listening //'), their log in $data/devstack.log"
echo "run.sh: sign in with  e-mail: $email  password: $password  (4 tiles are registered to it)"
args=(--settings "$data/devstack-settings.json" --data-dir "$data/app")
# The AR view needs a camera: without a webcam, a synthetic one shows three tiles on a table.
if ! compgen -G '/dev/video*' >/dev/null; then
    args+=(--camera "synthetic:$PWD/tests/tours/scenarios/three-tiles.json")
    echo "run.sh: no webcam here; the camera is a synthetic scene of three tiles"
fi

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
