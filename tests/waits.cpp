// Waiting for the game to reach a state: a frame on screen, or parked.
#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Has the game taken in every key typed so far? A poll of the terminal's
// slave side first moves on whatever the kernel still holds on its way
// there, which a count of the waiting bytes alone would miss.
bool inputTakenIn(const TerminalSession& session) {
    char name[128];
    if (ptsname_r(session.terminal, name, sizeof name) != 0) {
        return false;
    }
    const int slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) {
        return false;
    }
    pollfd ready = {slave, POLLIN, 0};
    poll(&ready, 1, 0);
    int queued = 0;
    const bool counted = ioctl(slave, FIONREAD, &queued) == 0;
    close(slave);
    return counted && queued == 0;
}

// A game run under Wine is a Windows process inside Wine's own machinery:
// /proc shows no wait of the game's to read.
bool parkedStateReadable() {
    return gameCommand().front().find("wine") == std::string::npos;
}

// The one wait for an absence, for Wine alone: a parked game is silent, so
// once no output has come for a while the game is taken to be parked. The
// while is generous, since Wine on a loaded machine may pause for long
// between a key and the frame it brings.
bool waitUntilQuiet(TerminalSession& session, double seconds) {
    constexpr double quietSeconds = 2;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    while (std::chrono::steady_clock::now() < deadline) {
        const size_t heard = session.output.size();
        const bool heardMore = waitUntil(
            session, [&] { return session.output.size() > heard; }, quietSeconds);
        if (!heardMore && inputTakenIn(session)) {
            return true;
        }
    }
    return false;
}

} // namespace

const Frame* waitForFrame(TerminalSession& session, size_t from,
                          const std::function<bool(const Frame&)>& wanted, double seconds) {
    const Frame* found = nullptr;
    size_t next = from;
    waitUntil(
        session,
        [&] {
            for (; next < session.reader.frames.size(); ++next) {
                if (wanted(session.reader.frames[next])) {
                    found = &session.reader.frames[next];
                    return true;
                }
            }
            return false;
        },
        seconds);
    return found;
}

const Frame* frameShown(const TerminalSession& session) {
    return session.reader.showsFrame ? &session.reader.frames.back() : nullptr;
}

// Nothing else acts on the game meanwhile, so once its keys are taken in
// and it sleeps without a timeout, only something new can wake it.
bool gameParked(const TerminalSession& session) {
    return session.game > 0 && inputTakenIn(session) && inUntimedWait(session.game) &&
           processState(session.game) == 'S';
}

bool waitUntilParked(TerminalSession& session, double seconds) {
    if (!parkedStateReadable()) {
        return waitUntilQuiet(session, seconds);
    }
    return waitUntil(
        session,
        [&] {
            if (!gameParked(session)) {
                return false;
            }
            // All it wrote is on its way to us before it parked.
            readAllWritten(session);
            return true;
        },
        seconds);
}
