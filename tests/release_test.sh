#!/usr/bin/env bash
# Checks what scripts/release left in dist/ the way a player meets each file:
# the sums verify, every file's mode is set, the static binary and the
# unpacked .deb play the pseudo-terminal tests, the .exe from the zip plays
# them under Wine, the guide and the license read well on Windows (CRLF in the
# zip) and Linux (LF in the tarball), the man page passes mandoc's lint,
# lintian passes the .deb, and the source archive builds and runs its tests
# with the README's commands in a folder of its own, as on a machine with
# GoogleTest's sources but not its libraries. The arm64 tarball and .deb are
# checked the same way, their game run under qemu-aarch64: a static arm64
# program, and a package that is the amd64 one but for the game. The web zip
# is unpacked and its page played in Chromium.
# The whole pseudo-terminal suite has run on each build by then (.ci/run's
# other stages): a packaged binary plays a smoke set of it, start, steering,
# a won game and every way out, which is what packing could break.
#
#   scripts/release && tests/release_test.sh [OTHER_DIST]
#
# With OTHER_DIST (another scripts/release run of the same commit, as under
# another umask), every file there must be byte for byte the one in dist/.
# The pseudo-terminal tests are built here (build/default); the version is
# the one scripts/release's build wrote in build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
other_dist=${1:-}
[[ -f build/release/CPackConfig.cmake && -d dist ]] || { echo "run scripts/release first" >&2; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/release/CPackConfig.cmake)
[[ -n $version ]] || { echo "no version in build/release/CPackConfig.cmake" >&2; exit 1; }
echo "== The pseudo-terminal tests (default preset)"
cmake --preset default >/dev/null
cmake --build --preset default -j2 --target labirint_play_test >/dev/null
play_test=$PWD/build/default/tests/labirint_play_test
# Two at a time, as ctest runs the suite four at a time: no test of the smoke
# set is one that must run alone.
sharded=$PWD/tests/run_sharded.sh
smoke='Play.*:EveryWay/*'
wine_smoke='Play.FirstFrame*:Play.OneTap*:Play.AWholeGame*:Play.CtrlC*'
web_smoke='first frame|a whole game'
linux=labirint-$version-linux-x86_64
arm64=labirint-$version-linux-arm64
windows=labirint-$version-windows-x86_64
web=labirint-$version-web
deb=labirint_${version}_amd64.deb
arm64_deb=labirint_${version}_arm64.deb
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
# Lines of "mode path" from an archive's listing: folders and the programs
# 0755, everything else 0644, whoever packed it under whatever umask.
check_modes() { # what program-paths-regex <listing
    local what=$1 programs=$2 mode path want
    while read -r mode path; do
        case $mode in
        d*) want=drwxr-xr-x ;;
        *) [[ $path =~ $programs ]] && want=-rwxr-xr-x || want=-rw-r--r-- ;;
        esac
        [[ $mode == "$want" ]] || fail "$what: $path is $mode, not $want"
    done
    echo "$what: folders and programs 0755, the rest 0644"
}
# A text file as Notepad wants it: every line ended by CR LF. Its text is the
# source's.
check_crlf() { # file source
    [[ $(grep -c $'\r$' "$1") == $(wc -l <"$1") && $(tail -c 2 "$1" | od -An -tx1) == " 0d 0a" ]] ||
        fail "$1: not every line ends in CR LF"
    cmp <(tr -d '\r' <"$1") "$2" || fail "$1 is not $2"
}
check_lf() { # file source
    if grep -q $'\r' "$1"; then fail "$1 has a CR"; fi
    cmp "$1" "$2" || fail "$1 is not $2"
}
# lintian -I: no error, no warning, and no note on hardening.
check_lintian() { # deb
    local lint
    lint=$(lintian -I "$1" 2>&1) || { echo "$lint"; fail "lintian on $1"; }
    lint=$(grep -v "^running with root privileges" <<<"$lint" || true)
    [[ -n $lint ]] && echo "$lint"
    if grep -E "^[EW]: |hardening" <<<"$lint"; then fail "lintian on $1"; fi
    echo "lintian -I $(basename "$1"): no error, no warning, no hardening note"
}

