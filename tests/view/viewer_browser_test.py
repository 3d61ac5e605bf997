#!/usr/bin/env python3
"""The viewer's page in a real browser (Debian's chromium, headless, through
selenium and chromium-driver): the archive lists and filters, a data set
opens, a CTE range dragged with the mouse shows the number of
`keldran analyze --cte` for the range the page shows, two tangent ranges give
its Tg, downloads are the commands' bytes, and the page logs no script error.
A screenshot is kept.

Usage: viewer_browser_test.py KELDRAN EXAMPLES_DIR SCREENSHOT.png
Exit status 77 (skipped) only when chromium or its driver is not installed."""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_support import OTHER_NAME, Viewer, archive_digest, check, make_archive  # noqa: E402

SKIP = 77


def browser(profile):
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        print("selenium is not installed: skipped")
        sys.exit(SKIP)
    chromium = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        print("chromium or chromedriver is not installed: skipped")
        sys.exit(SKIP)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=1400,1100"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(driver_path), options=options)


def wait_for(driver, condition, what, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            value = condition()
            if value:
                return value
        except Exception:  # noqa: BLE001: not there yet
            pass
        time.sleep(0.05)
    driver.save_screenshot(os.environ.get("VIEW_FAILURE_SHOT", "/tmp/keldran-view-failure.png"))
    check(False, "timed out waiting for " + what)


def visible_rows(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('#archive-table tbody tr')].filter(r => !r.hidden)"
        ".map(r => r.dataset.id)")


