#!/usr/bin/env bash
# What the build cannot fill in by itself, checked against what it can:
# every "labirint X.Y.Z" written by hand names the project's version, the
# newest section of CHANGELOG.md is that version, the configured man page
# carries it with an ISO date, and the words the game shows are the ones
# the README and the player's guide explain.
set -uo pipefail
source_dir=$1 binary_dir=$2 version=$3 game=$4
failed=0
fail() { echo "FAILED: $*"; failed=1; }

echo "== versions written by hand are $version"
# Versions in names (labirint X.Y.Z, labirint_X.Y.Z_amd64.deb,
# labirint-X.Y.Z.tar.gz) in the files that a person, not the build, writes.
# CHANGELOG.md is left out: it names every version there was.
while read -r found; do
    [[ ${found#*:labirint?} == "$version" ]] || fail "$found: the project's version is $version"
done < <(cd "$source_dir" && grep -roE "labirint[ _-][0-9]+\.[0-9]+\.[0-9]+" README.md docs tests --include='*.md' \
    --include='*.txt' --include='*.cpp' --include='*.h' --include='*.sh' --include='*.py')

echo "== CHANGELOG.md: $version newest"
newest=$(grep -m1 -E "^## \[" "$source_dir/CHANGELOG.md")
[[ $newest =~ ^"## ["([^]]+)"] - "[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
    fail "CHANGELOG.md's newest heading '$newest' is not '## [VERSION] - YYYY-MM-DD'"
[[ ${BASH_REMATCH[1]-} == "$version" ]] || fail "CHANGELOG.md's newest section is '${BASH_REMATCH[1]-}', not $version"
versions=$(sed -n 's/^## \[\([^]]*\)\].*/\1/p' "$source_dir/CHANGELOG.md")
[[ $versions == "$(sort -rV <<<"$versions")" ]] || fail "CHANGELOG.md is not newest first: $(echo $versions)"

echo "== the man page's title line"
th=$(head -n 1 "$binary_dir/labirint.6")
[[ $th =~ ^\.TH\ LABIRINT\ 6\ \"[0-9]{4}-[0-9]{2}-[0-9]{2}\"\ \"labirint\ $version\"\ \"Games\"$ ]] ||
    fail "the man page's title line: $th"

echo "== the words on screen, in the game and explained"
# Each word on screen is in the game, and explained in both documents.
for words in "Scor" "Terminal prea mic (28x11)" "Apasa orice tasta..."; do
    grep -qaF -- "$words" "$game" || fail "the game no longer shows '$words'"
    for doc in README.md docs/player-guide.txt; do
        grep -qF -- "$words" "$source_dir/$doc" || fail "$doc does not explain '$words'"
    done
done
((failed)) || echo "all passed"
exit "$failed"
