#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a temporary root and
# runs the game's --version from there, with the files Debian asks for beside
# it: Depends found by dpkg-shlibdeps, every mode set, and the changelog made
# from CHANGELOG.md. (tests/release_test.sh holds the release's package to
# lintian too.)
set -euo pipefail
build=$1 source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
cpack --config "$build/CPackConfig.cmake" -B "$root/out" >/dev/null
deb=$(ls "$root"/out/labirint_*.deb)
dpkg-deb --field "$deb" Package Version Section Depends
dpkg-deb --field "$deb" Depends | grep -q "libc6 (>= " || fail "no Depends on libc6"

# Folders and the game 0755, the rest 0644, owned by root.
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | while read -r mode owner path; do
    case $mode:$path in
    d*) want=drwxr-xr-x ;;
    *:./usr/games/labirint) want=-rwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
    esac
    [[ $mode == "$want" && $owner == root/root ]] || fail "$path is $mode $owner, not $want root/root"
done

dpkg-deb -x "$deb" "$root/fs"
gzip -t "$root/fs/usr/share/man/man6/labirint.6.gz"
grep -qx "License: Expat" "$root/fs/usr/share/doc/labirint/copyright"
version=$(dpkg-deb --field "$deb" Version)
"$root/fs/usr/games/labirint" --version | grep -qx "labirint $version" || fail "--version"

# Debian's own parser reads every version of CHANGELOG.md, newest first.
zcat "$root/fs/usr/share/doc/labirint/changelog.gz" >"$root/changelog"
# One stanza for each entry: with -S, --all merges them into the newest.
parsed=$(dpkg-parsechangelog -l "$root/changelog" --all --format rfc822 |
    sed -n 's/^Version: //p' | tr '\n' ' ')
sections=$(sed -n 's/^## \[\([^]]*\)\] - .*/\1/p' "$source/CHANGELOG.md" | tr '\n' ' ')
[[ $parsed == "$sections" ]] || fail "the changelog's versions '$parsed', CHANGELOG.md's '$sections'"
[[ ${parsed%% *} == "$version" ]] || fail "the changelog's newest version is not $version"
echo "ok: $(basename "$deb"), changelog: $parsed"
