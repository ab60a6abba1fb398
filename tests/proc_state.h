// What Linux's /proc tells of a process the tests started.
#pragma once

#include <sys/types.h>

#include <string>

// The state letter of a process (R, S, T, ...), or 0.
char processState(pid_t pid);

// The peak resident memory so far, in KiB, or -1.
long peakMemoryKiB(pid_t pid);

// How often the process has given up the processor so far, or -1: a
// process that sleeps undisturbed leaves it as it is.
long contextSwitches(pid_t pid);

// Is the process blocked in a wait for file descriptors that has no
// timeout: select, pselect6, poll or ppoll?
bool inUntimedWait(pid_t pid);

// Is `signal` blocked in the process now, as it is while a handler runs?
bool signalBlocked(pid_t pid, int signal);

// The number of the system call the process is blocked in (SYS_write, say),
// or -1 while it runs or when it is gone.
long systemCallNumber(pid_t pid);

// What /proc says of the system call the process is in, for messages.
std::string currentSystemCall(pid_t pid);
