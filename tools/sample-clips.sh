#!/usr/bin/env bash
# Writes the sample video clips of the content pack and their descriptions into content/video with
# tromo-clip. Small on purpose: a portrait clip at a quarter of the screen's size, scaled up when shown.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
clip="${TROMO_BUILD_DIR:-$root/build}/tromo-clip"
video="$root/content/video"
"$clip" "$video/intro.mp4" --title "TROMO HVL" --caption "Tiles come alive" --seconds 8 --rate 15
"$clip" "$video/versus_easy.mp4" --title "VERSUS: EASY" --caption "Rules of the easy game" --seconds 30 --rate 15 \
    --backdrop "#143A2A"
"$clip" "$video/versus_advanced.mp4" --title "VERSUS: ADVANCED" --caption "Rules of the advanced game" \
    --seconds 45 --rate 15 --backdrop "#3A1430"
# The loading loop lies on the screens' own backdrop, so it has no title of its own.
"$clip" "$video/loading.mp4" --size 240x240 --seconds 2 --rate 24 --backdrop "#0E1A2B"
"$clip" "$video/amari_wells.mp4" --title "AMARI WELLS" --caption "Highlights" --size 320x180 --seconds 6 --rate 15 \
    --backdrop "#2A2A44"
