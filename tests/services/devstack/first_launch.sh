#!/usr/bin/env bash
# tromo-hvl against a running tromo-devstack: the first launch plays the intro from the built-in
# content, with nothing to fetch; the second opens Login at once.   first_launch.sh DEVSTACK APP
set -euo pipefail
devstack=$1
app=$2
work=$(mktemp -d)
server=""
cleanup() {
    [[ -n "$server" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$devstack" --port 0 --data-dir "$work/devstack" --settings-out "$work/settings.json" >"$work/devstack.out" 2>&1 &
server=$!
for _ in $(seq 100); do
    grep -q '^listening on http://127.0.0.1:[0-9]*$' "$work/devstack.out" && break
    sleep 0.05
done
grep -q '^listening on http://127.0.0.1:[0-9]*$' "$work/devstack.out" || { cat "$work/devstack.out"; exit 1; }
port=$(sed -n 's/^listening on http:\/\/127.0.0.1:\([0-9]*\)$/\1/p' "$work/devstack.out")
grep -q "\"contentHost\": \"http://127.0.0.1:$port/content/\"" "$work/settings.json"

run() { "$app" --headless --yes --settings "$work/settings.json" --data-dir "$work/app" --seconds 30 2>"$work/$1.log"; }

run first
grep -q 'content catalogue ready' "$work/first.log" || { cat "$work/first.log"; exit 1; }
grep -q 'loadScene Intro' "$work/first.log" || { cat "$work/first.log"; exit 1; }
grep -q 'intro videoLoopPointReached' "$work/first.log" || { echo "the intro clip did not play"; cat "$work/first.log"; exit 1; }
grep -q 'loadScene Login' "$work/first.log" || { cat "$work/first.log"; exit 1; }
if grep -q 'downloaded bundle\|confirmed by --yes' "$work/first.log"; then cat "$work/first.log"; exit 1; fi

run second
if grep -q 'downloaded bundle\|confirmed by --yes\|loadScene Intro' "$work/second.log"; then cat "$work/second.log"; exit 1; fi
grep -q 'loadScene Login' "$work/second.log" || { cat "$work/second.log"; exit 1; }

kill "$server"
wait "$server" || { echo "the devstack did not stop cleanly on SIGTERM"; exit 1; }
server=""
echo "the first launch played the built-in intro without fetching; the second opened Login"
