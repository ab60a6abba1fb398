// The Windows build played under Wine, inside tmux: the console probe runs
// the game in its console and writes into it what a real console would
// deliver; tmux shows what a user would see, and keeps the scrollback;
// Wine's relay trace shows how the game drew.
#include "probe_report.h"
#include "wine_console.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

const Step typedDown = {"Down", nullptr, 4, 1};
const Step typedRight = {"Right", nullptr, 4, 26};
const Step typedUp = {"Up", nullptr, 1, 26};
const Step typedLeft = {"Left", nullptr, 1, 1};
// Virtual-key codes in the probe's commands: VK_DOWN 28, VK_RIGHT 27.
const Step heldDown = {nullptr, "key 28 1", 4, 1};
// A console sends no key-up for a key released while another window has
// the focus; the game must not take Down as held for good.
const Step focusLostThenRightTapped = {nullptr, "focus 0\nfocus 1\nkey 27 1\nkey 27 0", 4, 26};
// VK_LEFT 25: held into the west wall at the start, it wins every poll over
// a Right pressed behind it, which must go with the focus too. Down, tapped
// once the focus is back, must then run "@" down column 1: a Right left
// behind would have run it east first, for Down to turn it down another
// column, or taken the frame after Down's.
const Step heldLeft = {nullptr, "key 25 1", 1, 1};
const Step rightTappedBehindIt = {nullptr, "key 27 1\nkey 27 0", 1, 1};
const Step rightHeldBehindIt = {nullptr, "key 27 1", 1, 1};
const Step focusLostThenDownTapped = {nullptr, "focus 0\nfocus 1\nkey 28 1\nkey 28 0", 4, 1};
// A paste of a book, or a program writing records: 100,000 waiting all the
// time, so that a game that reads until none is left never draws again.
const Step ctrlL = {"C-l", nullptr, -1, -1};
// The pane resized, and the buffer-size record a console sends then (Wine
// sends none). Never under 24 lines: Wine, which does not know the size of
// its terminal, writes the 24 lines of its window whatever it is.
const Step wider = {nullptr, "resized 100 30", -1, -1, nullptr, "resize-window -x 100 -y 30"};
const Step narrower = {nullptr, "resized 60 24", -1, -1, nullptr, "resize-window -x 60 -y 24"};
const Step taller = {nullptr, "resized 70 26", -1, -1, nullptr, "resize-window -x 70 -y 26"};
const Step back = {nullptr, "resized 80 24", -1, -1, nullptr, "resize-window -x 80 -y 24"};
const Step flood = {nullptr, "flood 100000", -1, -1};
const Step calm = {nullptr, "calm", -1, -1, "flooded"};

// The game, and a copy that never asks for escape sequences: the console-API
// path, which a console without them takes.
const char* const vt = "labirint.exe";
const char* const api = "labirint_without_escapes.exe";
const std::vector<Step> allFour = {typedDown, typedRight, typedUp, typedLeft};
const std::vector<Step> downRight = {typedDown, typedRight};
const std::vector<Step> noSteps;

// The four runs, Down, Right, Up and Left, twice, each by the keys at its
// place: tmux key names, typed, or the probe's records.
std::vector<Step> runsTwice(const std::vector<const char*>& keys, bool typed) {
    const Cell ends[] = {{4, 1}, {4, 26}, {1, 26}, {1, 1}};
    std::vector<Step> steps;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Cell at = ends[i % 4];
        steps.push_back({typed ? keys[i] : nullptr, typed ? nullptr : keys[i], at.row, at.column});
    }
    return steps;
}

// What Wine makes of the letters typed into its terminal.
const std::vector<Step> typedLetters = runsTwice({"j", "l", "k", "h", "s", "d", "w", "a"}, true);
const std::vector<Step> typedCapitals = runsTwice({"J", "L", "K", "H", "S", "D", "W", "A"}, true);
// Records of J L K H S D W A (virtual-key codes 4a 4c 4b 48 53 44 57 41)
// with Caps Lock (80) or Shift (10) or both on, or neither. Ctrl (8) or Alt
// (2) makes a letter another key, which must not steer: Alt-W and Ctrl-A
// come just before a key that turns the other way.
const std::vector<Step> letterRecords = [] {
    std::vector<Step> steps = runsTwice({"key 4a 1 80\nkey 4a 0 80", "key 4c 1 10\nkey 4c 0 10",
                                         "key 4b 1 90\nkey 4b 0 90", "key 48 1 0\nkey 48 0 0",
                                         "key 53 1 10\nkey 53 0 10", "key 44 1 80\nkey 44 0 80",
                                         "key 57 1 0\nkey 57 0 0", "key 41 1 90\nkey 41 0 90"},
                                        false);
    steps.insert(steps.begin() + 5, {nullptr, "key 57 1 2\nkey 57 0 2", -1, -1});
    steps.insert(steps.begin() + 7, {nullptr, "key 41 1 8\nkey 41 0 8", -1, -1});
    return steps;
}();

