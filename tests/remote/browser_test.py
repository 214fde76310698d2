#!/usr/bin/env python3
"""The remote control in a real browser: headless Chromium logs in to a rehearsal of the
program on the real clock (started at 06:45 by faketime, while the morning exercise music of
the sample timetable plays as a bell), sees the status page and presses 停止播放; the trace
must end with that bell stopped by the remote request.

Usage: browser_test.py SPEAKER_SIM PROGRAM_DIR. Exit 77 (skipped) without chromium,
chromedriver, selenium or faketime."""

import hashlib
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
PASSWORD = "校园广播123"


FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def faked(environ, start):
    """The environment of a program whose wall clock starts at `start` and runs on (Debian's
    libfaketime preloaded into the program itself, so that its process is the one started)."""
    return dict(environ, QT_QPA_PLATFORM="offscreen", LD_PRELOAD=FAKETIME, FAKETIME="@" + start,
                FAKETIME_DONT_FAKE_MONOTONIC="1",
                ASAN_OPTIONS=environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def events(path):
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            try:
                out.append(json.loads(line))
            except ValueError:
                pass
    return out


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
    folder = os.path.join(work, "program")
    shutil.copytree(program, folder, ignore=shutil.ignore_patterns("logs", "setinfo.ini*", "backup"))
    port = free_port()
    salt = secrets.token_hex(16)
    digest = hashlib.pbkdf2_hmac("sha256", PASSWORD.encode(), bytes.fromhex(salt), 20000, 32).hex()
    with open(os.path.join(folder, "setinfo.ini"), "w", encoding="utf-8") as f:
        f.write(f"[Remote]\nEnabled=1\nPort={port}\nLocalOnly=1\nSalt={salt}\nHash={digest}\n")
    trace = os.path.join(work, "trace.jsonl")
    env = faked(os.environ, "2026-12-14 06:45:00")
    with open(trace, "w") as out:
        proc = subprocess.Popen([sim, "--folder", folder, "--real", "--to", "2026-12-14 06:52:00"],
                                stdout=out, stderr=subprocess.STDOUT, env=env)
    browser = None
    try:
        wait_for("the server", lambda: any(e.get("ev") == "remote.listen" for e in events(trace)), 60)
        listen = [e for e in events(trace) if e.get("ev") == "remote.listen"][0]
        assert listen["result"] == "ok", listen
        bell = wait_for("the morning music", lambda: [e for e in events(trace) if e.get("ev") == "bell.start"], 60)[0]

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
            e for e in events(trace) if e.get("ev") == "bell.stop" and e.get("row") == bell["row"]], 10)
        assert stopped[-1]["reason"] == "stopped", stopped
        remote = [e for e in events(trace) if e.get("ev") == "remote" and e.get("action") == "stop"]
        assert remote and remote[-1]["status"] == 200 and remote[-1]["addr"] == "127.0.0.1", remote
        logins = [e for e in events(trace) if e.get("ev") == "remote.login"]
        assert [e["result"] for e in logins] == ["ok"], logins
        print("browser test: logged in, saw", bell["name"], "playing, stopped it; 1 passed, 0 failed")
        return 0
    finally:
        if browser is not None:
            browser.quit()
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        if os.environ.get("KEEP_BROWSER_TEST"):
            print("kept in", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
