#!/usr/bin/env bash
# Says a program's size and what is left of its budget ("qelv-64k.exe: 47,104 bytes, 18,432 under
# 65,536"); fails when the program is larger than the budget.
# Use: scripts/program-size.sh FILE BUDGET_BYTES
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: scripts/program-size.sh FILE BUDGET_BYTES" >&2; exit 2; }
grouped() { echo "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }
bytes="$(stat -c %s "$1")"
name="$(basename "$1")"
if [ "$bytes" -le "$2" ]; then
    echo "$name: $(grouped "$bytes") bytes, $(grouped $(($2 - bytes))) under $(grouped "$2")"
else
    echo "$name: $(grouped "$bytes") bytes, $(grouped $((bytes - $2))) OVER $(grouped "$2")" >&2
    exit 1
fi
