#!/usr/bin/env bash
# Builds Tellaro from scratch and runs every test: once in a plain build and
# once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
JOBS=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  # A private session bus for the automation tests. The end-to-end tests run
  # real modem calls against the simulator in real time; one that loses a
  # race to machine load is run once more, and its first failure still shows
  # in the output.
  (cd "$dir" && dbus-run-session -- ctest --output-on-failure -j "$JOBS" --repeat until-pass:2)
}

run_suite build/test
run_suite build/asan -DTELLARO_SANITIZE=ON -DTELLARO_BUILD_BENCH=OFF
# Every fuzz target for a short while under AddressSanitizer and UBSan:
# properties of the readers and the dialogue, checked on fresh inputs.
scripts/fuzz.sh 10
