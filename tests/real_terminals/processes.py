"""What /proc tells of a process: where it waits, the CPU time it has
used, the bytes it has written. Linux only, as is the whole suite."""
import os
import platform

# pselect6, through which glibc's select() waits, by machine.
PSELECT6 = {"x86_64": 270, "aarch64": 72}.get(platform.machine())
TICKS = os.sysconf("SC_CLK_TCK")


def read(pid, name):
    with open(f"/proc/{pid}/{name}", encoding="utf-8", errors="replace") as file:
        return file.read()


def syscall(pid):
    """The system call `pid` is blocked in, as /proc shows it: its number
    and arguments, or "running"."""
    return read(pid, "syscall").strip()


def waits_untimed(pid):
    """Blocked in pselect6 with no timeout: asleep until input or a signal
    comes, at no cost meanwhile. A wait with a timeout, or one in another
    call (a pause between frames is a nanosleep), is not this."""
    fields = syscall(pid).split()
    return PSELECT6 is not None and fields[:1] == [str(PSELECT6)] and \
        len(fields) > 5 and int(fields[5], 16) == 0


def signal_masks(pid):
    """The signals the process has pending, blocked, ignored and caught."""
    return " ".join(line.replace(":\t", " ") for line in read(pid, "status").splitlines()
                    if line.startswith(("SigPnd", "ShdPnd", "SigBlk", "SigIgn", "SigCgt")))


def stat(pid):
    # The command name, in parentheses, may hold spaces: the fields that
    # count come after its closing one.
    return read(pid, "stat").rsplit(")", 1)[1].split()


def cpu_seconds(pid):
    """User and system time of the process, all of its threads."""
    fields = stat(pid)
    return (int(fields[11]) + int(fields[12])) / TICKS


def session_cpu_seconds(leader):
    """The CPU time of every process in the session `leader` leads: a
    terminal started in a session of its own, with the helpers it forks,
    and without the shell on its terminal, which has a session of its own."""
    total = 0.0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            fields = stat(entry)
            if int(fields[3]) == leader:
                total += (int(fields[11]) + int(fields[12])) / TICKS
        except (FileNotFoundError, ProcessLookupError, IndexError):
            pass  # ended while being read
    return total


def io_count(pid, name):
    for line in read(pid, "io").splitlines():
        if line.startswith(name + ":"):
            return int(line.split()[1])
    raise ValueError(f"/proc/{pid}/io has no {name}")


def bytes_written(pid):
    return io_count(pid, "wchar")


def bytes_read(pid):
    return io_count(pid, "rchar")


def command_name(pid):
    return read(pid, "comm").strip()


def with_variable(name, value):
    """The processes whose environment gives `name` the value `value`."""
    if value is None:
        return []
    wanted = f"{name}={value}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as file:
                if wanted in file.read().split(b"\0"):
                    found.append(int(entry))
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            pass  # ended while being read, or not ours to read
    return found
