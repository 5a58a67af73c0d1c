#!/usr/bin/env bash
# Runs one step (configure or build) of a build nested in the project's own (the web show and the
# Windows programs the tests build with their own toolchains), so that the outer build's one
# progress line stays the only one: the nested step's progress (its percentages, CMake's status
# lines, emcmake's echo of its command) is left out, and anything else it prints (compiler messages,
# errors) passes, each line headed by the nested build's name. Exits with the step's status.
# Use: scripts/nested-build.sh NAME COMMAND [ARG...]
set -uo pipefail
name="$1"
shift
"$@" 2>&1 | while IFS= read -r line; do
    case "$line" in
    "["*"%] "* | "-- "* | "Scanning dependencies of target "* | "Consolidate compiler generated dependencies of target "* | \
        "configure: "* | "make["*"]: Entering directory "* | "make["*"]: Leaving directory "*) ;;
    *) printf '%s: %s\n' "$name" "$line" ;;
    esac
done
exit "${PIPESTATUS[0]}"
