// Prints one line and exits: the start-up time any program pays.
#include <unistd.h>

int main() {
    const char line[] = "Scor: 0\n";
    return write(STDOUT_FILENO, line, sizeof line - 1) == sizeof line - 1 ? 0 : 1;
}