if [[ -n $other_dist ]]; then
    echo "== dist/ and $other_dist: the same bytes"
    same_list "$other_dist" "$(ls "$other_dist")" $(ls dist)
    for file in dist/*; do
        cmp "$file" "$other_dist/${file#dist/}" || fail "${file#dist/} differs from $other_dist's"
    done
    echo "$(ls dist | wc -l) files, byte for byte"
fi

echo "== SHA256SUMS"
(cd dist && sha256sum -c SHA256SUMS) || fail "SHA256SUMS"
downloads=("$linux.tar.gz" "$arm64.tar.gz" "$windows.zip" "$web.zip" "$deb" "$arm64_deb" "$source.tar.gz")
same_list "SHA256SUMS" "$(awk '{print $2}' dist/SHA256SUMS)" "${downloads[@]}"
same_list "dist/" "$(ls dist)" "${downloads[@]}" SHA256SUMS

echo "== $linux.tar.gz: a static binary that plays"
same_list "$linux.tar.gz" "$(tar -tzf "dist/$linux.tar.gz")" \
    "$linux/" "$linux/labirint" "$linux/labirint.6" "$linux/README.txt" "$linux/LICENSE.txt"
tar -tvzf "dist/$linux.tar.gz" | awk '{ print $1, $6 }' | check_modes "$linux.tar.gz" "/labirint$"
tar -xzf "dist/$linux.tar.gz" -C "$work"
game=$work/$linux/labirint
check_lf "$work/$linux/README.txt" docs/player-guide.txt
check_lf "$work/$linux/LICENSE.txt" LICENSE
echo "README.txt (the player's guide) and LICENSE.txt with LF line ends"
page=$work/$linux/labirint.6
head -n 1 "$page" | grep -qE "^\.TH LABIRINT 6 \"[0-9]{4}-[0-9]{2}-[0-9]{2}\" \"labirint $version\"" ||
    fail "the man page's title line: $(head -n 1 "$page")"
mandoc -T lint -W warning "$page" || fail "mandoc -T lint on the man page"
echo "labirint.6: $(head -n 1 "$page"), and mandoc -T lint has nothing to say"
file "$game"
file -b "$game" | grep -q "ELF 64-bit.*x86-64.*statically linked" || fail "not a static x86-64 binary"
if ldd "$game" >/dev/null 2>&1; then fail "ldd finds libraries in the static binary"; fi
answer=$(env -i "$game" --version) || fail "--version under env -i"
[[ $answer == "labirint $version" ]] || fail "--version under env -i said '$answer'"
echo "env -i $linux/labirint --version: $answer"
LABIRINT_GAME=$game "$sharded" 2 "$play_test" --gtest_brief=1 --gtest_filter="$smoke" ||
    fail "the static binary in the pty tests"

echo "== $deb: lintian, and the unpacked package plays"
dpkg-deb -c "dist/$deb" | awk '{ print $1, $6 }' | check_modes "$deb" "^\./usr/games/labirint$"
check_lintian "dist/$deb"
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
LABIRINT_GAME=$game "$sharded" 2 "$play_test" --gtest_brief=1 --gtest_filter="$smoke" ||
    fail "the packaged game in the pty tests"

# The arm64 game runs here under qemu-aarch64, found before env -i empties PATH.
qemu=$(command -v qemu-aarch64) || fail "qemu-aarch64 is missing (Debian: qemu-user)"
arm64_smoke=$wine_smoke

echo "== $arm64.tar.gz: a static arm64 binary that plays under qemu"
same_list "$arm64.tar.gz" "$(tar -tzf "dist/$arm64.tar.gz")" \
    "$arm64/" "$arm64/labirint" "$arm64/labirint.6" "$arm64/README.txt" "$arm64/LICENSE.txt"
tar -tvzf "dist/$arm64.tar.gz" | awk '{ print $1, $6 }' | check_modes "$arm64.tar.gz" "/labirint$"
tar -xzf "dist/$arm64.tar.gz" -C "$work"
check_lf "$work/$arm64/README.txt" docs/player-guide.txt
check_lf "$work/$arm64/LICENSE.txt" LICENSE
cmp "$work/$arm64/labirint.6" "$work/$linux/labirint.6" || fail "the arm64 man page is not the x86_64 one"
echo "README.txt and LICENSE.txt with LF line ends, and the man page checked above"
game=$work/$arm64/labirint
file "$game"
# Linked as static-pie: static, and placed anywhere in memory like a PIE.
file -b "$game" | grep -q "ELF 64-bit LSB pie executable, ARM aarch64, .*static-pie linked.*, stripped" ||
    fail "not a stripped static aarch64 binary"
readelf -d "$game" | grep -q "(NEEDED)" && fail "the arm64 binary names shared libraries"
answer=$(env -i "$qemu" "$game" --version) || fail "--version under env -i and qemu"
[[ $answer == "labirint $version" ]] || fail "--version under env -i and qemu said '$answer'"
echo "env -i qemu-aarch64 $arm64/labirint --version: $answer"
LABIRINT_GAME="$qemu $game" "$play_test" --gtest_brief=1 --gtest_filter="$arm64_smoke" ||
    fail "the arm64 binary in the pty tests under qemu"

echo "== $arm64_deb: lintian, and unpacked it is the amd64 package but for the game"
dpkg-deb -c "dist/$arm64_deb" | awk '{ print $1, $6 }' | check_modes "$arm64_deb" "^\./usr/games/labirint$"
check_lintian "dist/$arm64_deb"
[[ $(dpkg-deb --field "dist/$arm64_deb" Architecture) == arm64 ]] || fail "the arm64 package's architecture"
[[ $(dpkg-deb --field "dist/$arm64_deb" Version) == "$version" ]] || fail "the arm64 package's version"
[[ -z $(dpkg-deb --field "dist/$arm64_deb" Depends) ]] || fail "the static game's package has Depends"
dpkg-deb -x "dist/$arm64_deb" "$work/root-arm64"
# Every file but the game, and the lintian override that explains it, is
# the amd64 package's.
others() { (cd "$1" && find . -type f ! -path ./usr/games/labirint ! -path "./usr/share/lintian/*" | sort); }
same_list "$arm64_deb" "$(others "$work/root-arm64")" $(others "$work/root")
for file in $(others "$work/root"); do
    cmp "$work/root/$file" "$work/root-arm64/$file" || fail "$file differs between the packages"
done
game=$work/root-arm64/usr/games/labirint
file -b "$game" | grep -q "ARM aarch64, .*static-pie linked.*, stripped" ||
    fail "the arm64 package's game: $(file -b "$game")"
answer=$(env -i "$qemu" "$game" --version) || fail "the arm64 package's game under qemu"
[[ $answer == "labirint $version" ]] || fail "the arm64 package's --version said '$answer'"
echo "Architecture arm64, no Depends, the amd64 package's files, and $answer under qemu"

echo "== $windows.zip: the .exe plays under Wine"
same_list "$windows.zip" "$(unzip -Z1 "dist/$windows.zip")" \
    "$windows/" "$windows/labirint.exe" "$windows/README.txt" "$windows/LICENSE.txt"
unzip -Z "dist/$windows.zip" | awk '$1 ~ /^[d-]/ { print $1, $NF }' | check_modes "$windows.zip" "\.exe$"
unzip -q "dist/$windows.zip" -d "$work"
file -b "$work/$windows/labirint.exe" | grep -q "PE32+ executable (console) x86-64" ||
    fail "labirint.exe: $(file -b "$work/$windows/labirint.exe")"
check_crlf "$work/$windows/README.txt" docs/player-guide.txt
check_crlf "$work/$windows/LICENSE.txt" LICENSE
echo "README.txt (the player's guide) and LICENSE.txt with CRLF line ends"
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
        --gtest_filter="$wine_smoke" || status=$?
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    return "$status"
}
wine_play || { echo "(once more)"; wine_play; } || fail "labirint.exe under Wine"

echo "== $web.zip: the page plays in Chromium, served from the unpacked folder"
same_list "$web.zip" "$(unzip -Z1 "dist/$web.zip")" "$web/" "$web/index.html" "$web/page.js" "$web/offline.js" \
    "$web/labirint.js" "$web/labirint.wasm" "$web/xterm.js" "$web/xterm.css" "$web/addon-fit.js" \
    "$web/xterm-LICENSE.txt" "$web/LICENSE.txt"
unzip -Z "dist/$web.zip" | awk '$1 ~ /^[d-]/ { print $1, $NF }' | check_modes "$web.zip" "^$"
unzip -q "dist/$web.zip" -d "$work"
check_lf "$work/$web/LICENSE.txt" LICENSE
[[ -d tests/browser/node_modules/puppeteer-core ]] ||
    npm ci --prefix tests/browser --no-audit --no-fund --loglevel=error || fail "npm ci for the browser test"
LABIRINT_SITE=$work/$web node --test --test-name-pattern="$web_smoke" tests/browser/ ||
    fail "the page from the zip in Chromium"

echo "== $source.tar.gz: the README's two commands, in a folder of its own"
tar -xzf "dist/$source.tar.gz" -C "$work"
[[ -f $work/$source/LICENSE && -f $work/$source/CMakeLists.txt ]] || fail "the source archive's top folder"
[[ ! -e $work/$source/build && ! -e $work/$source/dist ]] || fail "build products in the source archive"
# Nothing at the top but what the source is made of: a stray file committed
# there (a build's output, a shell's) would ship to every reader.
same_list "$source.tar.gz's top folder" "$(ls -A "$work/$source")" .ci .clang-format .clang-tidy .gitignore \
    CHANGELOG.md CMakeLists.txt CMakePresets.json CONTRIBUTING.md LICENSE README.md bench cmake docs \
    frame.cpp frame.h game keys.cpp keys.h keys_test.cpp labirint.6.in main.cpp options.cpp options.h platform scripts tests web
# No file of the source has Windows line ends: the zip's text files get
# them when packed.
crlf_files=$(grep -rlI $'\r' "$work/$source" || true)
[[ -z $crlf_files ]] || fail "files with CR line ends in the source archive: $crlf_files"
echo "the top folder holds the source alone, and no file has CR line ends"
cd "$work/$source"
# Play: the game alone, none of the tests.
cmake --preset play >/dev/null && cmake --build --preset play -j2 >/dev/null || fail "the play command's build"
[[ $(build/play/labirint --version) == "labirint $version" ]] || fail "the play build's --version"
built=$(find build/play -type f -executable -name 'labirint*')
[[ $built == build/play/labirint ]] || fail "the play command built more than the game: $built"
echo "the play command builds the game alone"
# Without GoogleTest at all the test preset refuses to configure, naming the
# package; with only its sources (Debian's googletest, no libgtest-dev) the
# tests build from them and run.
if out=$(cmake --preset default -B "$work/no-gtest" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DLABIRINT_GTEST_SOURCE="$work/none" 2>&1); then
    fail "configured for tests without GoogleTest"
fi
grep -q "googletest" <<<"$out" || fail "the configure without GoogleTest did not name the package: $out"
echo "without GoogleTest, configuring for tests fails and names googletest"
cmake --preset default -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null &&
    cmake --build --preset default -j2 >/dev/null || fail "the test build from GoogleTest's sources"
if ctest --preset default -R "^no test has this name$" >/dev/null 2>&1; then
    fail "a test run that ran no test passed"
fi
ctest --preset default -R '^(Play\.|EveryWay/)' || fail "the source archive's tests"
cd - >/dev/null

echo "release artifacts: all checks passed"
