#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a temporary root and
# runs the game's --version from there, with the files Debian asks for beside
# it. (tests/release_test.sh holds the release's package to lintian too.)
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$root/out" >/dev/null
deb=$(ls "$root"/out/labirint_*.deb)
dpkg-deb --field "$deb" Package Version Section Depends
dpkg-deb -x "$deb" "$root/fs"
gzip -t "$root/fs/usr/share/man/man6/labirint.6.gz"
gzip -t "$root/fs/usr/share/doc/labirint/changelog.gz"
grep -qx "License: Expat" "$root/fs/usr/share/doc/labirint/copyright"
"$root/fs/usr/games/labirint" --version | grep -qx "labirint [0-9.]*"
echo "ok: $(basename "$deb")"
