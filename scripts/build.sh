#!/usr/bin/env bash
# Configures one of the project's build directories and builds the named targets (everything when
# none is named), printing a short progress: a line per finished target and, on a terminal, the step
# under way on one line of its own. Compiler messages, failed commands and CMake's errors pass in full.
# Use: scripts/build.sh release|show|sanitizers|windows|size|web [TARGET...]
#   release     build/release, Release, with the tests and the benchmarks (make build, make test)
#   show        build/release, without the tests and benchmarks unless it has them already (make run,
#               make install)
#   sanitizers  build/sanitize, Debug with AddressSanitizer and UndefinedBehaviorSanitizer (make test)
#   windows     build/windows, Release, cross-compiled with MinGW-w64 (make windows)
#   size        build/size, the 64 KiB show cross-compiled for size and packed by UPX, which
#               scripts/fetch-packer.sh fetches into build/packer (make size)
#   web         build/emscripten, Release, with emscripten, writing the web show to build/web (make web)
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"

configure=(cmake)
case "${1:-}" in
release) dir="$top/build/release" args=(-DCMAKE_BUILD_TYPE=Release -DQELV_BUILD_TESTS=ON -DQELV_BUILD_BENCH=ON) ;;
show)
    # build/release as the show and its tools need it: a first configuration leaves out the tests and
    # the benchmarks (and so their packages); one that has them keeps them.
    dir="$top/build/release" args=(-DCMAKE_BUILD_TYPE=Release)
    [ -f "$dir/CMakeCache.txt" ] || args+=(-DQELV_BUILD_TESTS=OFF -DQELV_BUILD_BENCH=OFF)
    ;;
sanitizers) dir="$top/build/sanitize" args=(-DCMAKE_BUILD_TYPE=Debug -DQELV_SANITIZE=ON -DQELV_BUILD_BENCH=OFF) ;;
windows) dir="$top/build/windows" args=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release) ;;
size)
    packer="$("$top/scripts/fetch-packer.sh" "$top/build")" || exit 1
    dir="$top/build/size"
    args=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release -DQELV_SIZE=ON
          -DQELV_PACKER="$packer")
    ;;
web)
    dir="$top/build/emscripten" args=(-DCMAKE_BUILD_TYPE=Release -DQELV_WEB_SITE_DIR="$top/build/web")
    configure=(emcmake cmake)
    # Debian's emscripten runs its JavaScript tools with node, which finds their modules (acorn and
    # the like) in /usr/share/nodejs only when told.
    export NODE_PATH=/usr/share/nodejs
    ;;
*)
    echo "usage: scripts/build.sh release|show|sanitizers|windows|size|web [TARGET...]" >&2
    exit 2
    ;;
esac
name="$1"
shift
targets=()
for target in "$@"; do targets+=(--target "$target"); done

mkdir -p "$top/build"
if ! "${configure[@]}" -S "$top" -B "$dir" "${args[@]}" >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"
    echo "== $name: configure FAILED (log: $dir.configure.log)"
    exit 1
fi

# The steps of the build (compiling, linking, generating, CMake's own status lines) become the one
# progress line on a terminal and are left out of a log; finished targets and anything else show.
progress() {
    local shown=0 line width="${COLUMNS:-100}"
    local terminal=0
    [ -t 1 ] && terminal=1
    while IFS= read -r line; do
        case "$line" in
        "["*"%] Built target "*) ;;
        "["*"%] "* | "-- "* | "Scanning dependencies of target "* | "Consolidate compiler generated dependencies of target "*)
            if [ $terminal -eq 1 ]; then
                printf '\r\033[K%s' "${line:0:width-1}"
                shown=1
            fi
            continue
            ;;
        esac
        if [ $shown -eq 1 ]; then
            printf '\r\033[K'
            shown=0
        fi
        printf '%s\n' "$line"
    done
    if [ $shown -eq 1 ]; then printf '\r\033[K'; fi
}

# No "Entering directory" lines from the makes that CMake's build runs.
export MAKEFLAGS="--no-print-directory"
# The compilers' messages go through the filter too, so that on a terminal none lands on the end of
# a progress line.
cmake --build "$dir" -j "$jobs" "${targets[@]}" 2>&1 | progress
if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    echo "== $name: build FAILED"
    exit 1
fi
