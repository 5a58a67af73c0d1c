#!/usr/bin/env bash
# Proves that scripts/check-packages.sh catches what it is for: a package left out of the list
# (from a copy of scripts/packages.txt), a lookup of our CMake files that found nothing, a program
# that belongs to no package, the commands of scripts and C++ sources, and a program in the build
# folder that no package the fetch script names unpacked there; and that it passes the same planted
# project when nothing is missing.
# Use: check-package-check.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir="$1" build_dir="$2"
checker="$source_dir/scripts/check-packages.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A planted project: a CMake lookup, a script and a test source, and a build whose cache holds the
# lookup (found or not) and a program made by hand.
mkdir -p "$work/planted/scripts" "$work/planted/tests" "$work/planted-build" "$work/clean-build" "$work/bin"
echo 'find_program(QELV_PLANTED_TOOL NAMES planted-tool)' >"$work/planted/CMakeLists.txt"
printf '#!/bin/sh\n# Measures a recording.\nif [ -f "$1" ]; then sox "$1" -n stat; fi\n' >"$work/planted/scripts/measure.sh"
printf 'const char* args[] = {"ffprobe", "-v", "error"};\n' >"$work/planted/tests/ProbeTest.cpp"
printf '#!/bin/sh\n' >"$work/bin/handmade-tool" && chmod +x "$work/bin/handmade-tool"
cat >"$work/planted-build/CMakeCache.txt" <<CACHE
QELV_PLANTED_TOOL:FILEPATH=QELV_PLANTED_TOOL-NOTFOUND
QELV_HANDMADE:FILEPATH=$work/bin/handmade-tool
CACHE
echo "QELV_PLANTED_TOOL:FILEPATH=$(command -v sh)" >"$work/clean-build/CMakeCache.txt"
# The packer unpacked into each build folder: the clean build's stamp names the package the fetch
# script fetches, the planted build's another package.
printf '#!/bin/sh\npackage=upx-ucl\nversion=9.9-1\n' >"$work/planted/scripts/fetch-packer.sh"
for build in planted-build clean-build; do
    mkdir -p "$work/$build/packer/root/usr/bin"
    printf '#!/bin/sh\n' >"$work/$build/packer/root/usr/bin/upx-ucl" && chmod +x "$work/$build/packer/root/usr/bin/upx-ucl"
    echo "QELV_PACKER:FILEPATH=$work/$build/packer/root/usr/bin/upx-ucl" >>"$work/$build/CMakeCache.txt"
done
echo "upx-ucl 9.9-1" >"$work/clean-build/packer/root/PACKAGE"
echo "upx 9.9-1" >"$work/planted-build/packer/root/PACKAGE"
cp "$source_dir/scripts/packages.txt" "$work/packages.txt"
without() { # packages...: a copy of the list without them
    local copy="$work/without-$(echo "$*" | tr ' ' '-').txt" pattern
    cp "$source_dir/scripts/packages.txt" "$copy"
    for pattern in "$@"; do sed -i -E "/^$pattern([[:space:]#]|$)/d" "$copy"; done
    echo "$copy"
}

failures=0
# case: name | list | source | build | expected status | lines the output must hold (;-separated)
while IFS='|' read -r name list source build want_status want_lines; do
    [ -n "$name" ] || continue
    output="$("$checker" --packages "$list" --source "$source" "$build" 2>&1)"
    status=$?
    problem=""
    [ "$status" -eq "$want_status" ] || problem="exit status $status, not $want_status"
    IFS=';' read -ra wanted <<<"$want_lines"
    for line in "${wanted[@]}"; do
        [ -z "$line" ] || grep -qE -- "$line" <<<"$output" || problem="$problem; no line matching: $line"
    done
    if [ -n "$problem" ]; then
        printf 'FAILED: %s: %s\n%s\n\n' "$name" "$problem" "$output"
        failures=$((failures + 1))
    else
        printf 'ok: %s\n' "$name"
    fi
done <<CASES
packages of a CMake lookup, a script and a spawned program left out|$(without xdotool cmake xvfb)|$source_dir|$build_dir|1|^FAIL: QELV_XDOTOOL .* from package xdotool, which .* does not install .*add xdotool to;^FAIL: cmake \(scripts/[a-z-]+\.sh:[0-9]+\) is /usr/bin/cmake from package cmake;^FAIL: CMAKE_COMMAND;^FAIL: Xvfb \(tests/[a-z]+/[A-Za-z]+\.cpp:[0-9]+\) .* from package xvfb
the planted project with nothing missing|$work/packages.txt|$work/planted|$work/clean-build|0|^all [0-9]+ programs
the planted project with all of it wrong|$(without sox ffmpeg)|$work/planted|$work/planted-build|1|^FAIL: QELV_PLANTED_TOOL \(a lookup of our CMake files, CMakeCache.txt\) found nothing;^FAIL: QELV_HANDMADE .* belongs to no Debian package;^FAIL: sox \(scripts/measure.sh:3\) .* from package sox;^FAIL: ffprobe \(tests/ProbeTest.cpp:1\) .* from package ffmpeg;^FAIL: QELV_PACKER \(CMakeCache.txt\) .* no package scripts/fetch-packer.sh unpacked \(upx-ucl\).*says 'upx 9.9-1';^5 of the
CASES
exit $((failures > 0))
