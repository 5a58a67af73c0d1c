#!/usr/bin/env bash
# Runs the show from a build directory (make has built it). On a machine with no display, says so
# and renders the whole show to qelv.mp4 with the capture tool instead, printing where it is.
set -euo pipefail
build="${1:-build/release}"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "$build" in /*) ;; *) build="$top/$build" ;; esac
show="$build/platform/qelv"
capture="$build/tools/capture/qelv-capture"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$show"
fi

echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set): rendering the show to a video instead."
video="$top/qelv.mp4"
"$capture" --video "$video"
echo "The show is in $video"
