#!/usr/bin/env bash
# The short options answer exactly as their long forms do: the same text on
# each stream and the same exit status, also when the answer cannot be
# written. Each row: a short form, its long form, and where the output goes.
# The answers themselves, and the words refused, are checked by the
# CommandLine table in tests/command_line_test.cpp.
set -uo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

run() { # name arguments redirect: leaves $work/name.{out,err,status}
    local name=$1 arguments=$2 redirect=$3
    sh -c "'$game' $arguments $redirect 2>'$work/$name.err'" >"$work/$name.out" </dev/null
    echo $? >"$work/$name.status"
}

while IFS='|' read -r short long redirect; do
    run short "$short" "$redirect"
    run long "$long" "$redirect"
    same=1
    for part in out err status; do
        if ! cmp -s "$work/short.$part" "$work/long.$part"; then
            echo "FAILED: '$short $redirect' and '$long $redirect' differ in $part:"
            diff "$work/long.$part" "$work/short.$part" | head -n 10
            same=0 failed=1
        fi
    done
    ((same)) && echo "'$short $redirect': exit $(cat "$work/short.status") and the same text as '$long'"
done <<'TABLE'
-h|--help|
-h|--help|>/dev/full
TABLE

# The answer itself, so that two equally broken answers cannot pass.
run short -h ""
grep -q "^  -h, --help" "$work/short.out" || { echo "FAILED: -h does not list itself"; failed=1; }
[[ $(cat "$work/short.status") == 0 ]] || { echo "FAILED: -h exits $(cat "$work/short.status")"; failed=1; }

# Every way to status 1 that the manual gives, in the help's own entry for
# status 1: a reader of -h alone must not take a dumb terminal or an ended
# input for a fault of the game. Each row: what the entry must say.
status_one=$(sed -n '/^  1  /,/^  2  /p' "$work/short.out" | sed '$d' | tr -s ' \n' '  ')
while read -r cause; do
    grep -qF -- "$cause" <<<"$status_one" ||
        { echo "FAILED: the help's status 1 does not say '$cause': $status_one"; failed=1; }
done <<'CAUSES'
cannot be written
TERM is dumb or not set
the input has ended or is closed
CAUSES
exit "$failed"
