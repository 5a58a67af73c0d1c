#!/usr/bin/env bash
# Configures, builds and runs the whole suite twice: a normal Release build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Prints CTest's summary of each run and exits
# non-zero if either build or any test failed.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
status=0
# LeakSanitizer's exit-time scan trips over Mesa's dynamic thread-local storage unless it leaves
# __tls_get_addr alone; leaks are still reported with this setting.
export ASAN_OPTIONS="${ASAN_OPTIONS:-intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

run_suite() { # name build-dir cmake-args...
    local name="$1" dir="$2"; shift 2
    echo "== $name: configure and build ($dir)"
    if ! cmake -S "$top" -B "$dir" "$@" >"$dir.configure.log" 2>&1; then
        cat "$dir.configure.log"; echo "== $name: configure FAILED"; status=1; return
    fi
    if ! cmake --build "$dir" -j "$jobs"; then
        echo "== $name: build FAILED"; status=1; return
    fi
    echo "== $name: tests"
    if ! ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900; then
        echo "== $name: tests FAILED"; status=1
    fi
}

mkdir -p "$top/build"
run_suite "release" "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DQELV_BUILD_BENCH=ON
run_suite "sanitizers" "$top/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DQELV_SANITIZE=ON -DQELV_BUILD_BENCH=OFF
exit $status
