#!/usr/bin/env bash
# Tries Tellaro against the service-centre simulator, with no modem and no
# paging company: builds the program, starts tellaro-sim on a
# pseudo-terminal (a TAP centre and an Orange centre), prepares a demo data
# folder and settings of its own under build/demo (the user's own data and
# settings are never touched), runs Tellaro on them and stops the simulator
# when Tellaro exits. Every page that reaches a centre is written to
# build/demo/sim-record.jsonl.
#
#   scripts/demo.sh [--reset] [tellaro arguments...]
#
# Tellaro's own command line sends one message and closes after the call,
# e.g. scripts/demo.sh Alice Hello from the demo
#
# With no display (a server, an SSH session) there is no window to show:
# the demo then sends one page from the command line, with no window at all,
# prints what the centre received and the outbox record, and says how to
# see the window.
#
# --reset writes the demo data and settings afresh; otherwise what was done
# in an earlier demo is kept and only the modem's port is updated.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
DEMO=$ROOT/build/demo

RESET=()
if [ "${1:-}" = "--reset" ]; then
  RESET=(--reset)
  shift
fi

HEADLESS=
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  HEADLESS=1
fi

scripts/deps.sh
cmake -S . -B "$DEMO" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTELLARO_BUILD_TESTS=OFF -DTELLARO_BUILD_BENCH=OFF >/dev/null
cmake --build "$DEMO" --target tellaro tellaro-sim tellaro-demo-setup

# The program reads its data folder and settings from these; pointing them
# inside build/demo keeps the demo away from the user's own.
export TELLARO_HOME=$DEMO/home
export XDG_CONFIG_HOME=$DEMO/config
mkdir -p "$TELLARO_HOME" "$XDG_CONFIG_HOME"

BOOK=$DEMO/sim-book.json
RECORD=$DEMO/sim-record.jsonl
TRANSCRIPT=$DEMO/sim-transcript.txt
SIM_OUT=$DEMO/sim.out
cat > "$BOOK" <<'JSON'
{"centres": [
  {"number": "5550100", "name": "Demo Paging TAP", "protocol": "tap",
   "password": "DEMO", "maxBlocks": 5},
  {"number": "5550120", "name": "Orange Demo", "protocol": "orange"}
]}
JSON

"$DEMO/tools/sim/tellaro-sim" --book "$BOOK" --record "$RECORD" \
  --transcript "$TRANSCRIPT" --link "$DEMO/modem" >"$SIM_OUT" &
SIM_PID=$!
stop_sim() {
  kill "$SIM_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
}
trap stop_sim EXIT

PTY=
for _ in $(seq 50); do
  PTY=$(sed -n 's/^PTY //p' "$SIM_OUT" 2>/dev/null || true)
  [ -n "$PTY" ] && break
  kill -0 "$SIM_PID" 2>/dev/null || { echo "The simulator did not start." >&2; exit 1; }
  sleep 0.1
done
[ -n "$PTY" ] || { echo "The simulator did not name its pseudo-terminal." >&2; exit 1; }

"$DEMO/tools/sim/tellaro-demo-setup" "$TELLARO_HOME" "${RESET[@]}" \
  --ini "$XDG_CONFIG_HOME/Tellaro/Tellaro.ini" --port "$PTY"

if [ -n "$HEADLESS" ]; then
  MESSAGE=("$@")
  ((${#MESSAGE[@]})) || MESSAGE=(Alice Hello from the Tellaro demo)
  OUTBOX=$TELLARO_HOME/Pager/Outbox
  # Only this run's page is shown; earlier demos' pages stay in the file.
  BEFORE=$( (wc -l < "$RECORD") 2>/dev/null || echo 0)
  cat <<TEXT

No display here, so no window: sending one page from the command line
through the simulator (modem on $PTY):
  tellaro ${MESSAGE[*]}
Tellaro reports on standard error:
TEXT
  status=0
  "$DEMO/src/tellaro" "${MESSAGE[@]}" || status=$?
  echo
  echo "Exit status: $status"
  echo
  if [ "$( (wc -l < "$RECORD") 2>/dev/null || echo 0)" -gt "$BEFORE" ]; then
    echo "The centre received ($RECORD):"
    tail -n +"$((BEFORE + 1))" "$RECORD" | sed 's/^/  /'
  else
    echo "No page reached the simulator."
  fi
  LAST=$(ls -t "$OUTBOX"/*.msg 2>/dev/null | head -n 1 || true)
  if [ -n "$LAST" ]; then
    echo
    echo "The outbox record ($LAST):"
    tr -d '\r' < "$LAST" | sed 's/^/  /'
  fi
  cat <<TEXT

To see the window, run scripts/demo.sh in a desktop session, or here on a
virtual display with: xvfb-run -a scripts/demo.sh
TEXT
  exit "$status"
fi

cat <<TEXT

Simulator modem on $PTY (also $DEMO/modem).
  Demo Paging TAP  dials 5550100 (TAP, password DEMO)
  Orange Demo      dials 5550120 (Orange menu)
Pick Alice or Bob (TAP) or Carol (Orange), type a message, queue it and send;
or let Tellaro do it from its command line: scripts/demo.sh Alice Hello there.
Every page the centres receive is appended to
  $RECORD
(watch it with: tail -f $RECORD); the line itself is in
  $TRANSCRIPT

TEXT

status=0
"$DEMO/src/tellaro" "$@" || status=$?

if [ -s "$RECORD" ]; then
  echo "Pages received by the simulator (last 5):"
  tail -n 5 "$RECORD"
else
  echo "No page reached the simulator in this run."
fi
exit "$status"