const ConsoleCase cases[] = {
    {"FocusLossFreesAHeldArrow", vt, "", {heldDown, focusLostThenRightTapped}},
    {"FocusLossForgetsATapBehindAHeldArrow",
     vt,
     "",
     {heldLeft, rightTappedBehindIt, focusLostThenDownTapped}},
    {"FocusLossForgetsAnArrowHeldBehindAnother",
     vt,
     "",
     {heldLeft, rightHeldBehindIt, focusLostThenDownTapped}},
    {"VirtualTerminalInputLeftOn", vt, "vt-input", downRight},
    {"StandardInputFromNul", vt, "nul", downRight},
    // Redirected both ways, the game is still steered from its console.
    {"InputAndOutputRedirected", vt, "nul stdout-file", downRight, Then::Nothing, Ending::CtrlC,
     Output::File},
    {"CtrlCDuringStartUp", vt, "ctrl-c-at-start", noSteps, Then::Nothing, Ending::CtrlCAtStart},
    // Ctrl-C ends a game held in a frame write, at once.
    {"CtrlCWhileTheOutputIsHeld", vt, "stdout-pipe", noSteps, Then::Nothing, Ending::ProbeCtrlC,
     Output::UnreadPipe},
    // An earlier program left line ends that only move down, and no wrap.
    {"OutputModesLeftByAnEarlierProgram", vt, "output-modes", downRight},
    {"FloodOfKeyRecords", vt, "", {flood, typedDown, typedRight, calm}},
    // Wine moves its idea of the cursor by every byte of an escape sequence;
    // cursor moves to the changed cells would shift the maze a line down.
    {"RunsInAllFourDirections", vt, "", allFour, Then::ParkedWritesNothing},
    {"ConsoleApiPath", api, "", allFour, Then::ParkedWritesNothing},
    // h j k l and w a s d steer as the arrows, capitals too.
    {"LettersSteer", vt, "", typedLetters},
    {"CapitalLettersSteer", vt, "", typedCapitals},
    {"LetterRecordsSteerWithLocksAndShiftButNotCtrlOrAlt", vt, "", letterRecords},
    {"CtrlLRedrawsTheWholeFrame", vt, "", {typedDown}, Then::CtrlLHeals},
    {"ConsoleApiCtrlL", api, "", {typedDown}, Then::CtrlLHeals},
    {"FocusRegainedRedrawsTheWholeFrame", vt, "", {typedDown}, Then::FocusRegainedHeals},
    {"ConsoleApiFocusRegained", api, "", {typedDown}, Then::FocusRegainedHeals},
    // Wine lays out escape sequences as text in its own copy of the screen,
    // which wraps a narrow window's lines: only the console-API path shows
    // here what a narrow console makes of the notice.
    {"ConsoleApiTooSmallNotice", api, "", noSteps, Then::NoticeFits, Ending::CtrlC, Output::Console,
     20, 8},
    // Whole frames sent as escape sequences stayed in Wine's copy of the
    // screen as text, and came back later in place of walls and dots.
    // A run between them, or both would ask for one frame.
    {"RunsAfterTwoCtrlL", vt, "", {ctrlL, typedDown, ctrlL, typedRight, typedUp, typedLeft}},
    {"RunsAfterFourResizes",
     vt,
     "",
     {wider, typedDown, narrower, typedRight, taller, typedUp, back, typedLeft}},
    {"ASecondGameAfterAWonOne", vt, "", allFour, Then::Nothing, Ending::CtrlC, Output::Console, 80,
     24, true},
    {"CtrlLRepairsColoursAndCursor", vt, "", {typedDown}, Then::ColoursAndCursorRepaired},
    // Right held runs; Up held too wins into the wall; Up released, Right
    // takes over.
    {"ReleaseOfTheWinningArrow", vt, "", noSteps, Then::ReleaseHandsOver},
    {"ModifiersAloneAtTheFinalPrompt", vt, "", noSteps, Then::Nothing, Ending::WonThenKey},
    // An earlier program turned processed output off: the won game's last
    // frame, kept on the user's screen, must still stand line under line.
    {"KeptFrameWithProcessedOutputOff", vt, "unprocessed-output", noSteps, Then::Nothing,
     Ending::WonThenKey},
    {"ConsoleApiKeptFrameWithProcessedOutputOff", api, "unprocessed-output", noSteps, Then::Nothing,
     Ending::WonThenKey},
    // A screen buffer of the game's own, made and made active, changes the
    // user's output mode under Wine: Ctrl-C must give it back too.
    {"ConsoleApiProcessedOutputOff", api, "unprocessed-output", {typedDown}},
    // Started in a process group of its own, the game inherits "ignore
    // Ctrl-C"; the event sent to that group alone must end it all the same.
    {"CtrlCToANewProcessGroup", vt, "new-group", {typedDown}, Then::Nothing, Ending::ProbeCtrlC},
    {"CtrlCAtTheFinalPrompt", vt, "", noSteps, Then::Nothing, Ending::WonThenCtrlC},
    // Walls, dots and "@" in their colours, a cell left behind in the
    // floor's, on both paths; every cell in the user's own under NO_COLOR,
    // and on any background but black: green on blue, where the dots were
    // dark red on blue, and black on grey, where a bright "@" was dark grey.
    {"CellsInTheirColours", vt, "", downRight, Then::CellsInTheirColours},
    {"ConsoleApiCellsInTheirColours", api, "", downRight, Then::CellsInTheirColours},
    {"NoColourAsked", vt, "no-colour", downRight, Then::CellsInTheirColours},
    {"ConsoleApiNoColourAsked", api, "no-colour", downRight, Then::CellsInTheirColours},
    {"UsersBlueBackground", vt, "user-colours", downRight, Then::CellsInTheirColours},
    {"ConsoleApiUsersBlueBackground", api, "user-colours", downRight, Then::CellsInTheirColours},
    {"LightConsole", vt, "light-console", downRight, Then::CellsInTheirColours},
    {"ConsoleApiLightConsole", api, "light-console", downRight, Then::CellsInTheirColours},
    // The won frame kept in the user's colours too, and those given back.
    {"KeptFrameOnTheUsersBlueBackground", vt, "user-colours", noSteps, Then::Nothing,
     Ending::WonThenKey},
    {"ConsoleApiKeptFrameOnTheUsersBlueBackground", api, "user-colours", noSteps, Then::Nothing,
     Ending::WonThenKey},
    {"ConsoleApiKeptFrameWithNoColourAsked", api, "no-colour", noSteps, Then::Nothing,
     Ending::WonThenKey},
    {"KeptFrameOnALightConsole", vt, "light-console", noSteps, Then::Nothing, Ending::WonThenKey},
};

