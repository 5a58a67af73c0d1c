#!/usr/bin/env bash
# Configures, builds and runs the whole suite twice: a normal Release build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Prints a short line per test, every failing
# test's output in full, CTest's summary of each run, and exits non-zero if either build or any test
# failed.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
status=0
# LeakSanitizer's exit-time scan trips over Mesa's dynamic thread-local storage unless it leaves
# __tls_get_addr alone; leaks are still reported with this setting.
export ASAN_OPTIONS="${ASAN_OPTIONS:-intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# CTest's result lines ("  12/354 Test  #12: Name .........   Passed    0.01 sec", padded to the
# longest name) as "[ 12/354] Passed      0.01 s  Name"; its start lines left out; the output of
# failing tests, the summary and everything else unchanged.
compact() {
    local line pattern='^ *([0-9]+)/([0-9]+) Test +#[0-9]+: ([^ ]+) \.* *(\*\*\*)?(.*[^ ]) +([0-9.]+) sec$'
    while IFS= read -r line; do
        if [[ "$line" =~ ^\ *Start\ +[0-9]+:\  ]]; then
            continue
        fi
        if [[ "$line" =~ $pattern ]]; then
            printf '[%*s/%s] %-8s %7s s  %s\n' "${#BASH_REMATCH[2]}" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" \
                "${BASH_REMATCH[5]}" "${BASH_REMATCH[6]}" "${BASH_REMATCH[3]}"
        else
            printf '%s\n' "$line"
        fi
    done
}

run_suite() { # name (a configuration of scripts/build.sh) build-dir
    local name="$1" dir="$2"
    echo "== $name: configure and build ($dir)"
    if ! JOBS="$jobs" "$top/scripts/build.sh" "$name"; then
        status=1
        return
    fi
    echo "== $name: tests"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 | compact
    if [ "${PIPESTATUS[0]}" -ne 0 ]; then
        echo "== $name: tests FAILED"
        status=1
    fi
}

run_suite release "$top/build/release"
run_suite sanitizers "$top/build/sanitize"
exit $status
