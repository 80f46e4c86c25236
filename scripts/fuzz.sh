#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UBSan, and runs each of them for SECONDS (default 300), as many at once as
# there are cores (FUZZ_JOBS to choose).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Inputs that reach new code are kept in build/fuzz/corpus/<target> (the
# seeds in fuzz/corpus/<target> are read, never written). A finding (a
# crash, a failed property, a leak, a time-out) is saved under
# build/fuzz/findings/<target>/ and makes the script fail. One summary line
# per target gives the executions it ran.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-300}
shift || true
BUILD=build/fuzz
ALL=(fuzz_datafiles fuzz_outbox fuzz_devconfig fuzz_hayes fuzz_dialogue fuzz_commandline
     fuzz_csv)
TARGETS=("$@")
((${#TARGETS[@]})) || TARGETS=("${ALL[@]}")

scripts/deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_FLAGS="-O1 -g" -DTELLARO_FUZZ=ON -DTELLARO_BUILD_TESTS=OFF \
    -DTELLARO_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target "${TARGETS[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# One target per core at a time; each writes its own log and summary line.
run_one() {
    local t=$1 log="$BUILD/$1.log" rc runs corpus
    rm -f "$BUILD/$t.summary"
    mkdir -p "$BUILD/corpus/$t" "$BUILD/findings/$t"
    set +e
    "$BUILD/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t/" \
        "$BUILD/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1
    rc=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    corpus=$(find "$BUILD/corpus/$t" -type f | wc -l)
    if ((rc != 0)); then
        echo "$t: FINDING after ${runs:-?} executions (exit $rc), see $log and $BUILD/findings/$t/" \
            >"$BUILD/$t.summary"
        grep -m 20 -E 'ERROR|property failed|SUMMARY|Test unit written' "$log" | sed 's/^/    /' \
            >>"$BUILD/$t.summary" || true
        return 1
    fi
    echo "$t: ${runs:-?} executions in ${SECONDS_EACH}s, no finding, corpus of $corpus inputs" \
        >"$BUILD/$t.summary"
}

parallel=${FUZZ_JOBS:-$(nproc)}
running=0
for t in "${TARGETS[@]}"; do
    if ((running >= parallel)); then
        wait -n || true
        running=$((running - 1))
    fi
    run_one "$t" &
    running=$((running + 1))
done
wait || true
failed=0
for t in "${TARGETS[@]}"; do
    cat "$BUILD/$t.summary"
    grep -q ': FINDING' "$BUILD/$t.summary" && failed=1
done
((failed == 0))
