#!/usr/bin/env python3
"""The viewer's page over a run with two transitions and a cooling leg, in a
real browser: alpha(T) drawn from the analysis's alpha, the segments listed
and chosen, every automatic transition shown, and a compare view's picture
equal to `keldran plot` of the same data sets.

Usage: viewer_runs_browser_test.py KELDRAN EXAMPLES_DIR SCREENSHOT.png
Exit status 77 (skipped) only when chromium or its driver is not installed."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_browser_test import browser, fetch_bytes, wait_for  # noqa: E402
from viewer_support import Viewer, check, write_two_transitions  # noqa: E402


def command(keldran, root, *arguments):
    return subprocess.run([keldran, *arguments], cwd=root, capture_output=True,
                          check=False).stdout


def analysis(keldran, root, *options):
    return json.loads(command(keldran, root, "analyze", "--json", *options, "TWO.DM"))


def page(driver, script):
    return driver.execute_script("return " + script)


def choose(driver, select, value):
    """Picks an option as a user does: the change event follows."""
    from selenium.webdriver.support.ui import Select
    Select(driver.find_element("id", select)).select_by_value(value)


def check_alpha(driver, keldran, root):
    choose(driver, "y-axis", "alpha")
    wait_for(driver, lambda: page(driver, "curves[0].alpha && curves[0].alpha.t.length > 0"),
             "alpha(T)")
    rows = [line.split(",") for line in
            command(keldran, root, "analyze", "--alpha", "TWO.DM").decode().splitlines()[1:]]
    wanted = [[float(t), float(a)] for t, a, _ in rows if a]
    shown = page(driver, "curves[0].alpha.t.map((t, i) => [t, curves[0].alpha.a[i]])")
    check(shown == wanted, "alpha(T) on the page differs from analyze --alpha")
    check(page(driver, "chart.data[1][1].length") == len(wanted), "alpha(T) is not the curve drawn")
    check("y=alpha" in driver.current_url, "the address lacks y=alpha")
    # The strain waits for L0 from the metadata, which the curve's first drawing did not.
    choose(driver, "y-axis", "strain")
    wait_for(driver, lambda: page(driver, "chart.data[1][1][100] === curves[0].dl[100] / 5000"),
             "the strain as dL/L0")
    choose(driver, "y-axis", "alpha")
    # Time is no axis for alpha(T): choosing it goes back to the length change.
    choose(driver, "x-axis", "time")
    check(page(driver, "state.y") == "dl", "alpha(T) against time")
    choose(driver, "x-axis", "K")


def check_segments(driver, keldran, root):
    listed = analysis(keldran, root)["segments"]
    text = wait_for(driver, lambda: driver.find_element("id", "segments").text, "the segments")
    check(text.count("; ") == len(listed) - 1, "segments %r" % text)
    for s in listed:
        check("%d %s" % (s["index"], s["kind"]) in text, "segment %r not in %r" % (s, text))
    options = page(driver, "[...document.querySelectorAll('#segment option')].map(o => o.value)")
    check(options == ["", "cooling", "all"] + [str(s["index"]) for s in listed],
          "segment choices %r" % options)
    # The cooling leg analysed: the automatic Tg of analyze --segment 2.
    choose(driver, "segment", "2")
    driver.find_element("id", "auto-tg").click()
    wanted = analysis(keldran, root, "--tg", "auto", "--segment", "2")["tg"]["tg_K"]
    wait_for(driver, lambda: driver.find_element("id", "tg-result").get_attribute("data-tg-k")
             == repr(wanted), "the Tg of the cooling leg (%r)" % wanted)
    check("segment=2" in driver.current_url, "the address lacks the segment")
    # The picture of the view analyses the same segment.
    links = {a.text: a.get_attribute("href") for a in driver.find_elements("css selector", "#downloads a")}
    check("segment=2" in links["SVG"], "the picture's link lacks the segment: " + links["SVG"])


def check_transitions(driver, keldran, root):
    """Automatic over the first heating: both transitions, each with its Tg."""
    choose(driver, "segment", "")
    found = analysis(keldran, root, "--tg", "auto")["tg"]["transitions"]
    check(len(found) == 2, "the fixture has %d transitions" % len(found))
    wanted = ",".join(repr(t["tg_K"]) for t in found)
    wait_for(driver, lambda: driver.find_element("id", "tg-result").get_attribute("data-transitions")
             == wanted, "the transitions " + wanted)
    text = driver.find_element("id", "tg-result").text
    for t in found:
        check("%r K (%r \u00b0C)" % (t["tg_K"], t["tg_C"]) in text, "%r not in %r" % (t, text))


def check_compare_pictures(driver, keldran, root, scratch):
    """A compare view's pictures draw both data sets, as plot does with two."""
    address = driver.current_url.split("#")[0] + "#ds=TWO|SAMPLE&auto=1"
    driver.get("about:blank")
    driver.get(address)
    wait_for(driver, lambda: page(driver, "curves.length === 2 && analysisShown !== null"), "the compare view")
    for y, options in (("dl", ["--tg", "auto"]), ("alpha", ["--y", "alpha"])):
        if y == "alpha":
            choose(driver, "y-axis", "alpha")
        links = wait_for(driver, lambda: {a.text: a.get_attribute("href") for a in
                                          driver.find_elements("css selector", "#downloads a")}, "links")
        svg = os.path.join(scratch, "compare.svg")
        command(keldran, root, "plot", "-o", svg, *options, "TWO.DM", "SAMPLE.DM")
        with open(svg, "rb") as f:
            check(fetch_bytes(driver, links["SVG"]) == f.read(),
                  "the compare picture (%s) differs from plot %s" % (y, " ".join(options)))


def run(keldran, examples, screenshot):
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "archive")
        os.makedirs(root)
        write_two_transitions(os.path.join(root, "TWO"), examples)
        for ext in ("DM", "0", "1"):
            shutil.copy(os.path.join(examples, "SAMPLE." + ext), root)
        viewer = Viewer(keldran, ["."], cwd=root)
        driver = browser(os.path.join(scratch, "profile"))
        try:
            driver.set_script_timeout(30)
            driver.get(viewer.url + "#ds=TWO")
            wait_for(driver, lambda: driver.find_element("css selector", "#chart canvas"), "the curve")
            check_alpha(driver, keldran, root)
            check_segments(driver, keldran, root)
            check_transitions(driver, keldran, root)
            check_compare_pictures(driver, keldran, root, scratch)
            driver.save_screenshot(screenshot)
            errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
            check(not errors, "the page logged errors: %r" % errors)
        finally:
            driver.quit()
            viewer.stop()
    print("viewer over a run of two transitions: all passed; screenshot " + screenshot)


if __name__ == "__main__":
    run(*sys.argv[1:4])
