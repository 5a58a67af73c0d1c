#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (build/fuzz) and runs each for FUZZ_SECONDS seconds (default 180) on FUZZ_JOBS processes (default
# 1), from its seeds, its committed reproducers and the corpus of earlier runs
# (build/fuzz/corpus/TARGET). Exits non-zero on any finding: a crash, a sanitizer report, a timeout
# or running out of memory; libFuzzer keeps the input in build/fuzz/findings/TARGET.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$top/build/fuzz"
seconds="${FUZZ_SECONDS:-180}"
workers="${FUZZ_JOBS:-1}"
jobs="${JOBS:-$(nproc)}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (scripts/packages.txt)" >&2; exit 1; }
mkdir -p "$dir"
echo "== fuzz: configure and build with clang ($dir)"
if ! CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQELV_FUZZ=ON \
        -DQELV_BUILD_BENCH=OFF >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"; echo "== fuzz: configure FAILED"; exit 1
fi
targets="player song_source"
build=()
for t in $targets; do build+=("qelv_fuzz_$t" "qelv_fuzz_${t}_replay"); done
# Run from make, the inner build would print every directory it enters; its log is shown on failure.
unset MAKEFLAGS MFLAGS MAKELEVEL
if ! cmake --build "$dir" -j "$jobs" --target "${build[@]}" >"$dir.build.log" 2>&1; then
    tail -40 "$dir.build.log"; echo "== fuzz: build FAILED (log: $dir.build.log)"; exit 1
fi

# Per target: the longest input, the time one input may take, and a dictionary when it has one.
declare -A options=(
    [player]="-max_len=131072 -timeout=10"
    [song_source]="-max_len=262144 -timeout=30 -dict=$top/tests/fuzz/song_source.dict"
)
status=0
for t in $targets; do
    corpus="$dir/corpus/$t" findings="$dir/findings/$t"
    mkdir -p "$corpus" "$findings"
    "$dir/tests/fuzz/qelv_fuzz_${t}_replay" --write-seeds "$corpus" "$top/tests/fuzz/regressions/$t" >/dev/null ||
        { echo "== fuzz: $t: the seeds cannot be written"; status=1; continue; }
    echo "== fuzz: $t for $seconds s on $workers process(es)"
    log="$dir/$t.log"
    # shellcheck disable=SC2086
    "$dir/tests/fuzz/qelv_fuzz_$t" ${options[$t]} -max_total_time="$seconds" -rss_limit_mb=2048 \
        -fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
        -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1
    result=$?
    runs=$(grep -E '^#[0-9]+: cov' "$log" | tail -1)
    echo "   last: ${runs:-no progress line (see $log)}"
    # The coverage of the whole corpus as it now stands, measured in one pass over it.
    "$dir/tests/fuzz/qelv_fuzz_$t" ${options[$t]} -runs=0 "$corpus" 2>&1 | grep -m1 -E 'INITED|DONE' |
        sed 's/^/   corpus: /'
    found=$(find "$findings" -type f | wc -l)
    if [ $result -ne 0 ] || [ "$found" -ne 0 ]; then
        echo "== fuzz: $t FOUND SOMETHING (status $result); inputs in $findings, log in $log"
        grep -m5 -E 'ERROR|runtime error|fuzz target:|timeout|out-of-memory' "$log"
        status=1
    else
        echo "== fuzz: $t found nothing"
    fi
done
exit $status
