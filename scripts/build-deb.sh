#!/usr/bin/env bash
# Builds a Debian package of Tellaro: build/deb/tellaro_VERSION_ARCH.deb.
# The programs are built with Debian's build flags, installed with `cmake --install`
# into a staging folder under /usr and packed with dpkg-deb. The shared
# libraries the binaries link decide the Depends line (dpkg-shlibdeps), so
# the package asks for exactly the Qt libraries this build uses. lintian
# checks the result when it is installed.
#
#   scripts/build-deb.sh
#
# The maintainer field comes from DEBFULLNAME and DEBEMAIL, else from git's
# user.name and user.email.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT=$ROOT/build/deb
BUILD=$OUT/build
STAGE=$OUT/root

scripts/deps.sh

VERSION=$(sed -n 's/^project(Tellaro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
ARCH=$(dpkg --print-architecture)
NAME=${DEBFULLNAME:-$(git config user.name || true)}
EMAIL=${DEBEMAIL:-$(git config user.email || true)}
if [ -z "$VERSION" ] || [ -z "$NAME" ] || [ -z "$EMAIL" ]; then
  echo "build-deb: need the version (CMakeLists.txt) and a maintainer (DEBFULLNAME, DEBEMAIL)" >&2
  exit 1
fi
MAINTAINER="$NAME <$EMAIL>"

# Debian's own compiler and linker flags (optimisation, stack protector,
# fortified functions, read-only relocations, bind now), as every Debian
# package gets them from dpkg-buildflags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DTELLARO_BUILD_TESTS=OFF -DTELLARO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

rm -rf "$STAGE"
DESTDIR=$STAGE cmake --install "$BUILD" --prefix /usr --strip >/dev/null
# What Debian's own packaging strips besides: the compiler's notes.
strip --remove-section=.comment --remove-section=.note "$STAGE"/usr/bin/*

DOC=$STAGE/usr/share/doc/tellaro
install -d -m 0755 "$DOC"
install -m 0644 dist/debian/copyright "$DOC/copyright"
# A native package's changelog, dated by the commit it was built from so
# that two builds of one commit give the same file.
WHEN=$(date -R -u -d "@$(git log -1 --format=%ct 2>/dev/null || date +%s)")
printf 'tellaro (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
  "$VERSION" "$VERSION" "$MAINTAINER" "$WHEN" | gzip -9n > "$DOC/changelog.gz"

# dpkg-shlibdeps wants a source package's debian/control to look at.
SHLIBS=$OUT/shlibs
rm -rf "$SHLIBS"
mkdir -p "$SHLIBS/debian"
printf 'Source: tellaro\n\nPackage: tellaro\nArchitecture: any\n' > "$SHLIBS/debian/control"
DEPENDS=$(cd "$SHLIBS" && dpkg-shlibdeps -O -e"$STAGE/usr/bin/tellaro" \
  -e"$STAGE/usr/bin/tellaro-data" -e"$STAGE/usr/bin/tellaro-sim" 2>/dev/null \
  | sed -n 's/^shlibs:Depends=//p')
[ -n "$DEPENDS" ] || { echo "build-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

find "$STAGE" -type d -exec chmod 0755 {} +
find "$STAGE" -type f -exec chmod 0644 {} +
chmod 0755 "$STAGE"/usr/bin/*

install -d -m 0755 "$STAGE/DEBIAN"
SIZE=$(du -sk --exclude=DEBIAN "$STAGE" | cut -f1)
sed -e "s|@VERSION@|$VERSION|" -e "s|@ARCH@|$ARCH|" -e "s|@MAINTAINER@|$MAINTAINER|" \
    -e "s|@SIZE@|$SIZE|" -e "s|@DEPENDS@|$DEPENDS|" dist/debian/control.in > "$STAGE/DEBIAN/control"
(cd "$STAGE" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$STAGE/DEBIAN/md5sums"
chmod 0644 "$STAGE/DEBIAN/control" "$STAGE/DEBIAN/md5sums"

DEB=$OUT/tellaro_${VERSION}_${ARCH}.deb
dpkg-deb --root-owner-group -Zxz --build "$STAGE" "$DEB" >/dev/null
echo "$DEB"
