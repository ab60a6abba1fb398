# The Debian packages each stage of .ci/run needs, and their installing:
# sourced by .ci/run, which names the stages.

# Per stage.
packages_for() {
    case $1 in
    quick) echo g++ cmake make ccache googletest libgtest-dev libgmock-dev libvterm-dev file dpkg-dev cppcheck \
        clang-format ;;
    sanitize) echo g++ cmake make ccache googletest libgtest-dev libvterm-dev file dpkg-dev ;;
    analysis) echo g++ cmake make ccache python3 clang clang-tidy libclang-rt-14-dev valgrind libbenchmark-dev \
        googletest libgtest-dev libgmock-dev libvterm-dev ;;
    terminals) echo g++ cmake make ccache xvfb xdotool kitty xterm terminology tmux screen mosh \
        python3-gi gir1.2-vte-2.91 gir1.2-gtk-3.0 libgl1-mesa-dri fonts-dejavu-core ;;
    windows) echo g++ cmake make ccache g++-mingw-w64-x86-64-posix wine64 wine tmux googletest libgtest-dev \
        libvterm-dev ;;
    arm64) echo g++ cmake make ccache g++-aarch64-linux-gnu qemu-user googletest libgtest-dev libvterm-dev ;;
    # npm fetches xterm.js and puppeteer-core; Debian's node has it
    # separately, a node from elsewhere comes with it.
    web) echo cmake make ccache emscripten googletest chromium "$(command -v npm >/dev/null || echo npm)" ;;
    # The macOS check fetches Zig with npm.
    release) echo g++ cmake make ccache dpkg-dev lintian file zip unzip mandoc termtosvg chromium emscripten \
        g++-mingw-w64-x86-64-posix wine64 wine g++-aarch64-linux-gnu qemu-user googletest \
        libgtest-dev libvterm-dev \
        "$(command -v npm >/dev/null || echo npm)" ;;
    *) return 1 ;;
    esac
}

install_missing() { # stage...
    local stage package missing=()
    for stage in "$@"; do
        for package in $(packages_for "$stage"); do
            dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
                missing+=("$package")
        done
    done
    ((${#missing[@]})) || return 0
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    echo "These stages need packages this machine lacks: ${missing[*]}"
    # As scripts/test does: root installs, sudo asks, anyone else is told
    # what to install, in the words scripts/test uses, before apt-get can
    # fail with its own.
    local as_root=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "Neither root nor sudo: install them, then run this again:" >&2
            echo "  apt-get install ${missing[*]}" >&2
            return 1
        fi
        as_root=(sudo)
    fi
    if ! command -v apt-get >/dev/null; then
        echo "No apt-get: install ${missing[*]}, then run this again." >&2
        return 1
    fi
    echo "Installing them with ${as_root[*]:+sudo }apt-get."
    "${as_root[@]}" apt-get update -qq &&
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
