#!/usr/bin/env bash
# Runs the show from a build directory.
set -euo pipefail
build="$1"
echo "The show runtime is not built yet: there is nothing to run." >&2
exit 1
