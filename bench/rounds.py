#!/usr/bin/env python3
"""Times whole processes in interleaved rounds and prints each one's median.

    rounds.py COMMANDS ROUNDS

COMMANDS is a file of lines "name<TAB>prepare<TAB>command". Each round runs
every command once, in the file's order, after its prepare (a shell line, not
timed; may be empty), so that a busy moment of the machine falls on all of
them alike. hyperfine runs one command after the other, and ratios between
commands timed that way moved by a third from run to run. Five rounds warm
up first. Prints "name median-ms" per command; the command's words are split
on blanks, so its paths hold none.
"""
import os
import statistics
import subprocess
import sys
import time

WARMUP_ROUNDS = 5


def main():
    lines = open(sys.argv[1]).read().splitlines()
    rounds = int(sys.argv[2])
    commands = [line.split("\t", 2) for line in lines if line]
    devnull = os.open(os.devnull, os.O_WRONLY)
    times = {name: [] for name, _, _ in commands}
    for round_ in range(WARMUP_ROUNDS + rounds):
        for name, prepare, command in commands:
            if prepare:
                subprocess.run(prepare, shell=True, check=True)
            argv = command.split()
            start = time.perf_counter()
            pid = os.posix_spawnp(argv[0], argv, os.environ,
                                  file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                                (os.POSIX_SPAWN_DUP2, devnull, 2)])
            _, status = os.waitpid(pid, 0)
            if status != 0:
                sys.exit(f"{name} failed: {command}")
            if round_ >= WARMUP_ROUNDS:
                times[name].append((time.perf_counter() - start) * 1000)
    for name, _, _ in commands:
        print(name, statistics.median(times[name]))


main()
