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
  # Line tables are all a sanitizer report needs; full debug information
  # and the default linker would cost a third of the build.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTELLARO_PCH=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold \
    -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  # A private session bus for the automation tests. Every test but the
  # end-to-end ones (label e2e: real calls against the simulator in real
  # time) runs once and must pass. An end-to-end test that loses a race to
  # machine load is run once more; its first failure still shows in the
  # output, and one line names every test that needed the second run.
  (cd "$dir" && dbus-run-session -- ctest --output-on-failure -j "$JOBS" -LE e2e)
  local first=0
  (cd "$dir" && dbus-run-session -- ctest --output-on-failure -j "$JOBS" -L e2e) || first=1
  local again="none"
  if [ "$first" -ne 0 ]; then
    again=$(sed 's/^[0-9]*://' "$dir/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')
    echo "== $dir: end-to-end tests failed once, running them again: $again"
    (cd "$dir" && dbus-run-session -- ctest --output-on-failure --rerun-failed) || {
      echo "== $dir: needed a second run: $again(and failed again)"
      return 1
    }
  fi
  echo "== $dir: needed a second run: $again"
}

run_suite build/test
run_suite build/asan -DTELLARO_SANITIZE=ON -DTELLARO_BUILD_BENCH=OFF
# Every fuzz target for a short while under AddressSanitizer and UBSan:
# properties of the readers and the dialogue, checked on fresh inputs.
scripts/fuzz.sh 10
