// The command line: with no arguments the game is played; -h or --help and
// --version answer and end the program; anything else is a usage error.
#pragma once

// The exit status to end with, or -1 to go on and play.
int citesteOptiuni(int argc, const char* const argv[]);
