#!/bin/sh
# Runs the Windows tests built as if Wine were missing and checks that every one of them skips with
# exactly the reason held in REASON_FILE, and that the program still ends with status 0.
# Use: check-skip-reason.sh PROGRAM REASON_FILE
program="$1" reason="$(cat "$2")"
out="$("$program" 2>&1)" || { printf '%s\n' "$out"; echo "the program failed instead of skipping"; exit 1; }
tests="$(printf '%s\n' "$out" | grep -c '^\[ RUN      \]')"
skipped="$(printf '%s\n' "$out" | grep -c '^\[  SKIPPED \] WindowsShow\..* ms)$')"
said="$(printf '%s\n' "$out" | grep -cxF -- "$reason")"
if [ "$tests" -eq 0 ] || [ "$skipped" -ne "$tests" ] || [ "$said" -ne "$tests" ]; then
    printf '%s\n' "$out"
    printf "expected all %s tests skipped, each saying: %s (skipped %s, said %s)\n" "$tests" "$reason" "$skipped" "$said"
    exit 1
fi
printf "all %s tests skipped with the reason: %s\n" "$tests" "$reason"
