#!/usr/bin/env python3
"""The remote control under load: 50 requests a second to /api/status for 60 s while the
program runs a day on the real clock (a rehearsal with --real, started by faketime at 07:59:40
so that the 08:00:00 bell of the sample timetable falls inside), against the same minute
without requests. Prints the median and 99th percentile answer times and how late each bell
started in both runs; the bells of the loaded run must not start more than 100 ms later.

Usage: bench_remote.py SPEAKER_SIM PROGRAM_DIR [SECONDS] [RATE]"""

import datetime
import http.client
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "support"))
from remoterehearsal import FAKETIME, Rehearsal  # noqa: E402

PASSWORD = "bench-password"
START = "2026-12-14 07:59:40"


def run(sim, program, seconds, rate, load):
    work = tempfile.mkdtemp(prefix="quilla-bench-remote-")
    try:
        start = datetime.datetime.strptime(START, "%Y-%m-%d %H:%M:%S")
        to = start + datetime.timedelta(seconds=seconds + 8)
        sim_run = Rehearsal(sim, program, work, PASSWORD, START, to.strftime("%Y-%m-%d %H:%M:%S"))
        port = sim_run.port
        times = []
        failures = 0
        try:
            end = time.monotonic() + 60
            while not sim_run.events("remote.listen"):
                if time.monotonic() > end:
                    raise RuntimeError("the server did not start")
                time.sleep(0.1)
            # Log in and read today's bells (their start times), in both runs alike.
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            conn.request("POST", "/api/login", json.dumps({"password": PASSWORD}),
                         {"Content-Type": "application/json"})
            answer = conn.getresponse()
            cookie = answer.getheader("Set-Cookie").split(";")[0]
            answer.read()
            conn.request("GET", "/api/today", headers={"Cookie": cookie})
            starts = {b["row"]: b["start"] for b in json.loads(conn.getresponse().read())["bells"]}
            began = time.monotonic()
            if load:
                for i in range(int(seconds * rate)):
                    due = began + i / rate
                    wait = due - time.monotonic()
                    if wait > 0:
                        time.sleep(wait)
                    sent = time.perf_counter()
                    try:
                        conn.request("GET", "/api/status", headers={"Cookie": cookie})
                        r = conn.getresponse()
                        r.read()
                        if r.status != 200:
                            failures += 1
                    except (OSError, http.client.HTTPException):
                        failures += 1
                        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                    times.append((time.perf_counter() - sent) * 1000)
            else:
                time.sleep(seconds)
            sim_run.process.wait(timeout=seconds + 60)
        finally:
            sim_run.stop()
        late = {}
        for e in sim_run.events("bell.start"):
            t = datetime.datetime.strptime(e["t"], "%Y-%m-%d %H:%M:%S.%f")
            due = datetime.datetime.combine(t.date(), datetime.time.fromisoformat(starts[e["row"]]))
            late[(e["row"], starts[e["row"]])] = (t - due).total_seconds() * 1000
        return times, failures, late
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    sim, program = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    rate = float(sys.argv[4]) if len(sys.argv) > 4 else 50
    if not os.path.exists(FAKETIME):
        print("bench_remote needs faketime")
        return 1
    _, _, quiet = run(sim, program, seconds, rate, load=False)
    times, failures, loaded = run(sim, program, seconds, rate, load=True)
    times.sort()
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))] if times else float("nan")
    print(f"/api/status at {rate:g}/s for {seconds:g} s: {len(times)} requests, {failures} failed, "
          f"median {statistics.median(times) if times else float('nan'):.1f} ms, p99 {p99:.1f} ms")
    worst = 0.0
    ok = bool(quiet) and quiet.keys() == loaded.keys()
    for key in sorted(set(quiet) | set(loaded)):
        a, b = quiet.get(key), loaded.get(key)
        print(f"bell row {key[0]} due {key[1]}: started {a if a is not None else float('nan'):.0f} ms late "
              f"without requests, {b if b is not None else float('nan'):.0f} ms with them")
        if a is not None and b is not None:
            worst = max(worst, b - a)
    ok = ok and worst <= 100 and failures == 0
    print(f"bells later under load by at most {worst:.0f} ms (limit 100 ms): {'ok' if ok else 'FAILED'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
