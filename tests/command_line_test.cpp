// The command line: each option's answer and exit status, and no game
// played.
#include "terminal_session.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Each case runs the game's command through a shell with its standard input empty, collects what
// it writes until it closes the pipe, and then checks the exit status, the first line and the
// absence of a score line. The cases are rows of one table, so a new option needs only a new row.
const std::vector<std::string> game = gameCommand();

struct Finished {
    // A wait status as pclose gives it, to be read with WIFEXITED and WEXITSTATUS; -1 if the shell
    // could not be started.
    int status;
    std::string output;
};

Finished runWithArguments(const std::string& arguments) {
    // Standard error goes to the pipe first, so that the arguments may send
    // standard output elsewhere.
    std::string command;
    for (const std::string& word : game) {
        // The game's own words are quoted against the shell and must hold no single quote; the
        // arguments stay unquoted, so "--help me" arrives as two words and ">/dev/full" works as a
        // redirection.
        command += "'" + word + "' ";
    }
    command += "2>&1 " + arguments + " </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    Finished run = {-1, ""};
    if (pipe == nullptr) {
        return run;
    }
    char bytes[4096];
    for (size_t n; (n = std::fread(bytes, 1, sizeof bytes, pipe)) > 0;) {
        run.output.append(bytes, n);
    }
    // Closed only after the end of the output, since a child still writing to a closed pipe could
    // die of SIGPIPE instead of exiting.
    run.status = pclose(pipe);
    return run;
}

struct CommandLineCase {
    const char* name;
    const char* arguments;
    int exitStatus;
    const char* firstLine;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersAndExits) {
    const CommandLineCase& c = GetParam();
    const Finished run = runWithArguments(c.arguments);
    // WEXITSTATUS means something only after a normal exit; the -1 of a failed start stops the
    // test here too.
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), c.exitStatus);
    // Without a newline, find gives npos and the whole output is compared.
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.firstLine);
    EXPECT_EQ(run.output.find("Scor"), std::string::npos) << "no game is played";
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        CommandLineCase{"Help", "--help", 0, "Usage: labirint [--help | --version]"},
        CommandLineCase{"Version", "--version", 0, "labirint " LABIRINT_VERSION},
        CommandLineCase{"ShortHelp", "-h", 0, "Usage: labirint [--help | --version]"},
        CommandLineCase{"UnknownOption", "--fast", 2, "labirint: unknown argument '--fast'"},
        CommandLineCase{"WordAfterHelp", "--help me", 2,
                        "labirint: unexpected argument 'me' after '--help'"},
        CommandLineCase{"WordAfterVersion", "--version extra", 2,
                        "labirint: unexpected argument 'extra' after '--version'"},
        CommandLineCase{"OptionAfterShortHelp", "-h --version", 2,
                        "labirint: unexpected argument '--version' after '-h'"},
        CommandLineCase{"UnknownBeforeHelp", "--fast --help", 2,
                        "labirint: unknown argument '--fast'"},
        CommandLineCase{"PlainWord", "play", 2, "labirint: unknown argument 'play'"},
        CommandLineCase{"HelpToAFullDisk", "--help >/dev/full", 1,
                        "labirint: cannot write the answer: No space left on device"},
        CommandLineCase{"VersionToAFullDisk", "--version >/dev/full", 1,
                        "labirint: cannot write the answer: No space left on device"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& tested) {
        // GoogleTest needs these names unique within the suite, and without spaces or dashes.
        return std::string(tested.param.name);
    });

} // namespace