TEST_P(WineConsole, PlaysAndGivesTheConsoleAndTheScreenBack) {
    const ConsoleCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startProbe(c.game, c.options, c.columns, c.lines));
    if (c.output == Output::File) {
        framesFile = file("frames");
    }
    screenBefore = screenLines(pane);
    historyBefore = historySize(pane);
    std::ofstream(file("go")).close();
    ASSERT_TRUE(waitFor([&] { return !reported(file("report"), "before").empty(); }, 60));
    const std::string before = reported(file("report"), "before");

    if (c.secondGame) {
        ASSERT_NO_FATAL_FAILURE(winAndStartAgain());
    }
    if (c.output == Output::UnreadPipe) {
        ASSERT_NO_FATAL_FAILURE(holdTheOutput());
    } else if (c.then == Then::ReleaseHandsOver) {
        ASSERT_NO_FATAL_FAILURE(checkReleaseWakes());
    } else if (!c.steps.empty()) {
        ASSERT_NO_FATAL_FAILURE(playSteps());
        ASSERT_NO_FATAL_FAILURE(playOn());
    }
    if (c.then == Then::NoticeFits) {
        ASSERT_NO_FATAL_FAILURE(checkNotice());
    }
    ASSERT_NO_FATAL_FAILURE(endGame());
    checkGivenBack(before);
}

INSTANTIATE_TEST_SUITE_P(Wine, WineConsole, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<ConsoleCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
