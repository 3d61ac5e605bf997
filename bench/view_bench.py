#!/usr/bin/env python3
"""Times the viewer: the archive of 2000 data sets listed and shown, a curve
of 32767 samples drawn after the click (marks read from the page), and an
analysis request, against `keldran analyze --json` for the same range.

    view_bench.py KELDRAN EXAMPLES_DIR [ROUNDS]

The data look recorded: heating at several rates with noise, a hold and a
cooling leg, drift in the length, several sampling times, both
sensitivities. Rounds interleave the measures so that a busy moment of the
machine falls on all of them alike. Needs chromium, chromium-driver and
python3-selenium (run with /usr/bin/python3)."""
import http.client
import math
import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "view"))
from viewer_browser_test import browser, wait_for  # noqa: E402
from viewer_support import Viewer  # noqa: E402

SETS = 2000
LONG = 32767


def header(template, name, points, sampling_tenths, mode, rate):
    record = bytearray(template)
    struct.pack_into("<h", record, 3 * 2, mode)
    struct.pack_into("<h", record, 9 * 2, sampling_tenths)
    struct.pack_into("<h", record, 11 * 2, rate)
    struct.pack_into("<h", record, 16 * 2, points)
    record[40:60] = name.encode("ascii").ljust(20)[:20]
    return bytes(record)


def channels(rng, points, sampling_s, rate_k_per_min, resolution_um):
    """Heating, a hold at the top, then cooling; the length drifts a little."""
    temperature, length = [], []
    heat = int(points * 0.6)
    hold = int(points * 0.15)
    kelvin = 295.0 + rng.uniform(0, 5)
    glass = rng.uniform(360, 400)
    step = rate_k_per_min / 60.0 * sampling_s
    for n in range(points):
        if n < heat:
            kelvin += step
        elif n >= heat + hold:
            kelvin -= step * 0.7
        measured = kelvin + rng.gauss(0, 0.06)
        below = min(measured, glass) - 295.0
        above = max(measured - glass, 0.0)
        change = 5000 * (70e-6 * below + 200e-6 * above) + 0.002 * n * sampling_s / 60 \
            + rng.gauss(0, 0.2)
        temperature.append(max(-32768, min(32767, int(round(measured / 0.08)))))
        length.append(max(-32768, min(32767, int(round(change / resolution_um)))))
    return temperature, length


def write_set(base, template, rng, name, points):
    sampling = rng.choice([5, 10, 20])
    mode = rng.choice([1, 2])
    rate = rng.choice([2, 5, 10])
    resolution = 0.1 if mode == 1 else 0.01
    t, dl = channels(rng, points, sampling / 10, rate, resolution)
    with open(base + ".DM", "wb") as f:
        f.write(header(template, name, points, sampling, mode, rate))
    with open(base + ".0", "wb") as f:
        f.write(struct.pack("<%dh" % points, *t))
    with open(base + ".1", "wb") as f:
        f.write(struct.pack("<%dh" % points, *dl))


def make_archive(root, template):
    rng = random.Random(2026)
    for i in range(SETS):
        folder = os.path.join(root, "lot%02d" % (i // 100))
        os.makedirs(folder, exist_ok=True)
        write_set(os.path.join(folder, "RUN%04d" % i), template, rng, "sample %04d" % i,
                  rng.randint(800, 4000))
    write_set(os.path.join(root, "LONG"), template, rng, "long run", LONG)


def analysis_ms(viewer, path, requests=20):
    connection = http.client.HTTPConnection("127.0.0.1", viewer.port)
    times = []
    for _ in range(requests):
        start = time.perf_counter()
        connection.request("GET", path, headers={"Authorization": "Bearer " + viewer.token})
        body = connection.getresponse().read()
        times.append((time.perf_counter() - start) * 1000)
    connection.close()
    assert body.startswith(b"{"), body[:80]
    return statistics.median(times)


def command_ms(keldran, root, cte):
    start = time.perf_counter()
    subprocess.run([keldran, "analyze", "--json", "--cte", cte, "--tg", "auto", "LONG.DM"],
                   cwd=root, stdout=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - start) * 1000


def main():
    keldran, examples = os.path.abspath(sys.argv[1]), sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with open(os.path.join(examples, "SAMPLE.DM"), "rb") as f:
        template = f.read()
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "archive")
        os.makedirs(root)
        make_archive(root, template)
        viewer = Viewer(keldran, [root])
        driver = browser(os.path.join(scratch, "profile"))
        results = {"archive": [], "curve": [], "curve fetched": [], "analysis": [], "analyze command": []}
        cte = "310:370"
        try:
            for _ in range(rounds + 1):  # the first round warms up
                driver.get(viewer.url)
                wait_for(driver, lambda: driver.execute_script(
                    "return performance.getEntriesByName('archive-shown').length"), "the archive", 60)
                shown = driver.execute_script(
                    "return performance.getEntriesByName('archive-shown')[0].startTime")
                count = driver.find_element("id", "count").text
                assert count == "%d of %d data sets" % (SETS + 1, SETS + 1), count
                # A user clicks a row once it is painted: wait for two frames
                # and a moment, or the click lands in the table's first layout.
                driver.execute_async_script(
                    "const done = arguments[arguments.length - 1];"
                    "requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 300)))")
                driver.find_element("css selector", "tr[data-id=LONG] td:nth-child(2)").click()
                wait_for(driver, lambda: driver.execute_script(
                    "return performance.getEntriesByName('curve').length"), "the curve", 60)
                drawn = driver.execute_script("return performance.getEntriesByName('curve')[0].duration")
                fetched = driver.execute_script(
                    "const t = (n) => performance.getEntriesByName(n)[0].startTime;"
                    "return t('curve-fetched') - t('curve-click')")
                analysis = analysis_ms(viewer, "/api/datasets/LONG/analysis?cte=%s&tg=auto" % cte)
                command = command_ms(keldran, root, cte)
                for name, value in (("archive", shown), ("curve", drawn), ("curve fetched", fetched), ("analysis", analysis),
                                    ("analyze command", command)):
                    results[name].append(value)
        finally:
            driver.quit()
            viewer.stop()
    limits = {"archive": 1000, "curve": 150, "curve fetched": None, "analysis": 30,
              "analyze command": None}
    what = {"archive": "2000 data sets listed and shown, from the address",
            "curve": "32767-sample curve drawn after the click",
            "curve fetched": "of which its samples fetched",
            "analysis": "analysis request (CTE + automatic Tg, 32767 samples)",
            "analyze command": "keldran analyze --json, same options, whole process"}
    for name, values in results.items():
        median = statistics.median(values[1:])
        limit = limits[name]
        verdict = "" if limit is None else ("  (limit %d ms: %s)" % (limit, "ok" if median < limit else "OVER"))
        print("%-16s %8.1f ms median of %d  %s%s" % (name, median, len(values) - 1, what[name], verdict))


if __name__ == "__main__":
    main()
