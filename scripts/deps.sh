#!/usr/bin/env bash
# Installs the Debian packages Tellaro needs to build, test, package and run
# its demo; packages named as arguments are installed with them
# (scripts/check-deb.sh adds lintian).
# Skips apt entirely when everything is already there, so a second run is quick.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libqt6svg6 qdbus-qt6
  xvfb xauth dbus socat poppler-utils fonts-dejavu-core strace
  desktop-file-utils appstream man-db dpkg-dev
  clang libclang-rt-14-dev mold
  "$@"
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
