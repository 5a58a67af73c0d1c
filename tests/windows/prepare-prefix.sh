#!/bin/sh
# Makes a fresh Wine prefix for the Windows build's tests (or, with --remove, ends its wineserver
# and removes it). Exits 77 (skipped) when the cross compiler or Wine is missing.
# Use: prepare-prefix.sh PREFIX WINEBOOT WINESERVER SKIP_REASON [--remove]
prefix="$1" wineboot="$2" wineserver="$3" skip="$4"
if [ -n "$skip" ]; then
    echo "skipped: $skip"
    exit 77
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ -d "$prefix" ]; then
    timeout 30 "$wineserver" -k 2>/dev/null
    rm -rf "$prefix"
fi
if [ "$5" = "--remove" ]; then
    exit 0
fi
mkdir -p "$prefix" || exit 1
if ! timeout 120 "$wineboot" --init >/dev/null 2>&1; then
    echo "wineboot --init failed or took longer than 120 s"
    exit 1
fi
if ! timeout 60 "$wineserver" -w; then
    echo "wineserver did not finish within 60 s"
    exit 1
fi
echo "wine prefix ready: $prefix"
