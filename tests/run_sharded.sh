#!/usr/bin/env bash
# Runs a GoogleTest program as SHARDS processes side by side, through
# GoogleTest's own sharding (each takes every SHARDS-th test of those its
# filter picks), and shows each one's report whole once it has ended, so
# that the reports do not interleave. Fails when a shard fails, and when
# the shards together ran no test.
#
#   tests/run_sharded.sh SHARDS PROGRAM [ARGUMENTS...]
#
# For the pseudo-terminal suite where its program runs by itself (another
# build's game, under an emulator), as ctest runs it side by side from the
# build: the tests that must run alone are left to the caller to run alone.
set -uo pipefail
shards=$1
shift
logs=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$logs"' EXIT
for ((index = 0; index < shards; index++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index "$@" >"$logs/$index" 2>&1 &
    pids+=($!)
done
status=0 ran=0
for ((index = 0; index < shards; index++)); do
    wait "${pids[index]}" || status=1
    echo "-- shard $((index + 1)) of $shards"
    cat "$logs/$index"
    count=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$logs/$index")
    ran=$((ran + ${count:-0}))
done
pids=()
if ((ran == 0)); then
    echo "FAILED: no shard ran a test" >&2
    status=1
fi
exit "$status"
