// What the POSIX files of the platform share. The terminal file holds the
// terminal's modes and every way out and back; the settings file, the
// terminal settings the game plays in; the signals file, the signals that
// lead there; the screen file, what is shown; the keyboard file, the bytes
// read from it; the keyboard modes file, the keyboard protocol and the
// terminal's answers; the keys file, what each key event means; the
// keyboard reader file, the reads themselves; the mode states file, the
// terminal asked how it has its modes; the wheel file, the mouse wheel's
// modes; the waits file, the one wait for events; the clock file,
// deadlines and the wake pipe; the start file, what the game was started
// with; the output file, the writes.
// Functions marked async-signal-safe are also called from signal handlers.
#pragma once

#include <csignal>
#include <cstddef>
#include <ctime>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace platform {
struct Input;
} // namespace platform

namespace platform::posix {

constexpr int input = STDIN_FILENO;
constexpr int output = STDOUT_FILENO;

// Learned once, in begin().
extern bool inputIsTerminal;
extern bool outputIsTerminal;
// Input and output are one and the same terminal. The terminal answers the
// game's questions, and sends the reports the game turns on, on its own
// input: where the game reads another one (`labirint > /dev/pts/3`), none
// of them would ever reach it, so none is asked for.
extern bool oneTerminal;
// The frames show their looks: the output is a terminal, and neither the
// user nor TERM says no colour.
extern bool colourShown;

// How long an answer the terminal owes may take after its question: a slow
// link, or one far away, takes this long at worst. An answer that has not
// come by then will not come.
constexpr int answerWait = 1000; // milliseconds

// output.cpp. Async-signal-safe. False, with errno set, when the output
// fails, or takes nothing for too long while the writes are bounded.
bool writeAll(const char* bytes, size_t count);
bool writeAll(const std::string& bytes);
// Async-signal-safe. Bounded, the writes to an output on another terminal
// than the input's give up after a while, and never block.
void boundWritesToAnotherTerminal();
void unboundWrites();

// clock.cpp. Deadlines on the monotonic clock, and waits until one.
timespec millisecondsFromNow(int milliseconds);
timespec timeUntil(const timespec& deadline); // never less than nothing
void sleepUntil(const timespec& deadline);
// Waits for input until `deadline`, or without end if it is null: true when
// some is waiting. A wake ends the wait early. Async-signal-safe.
bool inputWithin(const timespec* deadline);
// The pipe through which signal handlers end a wait; opened in begin().
void openWakePipe();
// Async-signal-safe: ends the wait under way, or the next one.
void wake();
// Waits for a wake alone, until `deadline` or without end if it is null:
// the input is not the game's to read.
void waitForWake(const timespec* deadline);

// settings.cpp. The settings the game plays in, made from those found.
termios gameSettings(const termios& found);
// Async-signal-safe. Do `settings` upper-case the output, and so turn each
// escape the game writes into another one? gameSettings() never do.
bool rewritesEscapes(const termios& settings);
// Async-signal-safe. The same settings with the output as written.
termios keepingEscapes(const termios& settings);

// terminal.cpp. If the game was stopped and has been continued since
// the last call, waits until it is in the terminal's foreground and takes
// the terminal again; true when it did, and the screen is to be drawn anew.
// Called by the event wait alone (waits.cpp).
bool comeBackIfResumed();
// Async-signal-safe: the game was continued after a stop.
void noteResumed();
// Continued since the last comeBackIfResumed(): what the terminal held may
// have gone in between (a stop drops the input), its mode may be the
// shell's, and its screen the user's.
bool resumePending();
// Async-signal-safe. Gives the terminal back as it was, if the game holds it.
void giveBackTerminal();
// Whoever started the game is gone: gives the terminal back and ends the
// game as a hangup would.
[[noreturn]] void leaveAsOnHangup();

// signals.cpp. Every signal the game answers, blocked while any handler
// runs and while the terminal is taken or given back.
sigset_t handledSignals();
void catchSignals();
// Ends the game by `signal`, with its default action. Async-signal-safe.
void endBySignal(int signal);

// screen.cpp. The game's own screen: the terminal's alternate screen,
// with the cursor hidden. Hiding it is async-signal-safe.
void showGameScreen();
void hideGameScreen();
// Async-signal-safe: the terminal's size is to be learned again.
void noteResize();
// Learns the size if the terminal said it changed (the screen is then to
// be drawn anew).
void learnSize();
// The screen shows something else now: draw the next frame in full.
void forgetScreen();
// True once for each time the screen was forgotten and not drawn whole
// since: the game is to be told (a Redraw).
bool takeOwedRedraw();
// The way back to the game's screen after a reset: a terminal that knows
// no 1047 (the answer's `state` 0) is sent 1049 instead.
void noteScreenSwitch(int state);
// Async-signal-safe. True while a frame is being written: the stop is then
// noted, and made once the frame is out.
bool stopAfterFrame();
// Async-signal-safe. After the game's screen is gone: prints the last frame
// on the user's screen if it is a won game's, as its end would have.
void keepWonFrame();
// Ends the line of the prompt, if one was shown and its line not ended yet.
void endPromptLine();

// keyboard_modes.cpp. The keyboard's modes while the game holds the
// terminal: focus reports, the wheel's and, where the terminal has it, key
// releases. On: the questions go at once, the modes with the next whole
// frame, which appends them all to `bytes` with appendKeyboardModes.
void keyboardModesOn();
void appendKeyboardModes(std::string& bytes);
// Async-signal-safe. With `drain`, the input up to the moment the modes are
// off is read and dropped: none of it is for the shell.
void keyboardModesOff(bool drain);
bool keyboardAnswerDue();
// The terminal has confirmed it reports releases, and has not been found
// to have stopped since.
bool releasesConfirmed();
// Arrows are taps until the terminal confirms releases again.
void distrustReleases();
// Asks the terminal for its keyboard flags; releasesStopped() if they say
// releases no longer come.
void askWhetherReleasesStillCome();
void takeKeyboardFlags(int flags);
// Async-signal-safe. Takes in an answer read on the way out: what it says
// of the terminal's modes and protocol, with nothing turned on for it.
void takeAnswer(const Input& event);

// keys.cpp. What each key event means: the events it reports to the game,
// and the keys that signal or redraw.
void takeKey(const Input& event);
// A read begins: its keys came at once.
void startRead();
// The arrows the terminal reported down are lost (KeysLost).
void releaseArrows();
void releasesStopped();
// Forgets which arrows are down, with nothing to report.
void forgetHeldArrows();

// keyboard.cpp. The bytes read from the keyboard, and the answers awaited.
// Waits a moment for the terminal's answers to the game's questions, if
// some are still due, so that none is left for the shell.
void awaitKeyboardAnswer();
// Async-signal-safe. A question the terminal answers has just gone out:
// its answer is due within answerWait from now.
void noteQuestionSent();
// Async-signal-safe. Reads the input up to the terminal's answer to the
// device attributes query, while that answer is still due: the answers on
// the way are taken in (takeAnswer), the rest dropped.
void dropInputUntilAnswer();
// A terminal that fails to be read (hung up, or taken by the shell from a
// game whose shell is gone) will never give the game a key again.
bool terminalLost();
// Reads what is waiting on standard input, without blocking, and takes in
// the keys: true when anything at all was read. A flood cannot hold the
// game: the reads are bounded.
bool takeInput();
// The same, after a wait said input is ready: nothing to read then means
// the terminal has hung up, and the input has ended. False when the
// terminal is in another's mode, with nothing for the game to read.
bool takeReadyInput();
bool inputHasEnded();
// An ESC has come with nothing after it yet: when the Escape key it is, if
// nothing follows; null otherwise.
const timespec* loneEscapeEnds();
// Takes the ESC as the Escape key.
void takeLoneEscape();
// Which arrows are down is not known any more: they may have been
// released while the game was not listening. A sequence begun is dropped.
void forgetHeldKeys();

// mode_states.cpp. Asks (DECRQM) how the terminal has the modes the game
// changes or relies on, and takes in its answers.
void askModeStates();
void noteModeState(int mode, int state);

// wheel.cpp. Alternate scroll off, so that the wheel sends no arrow keys,
// and mouse reporting on only where the terminal does not say it can turn
// that off; alternate scroll is given back as the terminal had it.
void noteModesAsked();
void noteAlternateScroll(int state); // the terminal's answer
// The answer to the query after the modes' has come: no more will.
void noteModesAnswered();
void wheelModesOn();
void appendWheelModes(std::string& bytes);
// Async-signal-safe. The way out has begun: answers still read tell how to
// give the modes back, but turn nothing on.
void wheelModesLeaving();
void wheelModesOff(); // async-signal-safe

// start.cpp. What the game was started with, seen to first in begin().
// Opens each closed standard stream on /dev/null, so that no descriptor the
// game opens takes its number.
void fillClosedStandardStreams();
// Where TERM is dumb or unset: says the maze cannot be drawn and ends with
// status 1. Only for an output that is a terminal.
void refuseDumbTerminal();
// Neither NO_COLOR nor TERM says no colour.
bool colourAllowed();
// Are `one` and `other` open on the same terminal device?
bool sameTerminal(int one, int other);

// keyboard_reader.cpp. The terminal opened again, by its name, for reads
// that never block, whatever its mode; or standard input where it cannot be.
void openKeyboardReader();
// Async-signal-safe. A read of the keyboard: in a mode that is not the
// game's, it fails with EAGAIN (with the terminal opened again, only when
// no whole line is waiting).
ssize_t readKeyboard(unsigned char* bytes, size_t size);

} // namespace platform::posix
