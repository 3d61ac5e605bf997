#!/usr/bin/env python3
"""CPU time of the dialogue's conversion against `convert` of the same data set.

    dialogue_cpu.py KELDRAN DIR NAME ROUNDS

DIR holds the data set NAME (.DM, .0, .1). Each round runs, in this order:
`keldran convert -o OUT DIR/NAME`, the dialogue with piped keys and output
(a pipe read to its end), and the dialogue in a terminal of 80 x 25 (a pty
whose output is read as it comes); each time the .TMA is compared with the
one convert wrote. The CPU time is the user and system time of the keldran
process (wait4), so the reading of the output is not in it; all three are
started alike, by posix_spawn (a fork of this Python would charge the
copying of its pages, some 3 ms, to the dialogue's runs). Prints
"name median-ms" per run of the three, after five rounds to warm up.
"""
import fcntl
import os
import statistics
import struct
import sys
import termios
import time

WARMUP_ROUNDS = 5


def cpu_ms(usage):
    return (usage.ru_utime + usage.ru_stime) * 1000


def drain(fd):
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # EIO: the pty's other end is closed
            return
        if not chunk:
            return


def run_convert(keldran, stem, out):
    pid = os.posix_spawn(keldran, [keldran, "convert", "-q", "-o", out, stem], os.environ)
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        sys.exit("convert failed")
    return cpu_ms(usage)


def dialogue_env(directory):
    env = {k: v for k, v in os.environ.items() if k not in ("VEL", "NO_COLOR")}
    env["VEL"] = directory + "/"
    env["TERM"] = "xterm-256color"
    return env


def spawn_in(directory, keldran, env, **kwargs):
    # Every run is started by posix_spawn, as convert's is: a fork of this
    # Python would charge the copying of its pages to the program's CPU.
    here = os.getcwd()
    os.chdir(directory)
    try:
        return os.posix_spawn(keldran, [keldran], env, **kwargs)
    finally:
        os.chdir(here)


def run_piped(keldran, directory, keys):
    keys_r, keys_w = os.pipe()
    out_r, out_w = os.pipe()
    pid = spawn_in(directory, keldran, dialogue_env(directory),
                   file_actions=[(os.POSIX_SPAWN_DUP2, keys_r, 0),
                                 (os.POSIX_SPAWN_DUP2, out_w, 1),
                                 (os.POSIX_SPAWN_DUP2, out_w, 2)])
    os.close(keys_r)
    os.close(out_w)
    os.write(keys_w, keys)
    os.close(keys_w)
    drain(out_r)
    os.close(out_r)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("the piped dialogue failed")
    return cpu_ms(usage)


def run_terminal(keldran, directory, keys):
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    # A session of its own whose controlling terminal is the pty, opened
    # after setsid.
    pid = spawn_in(directory, keldran, dialogue_env(directory), setsid=True,
                   file_actions=[(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
                                 (os.POSIX_SPAWN_DUP2, 0, 1),
                                 (os.POSIX_SPAWN_DUP2, 0, 2)])
    os.close(slave)
    # The keys one answer at a time, each once the screen that asks for it
    # has had time to come: a terminal's keys come as typed.
    for key in keys:
        time.sleep(0.02)
        os.write(master, bytes([key]))
        drain_some(master)
    drain(master)
    os.close(master)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("the dialogue in a terminal failed")
    return cpu_ms(usage)


def drain_some(fd):
    os.set_blocking(fd, False)
    try:
        while os.read(fd, 65536):
            pass
    except (BlockingIOError, OSError):
        pass
    os.set_blocking(fd, True)


def same(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def main():
    keldran, directory, name, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    keldran = os.path.abspath(keldran)  # the dialogue runs start in DIR
    out = os.path.join(directory, "convert-out")
    os.makedirs(out, exist_ok=True)
    reference = os.path.join(out, name + ".TMA")
    produced = os.path.join(directory, name + ".TMA")
    keys = f" Y{name}\rY1\r ".encode()
    runs = {"convert": lambda: run_convert(keldran, os.path.join(directory, name), out),
            "dialogue-piped": lambda: run_piped(keldran, directory, keys),
            "dialogue-terminal": lambda: run_terminal(keldran, directory, keys)}
    times = {k: [] for k in runs}
    for round_ in range(WARMUP_ROUNDS + rounds):
        for what, run in runs.items():
            if what != "convert" and os.path.exists(produced):
                os.unlink(produced)
            ms = run()
            if what != "convert" and not same(produced, reference):
                sys.exit(f"{what} wrote other bytes than convert")
            if round_ >= WARMUP_ROUNDS:
                times[what].append(ms)
    os.unlink(produced)
    for what in runs:
        print(what, statistics.median(times[what]))


main()
