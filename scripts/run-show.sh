#!/usr/bin/env bash
# Runs the show from a build directory (make has built it). On a machine with no display (none
# named, or the one named cannot be opened), says so and renders the whole show to a video with the
# capture tool instead, printing where it is.
# Use: scripts/run-show.sh [BUILD_DIR [VIDEO]]   (defaults build/release and qelv.mp4 at the top)
set -euo pipefail
build="${1:-build/release}"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "$build" in /*) ;; *) build="$top/$build" ;; esac
video="${2:-$top/qelv.mp4}"
show="$build/platform/qelv"
capture="$build/tools/capture/qelv-capture"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    # The show's messages pass through as they come, and are kept to see whether it found the display.
    messages="$(mktemp)"
    trap 'rm -f "$messages"' EXIT
    exec 3>&1
    set +e
    "$show" 2>&1 1>&3 3>&- | tee "$messages" >&2
    status=${PIPESTATUS[0]}
    set -e
    exec 3>&-
    if ! grep -q "qelv: no display to show on" "$messages"; then
        exit "$status"
    fi
    echo "No display here (the show could not open ${DISPLAY:-$WAYLAND_DISPLAY}): rendering the show to a video instead."
else
    echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set): rendering the show to a video instead."
fi

"$capture" --video "$video"
echo "The show is in $video"
