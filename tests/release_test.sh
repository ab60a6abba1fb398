#!/usr/bin/env bash
# Checks what scripts/release left in dist/ the way a player meets each file:
# the sums verify, the static binary and the unpacked .deb play the
# pseudo-terminal tests, the .exe from the zip plays them under Wine, lintian
# passes the .deb, and the source archive builds and passes its tests with
# the README's commands in a folder of its own.
#
# Needs build/default/tests/labirint_play_test (the default preset's build)
# and build/release (scripts/release makes it): the version is the one CMake
# wrote there.
set -euo pipefail
cd "$(dirname "$0")/.."
play_test=$PWD/build/default/tests/labirint_play_test
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/release/CPackConfig.cmake)
[[ -n $version ]] || { echo "no version in build/release/CPackConfig.cmake" >&2; exit 1; }
linux=labirint-$version-linux-x86_64
windows=labirint-$version-windows-x86_64
deb=labirint_${version}_amd64.deb
source=labirint-$version

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# The entries of an archive, one a line, sorted, against what is expected.
same_list() { # what listing expected...
    local what=$1 listing=$2
    shift 2
    diff <(sort <<<"$listing") <(printf '%s\n' "$@" | sort) || fail "$what holds other files"
}

echo "== SHA256SUMS"
(cd dist && sha256sum -c SHA256SUMS) || fail "SHA256SUMS"
same_list "SHA256SUMS" "$(awk '{print $2}' dist/SHA256SUMS)" "$linux.tar.gz" "$windows.zip" "$deb" "$source.tar.gz"
same_list "dist/" "$(ls dist)" "$linux.tar.gz" "$windows.zip" "$deb" "$source.tar.gz" SHA256SUMS

echo "== $linux.tar.gz: a static binary that plays"
same_list "$linux.tar.gz" "$(tar -tzf "dist/$linux.tar.gz")" \
    "$linux/" "$linux/labirint" "$linux/labirint.6" "$linux/README.md" "$linux/LICENSE"
tar -xzf "dist/$linux.tar.gz" -C "$work"
game=$work/$linux/labirint
cmp LICENSE "$work/$linux/LICENSE" || fail "the archive's LICENSE"
file "$game"
file -b "$game" | grep -q "ELF 64-bit.*x86-64.*statically linked" || fail "not a static x86-64 binary"
if ldd "$game" >/dev/null 2>&1; then fail "ldd finds libraries in the static binary"; fi
answer=$(env -i "$game" --version) || fail "--version under env -i"
[[ $answer == "labirint $version" ]] || fail "--version under env -i said '$answer'"
echo "env -i $linux/labirint --version: $answer"
LABIRINT_GAME=$game "$play_test" --gtest_brief=1 || fail "the static binary in the pty tests"

echo "== $deb: lintian, and the unpacked package plays"
lint=$(lintian -I "dist/$deb" 2>&1) || { echo "$lint"; fail "lintian"; }
lint=$(grep -v "^running with root privileges" <<<"$lint" || true)
[[ -n $lint ]] && echo "$lint"
if grep -E "^[EW]: |hardening" <<<"$lint"; then fail "lintian"; fi
echo "lintian -I: no error, no warning, no hardening note"
[[ $(dpkg-deb --field "dist/$deb" Version) == "$version" ]] || fail "the package's version"
[[ $(dpkg-deb --field "dist/$deb" Section) == games ]] || fail "the package's section"
dpkg-deb -x "dist/$deb" "$work/root"
game=$work/root/usr/games/labirint
file -b "$game" | grep -q "pie executable.*stripped" || fail "the packaged binary: $(file -b "$game")"
file -b "$game" | grep -q "not stripped" && fail "the packaged binary is not stripped"
zcat "$work/root/usr/share/man/man6/labirint.6.gz" | grep -q "^\.TH LABIRINT 6" || fail "the man page"
zcat "$work/root/usr/share/doc/labirint/changelog.gz" | head -n 1 | grep -q "^labirint ($version) " ||
    fail "the changelog"
# The copyright file carries the license text of LICENSE, in Debian's indented form.
sed -n '/^License: Expat$/,$p' "$work/root/usr/share/doc/labirint/copyright" | tail -n +2 |
    sed -n '/^ /p' | sed 's/^ //; s/^\.$//' >"$work/terms"
diff <(sed -n '/^Permission/,$p' LICENSE) <(sed -n '/^Permission/,$p' "$work/terms") ||
    fail "the copyright file's license text"
[[ $("$game" --version) == "labirint $version" ]] || fail "the packaged game's --version"
LABIRINT_GAME=$game "$play_test" --gtest_brief=1 --gtest_filter='Play.*' || fail "the packaged game in the pty tests"

echo "== $windows.zip: the .exe plays under Wine"
same_list "$windows.zip" "$(unzip -Z1 "dist/$windows.zip")" \
    "$windows/" "$windows/labirint.exe" "$windows/README.md" "$windows/LICENSE"
unzip -q "dist/$windows.zip" -d "$work"
file -b "$work/$windows/labirint.exe" | grep -q "PE32+ executable (console) x86-64" ||
    fail "labirint.exe: $(file -b "$work/$windows/labirint.exe")"
cmp LICENSE "$work/$windows/LICENSE" || fail "the zip's LICENSE"
export WINEPREFIX=${WINEPREFIX:-$PWD/build/windows/wineprefix} WINEDEBUG=-all DISPLAY=
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    # A prefix made by the first game to start would race that game's tests.
    wineboot --init && wineserver -w || fail "making the Wine prefix"
fi
# Wine is not always on time with the terminal (a run here once found it
# not yet given back after a won game, and the next ten did not), and
# .ci/run's Windows tests get a second try for the same reason: so does this
# run. A fault of the game fails both.
wine_play() {
    local status=0
    LABIRINT_GAME="wine $work/$windows/labirint.exe" "$play_test" --gtest_brief=1 \
        --gtest_filter='Play.*:-Play.CtrlZ*' || status=$?
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    return "$status"
}
wine_play || { echo "(once more)"; wine_play; } || fail "labirint.exe under Wine"

echo "== $source.tar.gz: builds and passes its tests with the README's commands"
tar -xzf "dist/$source.tar.gz" -C "$work"
[[ -f $work/$source/LICENSE && -f $work/$source/CMakeLists.txt ]] || fail "the source archive's top folder"
[[ ! -e $work/$source/build && ! -e $work/$source/dist ]] || fail "build products in the source archive"
(cd "$work/$source" && cmake --preset default >/dev/null && cmake --build --preset default -j2 >/dev/null &&
    ctest --preset default) || fail "the source archive's build and tests"

echo "release artifacts: all checks passed"
