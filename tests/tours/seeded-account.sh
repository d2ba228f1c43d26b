#!/usr/bin/env bash
# A devstack started with an account ready to sign in, as run.sh starts it, and a tour signing in to it.
# Usage: seeded-account.sh BUILD_DIR TOUR
set -euo pipefail
build="$1" tour="$2"
work="$(mktemp -d)"
email="seeded-$RANDOM@example.org"
password="Seed-$RANDOM-$RANDOM-x9"
printf '%s\n' "$password" | "$build/tromo-devstack" --port 0 --data-dir "$work/devstack" \
    --settings-out "$work/settings.json" --account "$email" >"$work/devstack.log" 2>&1 &
devstack=$!
trap 'kill "$devstack"; wait "$devstack" || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do
    grep -q '^listening on' "$work/devstack.log" && break
    sleep 0.05
done
grep -q '^listening on' "$work/devstack.log" || { cat "$work/devstack.log"; exit 1; }
"$build/tromo-hvl" --headless --tour "$tour" --settings "$work/settings.json" --set "email=$email" \
    --set "password=$password"
