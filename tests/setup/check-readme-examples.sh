#!/usr/bin/env bash
# Runs the README's examples whose output it prints, and fails where the output has drifted from
# what the README shows: every "    $ build/release/tools/..." example (its output the indented
# lines after it, "..." standing for any text), but those that write into the source tree or whose
# figures change from run to run, and the song tool's printed lines for its build, wav and xm
# commands. The build folder given stands for build/release.
# Use: tests/setup/check-readme-examples.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -uo pipefail
source_dir="$1" build_dir="$2" work="$3"
readme="$source_dir/README.md"
rm -rf "$work" && mkdir -p "$work"
cd "$source_dir" || exit 2
failures=0 checked=0

# The command's output against the README's lines: each line equal, "..." in one matching any text.
compare() { # name expected-file actual-file
    local name="$1" expected="$2" actual="$3" pattern
    if [ "$(wc -l <"$expected")" -ne "$(wc -l <"$actual")" ]; then
        printf 'FAILED: %s prints %s lines, the README shows %s:\n%s\n' "$name" "$(wc -l <"$actual")" \
            "$(wc -l <"$expected")" "$(cat "$actual")"
        failures=$((failures + 1))
        return
    fi
    while IFS= read -r want <&3 && IFS= read -r got <&4; do
        pattern="$(printf '%s' "$want" | sed -e 's/[][\.*^$/]/\\&/g' -e 's/\\\.\\\.\\\./.*/g')"
        if ! printf '%s\n' "$got" | grep -qx -- "$pattern"; then
            printf 'FAILED: %s prints\n  %s\nwhere the README shows\n  %s\n' "$name" "$got" "$want"
            failures=$((failures + 1))
            return
        fi
    done 3<"$expected" 4<"$actual"
    checked=$((checked + 1))
    echo "ok: $name"
}

# The "$ " examples: a command line, then its output up to a blank line or the next command.
examples="$work/examples"
awk -v out="$examples" '
    function flush() { if (command != "") { n++; print command > (out "." n ".command"); printf "%s", body > (out "." n ".expected") } command = ""; body = "" }
    /^    \$ / { flush(); command = substr($0, 7); next }
    command != "" && /^    / { body = body substr($0, 5) "\n"; next }
    { flush() }
    END { flush() }' "$readme"
for file in "$examples".*.command; do
    [ -e "$file" ] || continue
    command="$(cat "$file")"
    case "$command" in
    build/release/tools/*) ;;
    *) continue ;; # the show and the capture: their speed figures differ run to run
    esac
    case "$command" in
    *"qelv-glyphgen data"*) continue ;; # writes the data/ files it reports
    esac
    run="${command/#build\/release/$build_dir}"
    bash -c "$run" >"$file.actual" 2>&1
    compare "$command" "${file%.command}.expected" "$file.actual"
done

# The song tool's lines shown beside its commands: each case runs its command in a folder (the
# source's for the check, else a scratch one) and holds its first line against the README's text
# that the pattern finds.
song="$build_dir/tools/song/qelv-song"
while IFS='|' read -r name folder command pattern; do
    [ -n "$name" ] || continue
    [ "$folder" = source ] && folder="$source_dir" || folder="$work"
    (cd "$folder" && $song $command 2>&1 | head -1) >"$work/$name.actual"
    grep -m1 -oE -- "$pattern" "$readme" | sed 's/^ *//' >"$work/$name.expected"
    compare "qelv-song $name" "$work/$name.expected" "$work/$name.actual"
done <<CASES
build-check|source|build data/song --check data/SongImage.cpp|^ *data/SongImage.cpp matches data/song .*
wav|scratch|wav -o song.wav|^ *song.wav: [0-9]+ frames.*
xm|scratch|xm -o song.xm|song.xm: [0-9]+ bytes, [0-9]+ patterns, [0-9]+ instruments
CASES
echo "$checked README examples checked, $failures drifted"
exit $((failures > 0))
