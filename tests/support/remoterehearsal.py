"""A rehearsal of the program on the real clock with its remote control on, for the browser
test and bench_remote: a copy of the staged program folder whose setinfo.ini enables the
remote control on a free port of 127.0.0.1, and the rehearsal started with its wall clock set
by Debian's libfaketime (preloaded into the program itself, so that the process started is
the program's)."""

import hashlib
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess

FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def events(path):
    """The events of a trace file written so far (a line being written is left out)."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            try:
                out.append(json.loads(line))
            except ValueError:
                pass
    return out


class Rehearsal:
    """Starts speaker-sim --real over a copy of `program` in `work`, the clock at `start`
    ("YYYY-MM-DD hh:nn:ss"), until `to`; its trace goes to `self.trace`."""

    def __init__(self, sim, program, work, password, start, to):
        self.folder = os.path.join(work, "program")
        shutil.copytree(program, self.folder,
                        ignore=shutil.ignore_patterns("logs", "setinfo.ini*", "backup"))
        self.port = free_port()
        salt = secrets.token_hex(16)
        digest = hashlib.pbkdf2_hmac("sha256", password.encode(), bytes.fromhex(salt), 20000,
                                     32).hex()
        with open(os.path.join(self.folder, "setinfo.ini"), "w", encoding="utf-8") as f:
            f.write(f"[Remote]\nEnabled=1\nPort={self.port}\nLocalOnly=1\n"
                    f"Salt={salt}\nHash={digest}\n")
        self.trace = os.path.join(work, "trace.jsonl")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LD_PRELOAD=FAKETIME,
                   FAKETIME="@" + start, FAKETIME_DONT_FAKE_MONOTONIC="1",
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
        with open(self.trace, "w") as out:
            self.process = subprocess.Popen(
                [sim, "--folder", self.folder, "--real", "--to", to],
                stdout=out, stderr=subprocess.DEVNULL, env=env)

    def events(self, ev=None):
        return [e for e in events(self.trace) if ev is None or e.get("ev") == ev]

    def stop(self, wait=20):
        """Ends the rehearsal (it ends by itself at `to`)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=wait)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
