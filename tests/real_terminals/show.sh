#!/bin/sh
# Shows a file on the terminal it runs in, and keeps the terminal open
# for the harness to read: terminology takes each argument after -e that
# starts with "-" for an option of its own, so `sh -c` cannot run there.
cat "$1" && exec sleep 100000
