#!/usr/bin/env bash
# Runs inside each terminal under test, as a user's shell would: shows a
# screen of the user's own text, plays the game as a foreground job, and
# leaves in a state folder what the harness cannot see on the screen.
#
#   wrapper.sh STATE_DIR GAME
#
# STATE_DIR receives: shell.pid (this shell's, which ends as `sleep`),
# stty.before, stty.after (the settings as `stty -g` prints them), game.pid,
# answer (what the terminal answers after the game to a `CSI ? u` query and
# a device attributes query) and, last of all, done (the game's exit
# status).
# The game starts once the harness creates STATE_DIR/go, so that it can read
# the screen and the scrollback before.
state=$1
game=$2
echo $$ >"$state/shell.pid"

# Job control, as in an interactive shell: the game runs in a process group
# of its own that holds the terminal, and Ctrl-C reaches the game only. The
# shell is not interactive on purpose: an interactive bash puts back its own
# tty settings after a job dies of a signal, which would hide a game that
# does not.
set -m
# A shell that is not interactive ends itself when its foreground job dies
# of SIGINT, unless it traps SIGINT; a trap (not an ignore, which the game
# would inherit) keeps it here to record what the game left behind.
trap : INT

# 40 lines on a 24-line screen: the screen is full of the user's text and
# 17 lines have already gone into the scrollback, so the harness can tell
# that it reads the scrollback at all.
for line in $(seq -w 1 40); do
    printf 'user screen %s: what was here before the game\n' "$line"
done

until [ -e "$state/go" ]; do
    sleep 0.05
done

stty -g >"$state/stty.before"
# The game's pid, for the harness to clean up after a game that hangs.
sh -c 'echo $$ >"$1/game.pid" && exec "$2"' sh "$state" "$game"
status=$?
stty -g >"$state/stty.after"

# The keyboard enhancement flags now in force. A terminal answers in the
# order it reads, so once the answer to the device attributes query (which
# every terminal gives, and which ends in "c") is in, the terminal has dealt
# with everything the game wrote: the harness reads a settled screen.
stty -icanon -echo
printf '\033[?u\033[c'
IFS= read -r -d c -t 10 answer
printf '%s' "$answer" >"$state/answer"
stty "$(cat "$state/stty.after")"

echo "$status" >"$state/done.tmp"
mv "$state/done.tmp" "$state/done"
# Keep the terminal open, untouched, for the harness to read.
exec sleep 100000
