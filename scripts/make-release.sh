#!/usr/bin/env bash
# Writes the release archive as shows of this kind are released: the 64 KiB show, the unpacked
# Windows show (stripped), the info file (scripts/release/qelv.txt with the sizes filled in) and a picture
# from 9:40, drawn by the capture tool. The archive is written under a temporary name and takes its
# own only when whole.
# Use: scripts/make-release.sh QELV_64K_EXE QELV_EXE CAPTURE PACKER OUTPUT.zip
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: scripts/make-release.sh QELV_64K_EXE QELV_EXE CAPTURE PACKER OUTPUT.zip" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
small="$1" large="$2" capture="$3" packer="$4"
output="$(cd "$(dirname "$5")" && pwd)/$(basename "$5")"
grouped() { echo "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cp "$small" "$stage/qelv-64k.exe"
x86_64-w64-mingw32-strip -o "$stage/qelv.exe" "$large" # its symbols are no part of the release
sed -e "s/@QELV_64K_BYTES@/$(printf '%9s' "$(grouped "$(stat -c %s "$small")")")/" \
    -e "s/@QELV_EXE_BYTES@/$(printf '%9s' "$(grouped "$(stat -c %s "$stage/qelv.exe")")")/" \
    -e "s/@QELV_PACKER_VERSION@/$("$packer" --version | head -n 1 | sed 's/^upx //')/" \
    "$here/release/qelv.txt" | sed 's/$/\r/' >"$stage/qelv.txt"
"$capture" --at 9:40 --png "$stage/qelv.png" >/dev/null 2>&1 || {
    echo "make-release: the capture tool could not draw the picture at 9:40" >&2
    exit 1
}
partial="$(dirname "$output")/.$(basename "$output").part-$$"
(cd "$stage" && cmake -E tar cf "$partial" --format=zip qelv-64k.exe qelv.exe qelv.txt qelv.png)
mv "$partial" "$output"
echo "qelv: wrote $output"
(cd "$stage" && for f in qelv-64k.exe qelv.exe qelv.txt qelv.png; do printf '  %-14s %9s bytes\n' "$f" "$(grouped "$(stat -c %s "$f")")"; done)
