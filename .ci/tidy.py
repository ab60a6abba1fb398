#!/usr/bin/env python3
"""clang-tidy over every file of a compilation database, two at a time.

    .ci/tidy.py BUILD_DIR LOG

A file found clean is remembered in the user's cache under a hash of all
that decides clang-tidy's word on it: its version, .clang-tidy, the
compiler's arguments and the file as clang preprocesses it, comments and
line marks kept (a NOLINT, a line moved), every header included. A file
whose hash is remembered is not analysed again; any change to one of those
is a new hash, and a file with a finding is never remembered. The paths of
the clone are taken out of the hash, so a fresh clone finds what an
earlier one left. Every finding goes to LOG; the status is 1 if any.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

FINDING = re.compile(r"(warning|error):")


def cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    path = os.path.join(base, "labirint", "clang-tidy")
    os.makedirs(path, exist_ok=True)
    return path


def compiler_arguments(entry):
    """The entry's arguments without the compiler and its output file."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        else:
            kept.append(arg)
    return kept


def hash_of(entry, fixed, root):
    args = compiler_arguments(entry)
    preprocessed = subprocess.run(["clang++", "-E", "-C", *args, "-o", "-"], cwd=entry["directory"],
                                  capture_output=True, check=True).stdout
    digest = hashlib.sha256(fixed)
    digest.update(" ".join(args).replace(root, "@").encode() + b"\0")
    digest.update(preprocessed.replace(root.encode(), b"@"))
    return digest.hexdigest()


def main():
    build, log_path = sys.argv[1], sys.argv[2]
    root = os.getcwd()
    with open(os.path.join(build, "compile_commands.json")) as database:
        entries = {}
        for entry in json.load(database):
            entries.setdefault(entry["file"], entry)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout
    with open(".clang-tidy", "rb") as config:
        fixed = version + b"\0" + config.read() + b"\0"
    remembered = cache_dir()

    def check(path):
        try:
            marker = os.path.join(remembered, hash_of(entries[path], fixed, root))
        except subprocess.CalledProcessError:
            marker = None  # clang-tidy will say why
        if marker and os.path.exists(marker):
            return path, True, True, ""
        run = subprocess.run(["clang-tidy", "-p", build, "--quiet", path], capture_output=True, text=True)
        output = run.stdout + run.stderr
        clean = run.returncode == 0 and not FINDING.search(output)
        if clean and marker:
            open(marker, "w").close()
        return path, clean, False, output

    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        results = list(pool.map(check, sorted(entries)))
    failed = [path for path, clean, _, _ in results if not clean]
    with open(log_path, "w") as log:
        for path, clean, _, output in results:
            if not clean:
                log.write(f"== {path}\n{output}\n")
    known = sum(1 for _, _, from_cache, _ in results if from_cache)
    print(f"{len(results)} files, {known} known clean from an earlier run, {len(failed)} with findings")
    for path, clean, _, output in results:
        if not clean:
            print(f"== {path}\n{output}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
