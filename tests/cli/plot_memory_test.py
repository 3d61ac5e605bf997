#!/usr/bin/env python3
"""keldran plot over many data sets holds one data set's samples at a time.

    plot_memory_test.py KELDRAN RECORDED_DATA_PY

One recorded-like data set of 32767 samples, hard-linked 10 and 200 times:
the peak resident size of the 200-set text plot and PNG stays within a
small bound of the 10-set one (the whole samples are 2.1 MB a data set).
The PNG is small, so that 200 noisy curves are stroked quickly; the SVG is
not, so that its text (some 100 MB) would break the bound if held whole."""
import os
import subprocess
import sys
import tempfile

BOUND_KB = 16 * 1024  # the whole samples of 190 more data sets take 400 MB


def peak_kb(keldran, where, names, extra):
    env = dict(os.environ, COLUMNS="100", LINES="30")
    with open(os.devnull, "wb") as sink, tempfile.TemporaryFile() as err:
        child = subprocess.Popen([keldran, "plot", *extra, *names], cwd=where, env=env,
                                 stdout=sink, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        return child.returncode, usage.ru_maxrss, err.read()


def main():
    keldran, recorded = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as where:
        subprocess.run([sys.executable, recorded, where, "1"], check=True)
        for i in range(1, 200):
            for ext in (".DM", ".0", ".1"):
                os.link(os.path.join(where, "D0000" + ext),
                        os.path.join(where, f"L{i:04d}{ext}"))
        names = ["D0000"] + [f"L{i:04d}" for i in range(1, 200)]
        for extra in ([], ["--cte", "330:370"], ["--tg", "auto", "-o", "many.png", "--size", "160x120"],
                      ["-o", "many.svg"]):
            peaks = []
            for count in (10, 200):
                status, peak, err = peak_kb(keldran, where, names[:count], extra)
                if status not in (0, 1):
                    raise SystemExit(f"plot of {count} exited {status}: {err!r}")
                peaks.append(peak)
            print(extra, "peak KB of 10 and 200 data sets:", peaks)
            if peaks[1] - peaks[0] > BOUND_KB:
                raise SystemExit(f"200 data sets take {peaks[1] - peaks[0]} KB more than 10")


main()
