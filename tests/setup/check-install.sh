#!/usr/bin/env bash
# Installs the build the way `make install` does (scripts/install.sh), once into a PREFIX and once
# under a DESTDIR, and runs the installed programs briefly, away from the project: the song tool
# prints the song, the capture tool renders the first rows to a WAV file, and the show starts and
# says that it has no display to show on.
# Use: check-install.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -uo pipefail
source_dir="$1" build="$2" work="$3"
rm -rf "$work" && mkdir -p "$work/run" || exit 1
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

"$source_dir/scripts/install.sh" "$build" "$work/prefix" >"$work/install.log" 2>&1 ||
    fail "install into $work/prefix: $(cat "$work/install.log")"
DESTDIR="$work/stage" "$source_dir/scripts/install.sh" "$build" /usr/local >"$work/stage.log" 2>&1 ||
    fail "install under DESTDIR: $(cat "$work/stage.log")"
for program in qelv qelv-capture qelv-song qelv-workbench; do
    [ -x "$work/prefix/bin/$program" ] || fail "$work/prefix/bin/$program is not installed"
    [ -x "$work/stage/usr/local/bin/$program" ] || fail "$work/stage/usr/local/bin/$program is not installed"
done
[ "$(find "$work/prefix" -type f | wc -l)" -eq 4 ] || fail "the prefix holds more than the four programs: $(find "$work/prefix" -type f)"

cd "$work/run" || exit 1
info="$("$work/prefix/bin/qelv-song" info 2>&1)" || fail "qelv-song info failed: $info"
grep -q '^order list ' <<<"$info" || fail "qelv-song info printed no order list: $info"
capture="$("$work/prefix/bin/qelv-capture" --to 1:2 --wav start.wav 2>&1)" || fail "qelv-capture failed: $capture"
[ -s start.wav ] || fail "qelv-capture wrote no start.wav: $capture"
# The workbench names itself by the name it is installed under.
workbench="$("$work/prefix/bin/qelv-workbench" --help 2>&1)" || fail "qelv-workbench --help failed: $workbench"
grep -q '^usage: qelv-workbench ' <<<"$workbench" || fail "qelv-workbench does not name itself: $workbench"
show="$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout 30 "$work/prefix/bin/qelv" 2>&1)" ||
    fail "qelv ended with a failure: $show"
grep -q '^qelv: no display to show on' <<<"$show" || fail "qelv did not say it has no display: $show"

[ $failures -eq 0 ] || exit 1
echo "installed qelv, qelv-capture, qelv-song and qelv-workbench into a prefix and under a DESTDIR; the installed programs run"
rm -rf "$work"
