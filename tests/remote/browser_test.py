#!/usr/bin/env python3
"""The remote control in a real browser: headless Chromium logs in to a rehearsal of the
program on the real clock (started at 06:45 by faketime, while the morning exercise music of
the sample timetable plays as a bell), sees the status page and presses 停止播放; the trace
must end with that bell stopped by the remote request.

Usage: browser_test.py SPEAKER_SIM PROGRAM_DIR. Exit 77 (skipped) without chromium,
chromedriver, selenium or faketime."""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from remoterehearsal import FAKETIME, Rehearsal  # noqa: E402

SKIP = 77
PASSWORD = "校园广播123"


def wait_for(what, test, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = test()
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def main():
    sim, program = sys.argv[1], sys.argv[2]
    try:
        from selenium import webdriver
        from selenium.webdriver.common.by import By
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.support.ui import WebDriverWait
        from selenium.webdriver.support import expected_conditions as EC
    except ImportError:
        print("SKIP: python3-selenium is not installed")
        return SKIP
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if not os.path.exists(driver_path) or not shutil.which("chromium") or not os.path.exists(FAKETIME):
        print("SKIP: chromium, chromium-driver or faketime is not installed")
        return SKIP

    work = tempfile.mkdtemp(prefix="quilla-browser-")
    sim_run = Rehearsal(sim, program, work, PASSWORD, "2026-12-14 06:45:00", "2026-12-14 06:52:00")
    port = sim_run.port
    browser = None
    try:
        listen = wait_for("the server", lambda: sim_run.events("remote.listen"), 60)[0]
        assert listen["result"] == "ok", listen
        bell = wait_for("the morning music", lambda: sim_run.events("bell.start"), 60)[0]

        options = webdriver.ChromeOptions()
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--window-size=412,915", "--user-data-dir=" + os.path.join(work, "chrome")):
            options.add_argument(arg)
        browser = webdriver.Chrome(service=Service(driver_path), options=options)
        wait = WebDriverWait(browser, 30)
        base = f"http://127.0.0.1:{port}"
        browser.get(base + "/")
        wait.until(EC.url_to_be(base + "/login"))  # no session: the login page
        browser.find_element(By.ID, "password").send_keys(PASSWORD)
        browser.find_element(By.ID, "btnLogin").click()
        wait.until(EC.text_to_be_present_in_element((By.ID, "playing"), bell["name"]))
        assert browser.find_element(By.ID, "clock").text.startswith("06:"), browser.find_element(By.ID, "clock").text
        browser.save_screenshot(os.path.join(work, "status.png"))
        browser.find_element(By.ID, "btnStop").click()
        wait.until(EC.alert_is_present()).accept()  # the page asks first
        wait.until(EC.text_to_be_present_in_element((By.ID, "msg"), "已完成"))
        wait.until(EC.text_to_be_present_in_element((By.ID, "playing"), "无"))

        stopped = wait_for("the bell stopped", lambda: [
            e for e in sim_run.events("bell.stop") if e.get("row") == bell["row"]], 10)
        assert stopped[-1]["reason"] == "stopped", stopped
        remote = [e for e in sim_run.events("remote") if e.get("action") == "stop"]
        assert remote and remote[-1]["status"] == 200 and remote[-1]["addr"] == "127.0.0.1", remote
        logins = sim_run.events("remote.login")
        assert [e["result"] for e in logins] == ["ok"], logins
        print("browser test: logged in, saw", bell["name"], "playing, stopped it; 1 passed, 0 failed")
        return 0
    finally:
        if browser is not None:
            browser.quit()
        sim_run.stop()
        if os.environ.get("KEEP_BROWSER_TEST"):
            print("kept in", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