def drag(driver, start, end):
    """Drags across the plot from one fraction of its width to another, at mid height."""
    from selenium.webdriver.common.action_chains import ActionChains
    over = driver.find_element("css selector", "#chart .u-over")
    width, height = over.size["width"], over.size["height"]
    x0 = int(width * start) - width // 2
    x1 = int(width * end) - width // 2
    ActionChains(driver).move_to_element_with_offset(over, x0, -height // 4).click_and_hold() \
        .move_by_offset((x1 - x0) // 2, height // 8).move_by_offset((x1 - x0) - (x1 - x0) // 2, height // 8) \
        .release().perform()


def analyze(keldran, root, *options):
    out = subprocess.run([keldran, "analyze", "--json", *options, "SAMPLE.DM"], cwd=root,
                         capture_output=True, check=False)
    return json.loads(out.stdout)


def fetch_bytes(driver, href):
    script = ("const done = arguments[arguments.length - 1];"
              "fetch(arguments[0]).then(r => r.arrayBuffer()).then(b => {"
              "let s = ''; const v = new Uint8Array(b);"
              "for (let i = 0; i < v.length; i += 8192) s += String.fromCharCode(...v.subarray(i, i + 8192));"
              "done(btoa(s)); }).catch(e => done('ERROR ' + e));")
    text = driver.execute_async_script(script, href)
    check(not text.startswith("ERROR"), "download failed: " + text)
    return base64.b64decode(text)


def run(keldran, examples, screenshot):
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "archive")
        make_archive(examples, root)
        before = archive_digest(root)
        viewer = Viewer(keldran, ["."], cwd=root)
        driver = browser(os.path.join(scratch, "profile"))
        try:
            driver.set_script_timeout(30)
            driver.get(viewer.url)
            wait_for(driver, lambda: len(visible_rows(driver)) == 2, "the archive")
            check(visible_rows(driver) == ["SAMPLE", "sub/OTHER"], "rows %r" % visible_rows(driver))
            driver.find_element("id", "filter").send_keys(OTHER_NAME.decode()[:5])
            wait_for(driver, lambda: visible_rows(driver) == ["sub/OTHER"], "the filter")
            driver.find_element("id", "filter").clear()
            driver.execute_script("document.getElementById('filter').dispatchEvent(new Event('input'))")
            wait_for(driver, lambda: len(visible_rows(driver)) == 2, "the filter cleared")
            # Sorting by sample name descending puts PS before PMMA.
            header = driver.find_element("css selector", "th[data-key=sample_name]")
            header.click()
            header.click()
            check(visible_rows(driver) == ["sub/OTHER", "SAMPLE"], "sorted %r" % visible_rows(driver))

            driver.find_element("css selector", "tr[data-id=SAMPLE] td:nth-child(2)").click()
            wait_for(driver, lambda: driver.find_element("css selector", "#chart canvas"), "the curve")
            drawn = driver.execute_script(
                "const t = (n) => performance.getEntriesByName(n)[0].startTime;"
                "return [t('curve-fetched') - t('curve-click'), t('curve-drawn') - t('curve-click')]")
            print("curve of 3000 samples: fetched %.1f ms, drawn %.1f ms after the click" % tuple(drawn))

            from selenium.webdriver.common.action_chains import ActionChains
            ActionChains(driver).move_to_element(driver.find_element("css selector", "#chart .u-over")).perform()
            readout = wait_for(driver, lambda: driver.find_element("id", "readout").text.startswith("sample ")
                               and driver.find_element("id", "readout").text, "the cursor readout")
            check(" K (" in readout and " s" in readout, "readout " + readout)
            # A zoom drag narrows the axes; reset brings them back.
            full = driver.execute_script("return [chart.scales.x.min, chart.scales.x.max]")
            drag(driver, 0.3, 0.6)
            zoomed = driver.execute_script("return [chart.scales.x.min, chart.scales.x.max]")
            check(full[0] < zoomed[0] < zoomed[1] < full[1], "zoom %r from %r" % (zoomed, full))
            check("zoom=" in driver.current_url, "the zoom is not in the address")
            driver.find_element("id", "reset").click()
            check(driver.execute_script("return [chart.scales.x.min, chart.scales.x.max]") == full, "reset")
            driver.find_element("css selector", "input[name=tool][value=cte]").click()
            drag(driver, 0.15, 0.35)
            fit = wait_for(driver, lambda: driver.find_element("css selector", ".cte-row .cte-fit").text
                           not in ("", "\u2013") and driver.find_element("css selector", ".cte-row .cte-fit").text,
                           "the CTE")
            shown_range = driver.find_element("css selector", ".cte-row .cte-range").text
            wanted = analyze(keldran, root, "--cte", shown_range)["cte"][0]["fit_ppm_per_K"]
            print("CTE over %s: page %s, analyze %r" % (shown_range, fit, wanted))
            check(float(fit) == wanted, "CTE %s on the page, %r from analyze" % (fit, wanted))

            driver.find_element("css selector", "input[name=tool][value=below]").click()
            drag(driver, 0.08, 0.3)
            driver.find_element("css selector", "input[name=tool][value=above]").click()
            drag(driver, 0.55, 0.9)
            tg = wait_for(driver, lambda: driver.find_element("id", "tg-result").get_attribute("data-tg-k"),
                          "the Tg")
            address = driver.execute_script("return new URLSearchParams(location.hash.slice(1))"
                                            ".toString()")
            from urllib.parse import parse_qs
            state = parse_qs(address)
            wanted_tg = analyze(keldran, root, "--cte", shown_range, "--tg",
                                state["below"][0] + "," + state["above"][0])["tg"]["tg_K"]
            print("Tg over %s and %s: page %s, analyze %r" % (state["below"][0], state["above"][0], tg, wanted_tg))
            check(float(tg) == wanted_tg, "Tg %s on the page, %r from analyze" % (tg, wanted_tg))
            check(state["cte"] == [shown_range] and state["ds"] == ["SAMPLE"], "address %r" % address)

            links = {a.text: a.get_attribute("href") for a in driver.find_elements("css selector", "#downloads a")}
            tma = subprocess.run([keldran, "convert", "-o", "-", "SAMPLE.DM"], cwd=root,
                                 capture_output=True, check=True).stdout
            check(fetch_bytes(driver, links["TMA (layout 1)"]) == tma, "the TMA download differs")
            csv = subprocess.run([keldran, "export", "-o", "-", "SAMPLE.DM"], cwd=root,
                                 capture_output=True, check=True).stdout
            check(fetch_bytes(driver, links["CSV"]) == csv, "the CSV download differs")
            svg = os.path.join(scratch, "view.svg")
            subprocess.run([keldran, "plot", "-o", svg, "--cte", shown_range, "--tg",
                            state["below"][0] + "," + state["above"][0], "SAMPLE.DM"],
                           cwd=root, capture_output=True, check=False)
            with open(svg, "rb") as f:
                check(fetch_bytes(driver, links["SVG"]) == f.read(), "the SVG download differs")

            # A link holds the view: the same address in a new page shows the same numbers.
            driver.get(driver.current_url)
            wait_for(driver, lambda: driver.find_element("css selector", ".cte-row .cte-fit").text == fit,
                     "the view from its address")
            driver.find_element("css selector", "#parameters summary").click()
            wait_for(driver, lambda: "SampleName" in driver.find_element("id", "metadata").text, "the parameters")
            driver.save_screenshot(screenshot)
            errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
            check(not errors, "the page logged errors: %r" % errors)
        finally:
            driver.quit()
            viewer.stop()
        check(archive_digest(root) == before, "the archive changed")
    print("viewer in the browser: all passed; screenshot " + screenshot)


if __name__ == "__main__":
    run(*sys.argv[1:4])
