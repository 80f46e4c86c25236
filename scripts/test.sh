#!/usr/bin/env bash
# Builds Tellaro from scratch and runs every test: once in a plain build and
# once with AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz
# target for a short while.
#
# The end-to-end tests (label e2e: real calls against the simulator in real
# time) spend most of their time waiting on the line, so the next build runs
# beside them at the lowest priority: a test that wakes gets a core at once,
# and the machine's idle time goes to the compiler. They never run beside
# each other, and they are the only tests that may run a second time; one
# line per build names every test that needed it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
JOBS=$(nproc)

configure() {
  local dir=$1; shift
  # Line tables are all a sanitizer report needs; full debug information
  # and the default linker would cost a third of the build. Each library
  # is compiled as a few large units (a quarter of the work of one unit per
  # file); the fuzz build below still compiles the core one file at a time
  # and without precompiled headers, so a header that does not stand on its
  # own is still found.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTELLARO_PCH=ON -DCMAKE_UNITY_BUILD=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold \
    -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold "$@" >/dev/null
}

# A private session bus for the automation tests. Every test but the
# end-to-end ones runs once and must pass.
unit_tests() {
  (cd "$1" && dbus-run-session -- ctest --output-on-failure -j "$JOBS" -LE e2e)
}

e2e_tests() {
  local dir=$1 first=0 again="none"
  (cd "$dir" && dbus-run-session -- ctest --output-on-failure -L e2e) || first=1
  if [ "$first" -ne 0 ]; then
    # A test that lost a race to machine load runs once more; its first
    # failure still shows above.
    again=$(sed 's/^[0-9]*://' "$dir/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')
    echo "== $dir: end-to-end tests failed once, running them again: $again"
    (cd "$dir" && dbus-run-session -- ctest --output-on-failure --rerun-failed) || {
      echo "== $dir: needed a second run: $again(and failed again)"
      return 1
    }
  fi
  echo "== $dir: needed a second run: $again"
}

# Runs "$@" in the background at the lowest priority, its output kept in
# LOG; `finish LOG` waits for it, shows the output and passes its status on.
background_pid=
background() {
  local log=$1; shift
  nice -n 19 "$@" >"$log" 2>&1 &
  background_pid=$!
}
finish() {
  local log=$1 status=0
  wait "$background_pid" || status=$?
  cat "$log"
  return "$status"
}

configure build/test
cmake --build build/test -j "$JOBS"
unit_tests build/test

configure build/asan -DTELLARO_SANITIZE=ON -DTELLARO_BUILD_BENCH=OFF
background build/asan-build.log cmake --build build/asan -j "$JOBS"
e2e_status=0
e2e_tests build/test || e2e_status=$?
finish build/asan-build.log
((e2e_status == 0))

unit_tests build/asan
# Every fuzz target for a short while under AddressSanitizer and UBSan:
# properties of the readers and the dialogue, checked on fresh inputs.
background build/fuzz.log scripts/fuzz.sh 10
e2e_status=0
e2e_tests build/asan || e2e_status=$?
finish build/fuzz.log
((e2e_status == 0))
