#!/usr/bin/env bash
# Installs the built show and tools (qelv, qelv-capture, qelv-song, qelv-workbench) into PREFIX/bin through CMake's
# install rules, under DESTDIR when that is set. Asks sudo for the copy alone when the place is not
# writable and the user is not root, so the build itself stays the user's.
# Use: scripts/install.sh BUILD_DIR PREFIX
set -euo pipefail
build="$1" prefix="$2"
case "$prefix" in
/*) ;;
*)
    echo "error: PREFIX must be an absolute path, not \"$prefix\"" >&2
    exit 2
    ;;
esac

# The nearest folder of the destination that exists already decides who may write there.
target="${DESTDIR:-}$prefix"
existing="$target"
while [ ! -d "$existing" ]; do existing="$(dirname "$existing")"; done
sudo=""
if [ ! -w "$existing" ] && [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
        echo "error: $existing is not writable and there is no sudo; choose another PREFIX" >&2
        exit 1
    }
    sudo="sudo"
fi
$sudo env ${DESTDIR:+DESTDIR="$DESTDIR"} cmake --install "$build" --prefix "$prefix"
echo "Installed qelv, qelv-capture, qelv-song and qelv-workbench in $target/bin"
