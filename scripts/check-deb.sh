#!/usr/bin/env bash
# Checks a package made by scripts/build-deb.sh on this machine, as a user
# would meet it: lintian, `apt install ./FILE.deb`, the three programs run
# from the installed package (a page sent from the command line, with no
# display, through tellaro-sim), then removal, after which none of the
# package's files may be left. Needs root (or sudo) for apt.
#
#   scripts/check-deb.sh [build/deb/tellaro_VERSION_ARCH.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh lintian
DEB=${1:-$(ls -t build/deb/tellaro_*.deb 2>/dev/null | head -n 1)}
[ -f "$DEB" ] || { echo "check-deb: no package; run scripts/build-deb.sh first" >&2; exit 1; }
DEB=$(realpath "$DEB")
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
WORK=$(mktemp -d)
SIM_PID=
cleanup() {
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

echo "== lintian $(basename "$DEB")"
LINTIAN=$(lintian --tag-display-limit 0 --display-info "$DEB" 2>&1 || true)
echo "${LINTIAN:-(no tags)}"
if grep -q '^E: ' <<<"$LINTIAN"; then
  echo "check-deb: lintian reports errors" >&2
  exit 1
fi

echo "== apt install $DEB"
# apt wants a path, not a bare name, to take a file: DEB is absolute.
$SUDO env DEBIAN_FRONTEND=noninteractive apt install -y "$DEB"
FILES=$(dpkg -L tellaro | while read -r f; do [ -f "$f" ] && echo "$f"; done || true)

echo "== tellaro --version"
tellaro --version
echo "== tellaro-sim --help (first lines)"
tellaro-sim --help | sed -n '1,5p'

echo "== a page from the command line, no display, through tellaro-sim"
cat > "$WORK/book.json" <<'JSON'
{"centres": [{"number": "5550100", "name": "Demo Paging TAP", "protocol": "tap", "password": "DEMO"}]}
JSON
tellaro-sim --book "$WORK/book.json" --record "$WORK/record.jsonl" >"$WORK/sim.out" &
SIM_PID=$!
PTY=
for _ in $(seq 50); do
  PTY=$(sed -n 's/^PTY //p' "$WORK/sim.out" 2>/dev/null || true)
  [ -n "$PTY" ] && break
  sleep 0.1
done
[ -n "$PTY" ] || { echo "check-deb: the simulator did not start" >&2; exit 1; }
export TELLARO_HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config
# The demo's data folder (Alice on the TAP centre above) and the modem's settings,
# written by the build tree's setup tool; the installed program does the rest.
build/deb/build/tools/sim/tellaro-demo-setup "$TELLARO_HOME" \
  --ini "$XDG_CONFIG_HOME/Tellaro/Tellaro.ini" --port "$PTY"
echo "\$ env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM tellaro Alice Disk full on db1"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM tellaro Alice Disk full on db1 || status=$?
echo "exit status: $status"
echo "simulator record:"
cat "$WORK/record.jsonl"
kill "$SIM_PID" 2>/dev/null || true
wait "$SIM_PID" 2>/dev/null || true
SIM_PID=
[ "$status" -eq 0 ] || { echo "check-deb: the page was not sent" >&2; exit 1; }

echo "== apt remove --purge tellaro"
$SUDO env DEBIAN_FRONTEND=noninteractive apt remove --purge -y tellaro
left=0
while read -r f; do
  [ -n "$f" ] || continue
  if [ -e "$f" ]; then
    echo "left behind: $f" >&2
    left=1
  fi
done <<<"$FILES"
[ "$left" -eq 0 ] || exit 1
echo "Removed: none of the package's $(wc -l <<<"$FILES") files is left."
