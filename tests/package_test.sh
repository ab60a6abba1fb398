#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a temporary root and
# runs the game's --version from there, with its man page beside it.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$root/out" >/dev/null
deb=$(ls "$root"/out/labirint_*.deb)
dpkg-deb --field "$deb" Package Version Section Depends
dpkg-deb -x "$deb" "$root/fs"
test -f "$root/fs/usr/share/man/man6/labirint.6"
"$root/fs/usr/bin/labirint" --version | grep -qx "labirint [0-9.]*"
echo "ok: $(basename "$deb")"
