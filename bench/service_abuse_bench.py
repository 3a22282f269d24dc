#!/usr/bin/env python3
"""The stand-in service against requests that need no token (or one token) to cost it memory
or to lock others out. Not a test: prints figures, their ratios to the goals and the load
average next to each. With --before, an older build is measured too, the two taking turns
round by round.

1. Peak resident memory and time to answer one GET of a 1 MiB release with 1,000 ranges
   "0-" (a 206 of a thousand copies of the file where ranges are built in memory).
2. Peak resident memory for sign-in bodies without a token: a 10 MB flat array, 10 MB
   nested 5 million deep and 30 MB nested; and for signed-in note bodies of 1 MB (a note
   route's limit), flat and nested.
3. GET /today p99 of 8 clients (ab, keep-alive) alone and while 48 clients download a 10 MiB
   release at 16 KiB/s, and while slowhttptest -X reads it through 200 connections.
   Goal: <= 2x alone and <= 1 s.
4. The same p99 alone and while (a) 2 connections send 40 MB of a 64 MiB sign-in body and go
   silent, then 64 signed-in connections send 1 MB note bodies but for their last byte, with a
   signed-in POST /notes counted (201 against 503) meanwhile; (b) 4,300 connections hold a
   half-sent head. Goal: <= 2x alone and <= 1 s, no POST /notes refused.

Usage: bench/service_abuse_bench.py [--executable FILE] [--before FILE] [--rounds N] [--requests N]
Needs ab and slowhttptest (apache2-utils, slowhttptest): installed when missing.
"""
import argparse
import json
import os
import re
import resource
import shutil
import socket
import statistics
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from service_door_bench import ROOT, Service, load  # noqa: E402

RELEASE = "Orvane_9.9.9_x64-setup.exe"


def ensure_tools():
    if shutil.which("ab") and shutil.which("slowhttptest"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends", "apache2-utils",
                           "slowhttptest"], check=True)


def start(executable):
    releases = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"abuse-releases-{os.getpid()}")
    os.makedirs(releases, exist_ok=True)
    with open(os.path.join(releases, RELEASE), "wb") as f:
        f.write(os.urandom(10 * 1024 * 1024))
    with open(os.path.join(releases, "small.exe"), "wb") as f:
        f.write(os.urandom(1024 * 1024))
    return Service(executable, ("--releases", releases))


def ab(service, requests):
    """GET /today p99 in ms of 8 keep-alive clients, or None when ab could not finish."""
    out = subprocess.run(
        ["ab", "-q", "-k", "-c", "8", "-n", str(requests), "-s", "30", "-H", f"Authorization: Bearer {service.token}",
         service.url("/api/v1/today")], capture_output=True, text=True)
    p99 = re.search(r"^\s*99%\s+(\d+)", out.stdout, re.M)
    failed = re.search(r"Failed requests:\s+(\d+)", out.stdout)
    non2xx = re.search(r"Non-2xx responses:\s+(\d+)", out.stdout)
    if not p99:
        return None, (out.stderr.strip().splitlines() or ["ab failed"])[-1]
    return int(p99.group(1)), int(failed.group(1)) + (int(non2xx.group(1)) if non2xx else 0)


def raw(service, data, read_timeout=120):
    """Sends bytes, answers (status, seconds to the first byte of the answer, bytes read)."""
    s = socket.create_connection(("127.0.0.1", service.port))
    s.settimeout(read_timeout)
    start = time.perf_counter()
    try:
        s.sendall(data)
    except OSError:
        pass
    first, got, status = None, 0, "none"
    try:
        while True:
            chunk = s.recv(1 << 20)
            if not chunk:
                break
            if first is None:
                first = time.perf_counter() - start
                status = chunk[9:12].decode(errors="replace")
            got += len(chunk)
            if got > 1 << 20 and status == "416":
                break
    except OSError:
        pass
    s.close()
    return status, first, got


def ranges(service):
    service.reset_peak()
    head = ("GET /releases/small.exe HTTP/1.1\r\nHost: x\r\nConnection: close\r\nRange: bytes=0-"
            + ",0-" * 999 + "\r\n\r\n").encode()
    status, first, got = raw(service, head)
    first = "none" if first is None else f"{first:.2f} s"
    return f"{status}, first byte after {first}, {got / 1e6:.1f} MB read, peak RSS {service.peak_rss_mb():.0f} MB"


def json_body(service, path, body, token=None):
    service.reset_peak()
    auth = f"Authorization: Bearer {token}\r\n" if token else ""
    head = (f"POST {path} HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n{auth}"
            f"Connection: close\r\nContent-Length: {len(body)}\r\n\r\n").encode()
    status, _, _ = raw(service, head + body)
    time.sleep(1)
    return f"{status}, peak RSS {service.peak_rss_mb():.0f} MB"


class SlowReaders:
    """48 downloads of the 10 MiB release, each read at 16 KiB/s."""

    def __init__(self, service, count=48, rate=16 * 1024):
        self.stop_flag = False
        self.threads = [threading.Thread(target=self.read, args=(service.port, rate), daemon=True)
                        for _ in range(count)]
        for t in self.threads:
            t.start()

    def read(self, port, rate):
        while not self.stop_flag:
            s = socket.socket()
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rate)
            try:
                s.connect(("127.0.0.1", port))
                s.sendall(f"GET /releases/{RELEASE} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
                while not self.stop_flag and s.recv(rate):
                    time.sleep(1)
            except OSError:
                time.sleep(0.5)
            s.close()

    def stop(self):
        self.stop_flag = True
        for t in self.threads:
            t.join()


class SlowRead:
    """slowhttptest -X: 200 connections reading the release through a window of a few bytes."""

    def __init__(self, service):
        self.proc = subprocess.Popen(
            ["slowhttptest", "-X", "-c", "200", "-r", "200", "-w", "512", "-y", "1024", "-n", "5", "-z", "32",
             "-k", "3", "-l", "600", "-u", service.url(f"/releases/{RELEASE}")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(3)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Hold:
    """Connections that each send `data` and then nothing, reopened when the service drops them."""

    def __init__(self, service, data, count):
        self.sockets = []
        for _ in range(count):
            try:
                s = socket.create_connection(("127.0.0.1", service.port))
                s.setblocking(False)
                try:
                    s.send(data)
                except OSError:
                    pass
                self.sockets.append(s)
            except OSError:
                break

    def stop(self):
        for s in self.sockets:
            s.close()


def notes_posts(service, count=21):
    """Signed-in POST /notes, one at a time: how many were created, and the other statuses."""
    body = json.dumps({"content": "门", "title": None, "mood": None, "note_date": None}).encode()
    codes = []
    for _ in range(count):
        req = urllib.request.Request(service.url("/api/v1/notes"), body, {
            "Content-Type": "application/json", "Authorization": f"Bearer {service.token}"})
        try:
            codes.append(urllib.request.urlopen(req, timeout=30).status)
        except urllib.error.HTTPError as e:
            codes.append(e.code)
        except OSError:
            codes.append(0)
    return f"POST /notes {codes.count(201)}/{count} created, others {sorted(c for c in codes if c != 201)}"


def silent_bodies(service):
    sign_in = (b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
               b"Content-Length: 67108864\r\n\r\n")
    held = []
    for _ in range(2):
        s = socket.create_connection(("127.0.0.1", service.port))
        s.settimeout(5)
        try:
            s.sendall(sign_in + b"[" * (40 * 1024 * 1024))
        except OSError:
            pass
        held.append(s)
    note = (f"POST /api/v1/notes HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            f"Authorization: Bearer {service.token}\r\nContent-Length: 1000000\r\n\r\n").encode() + b" " * 999999
    notes = Hold(service, b"", 0)
    for _ in range(64):
        s = socket.create_connection(("127.0.0.1", service.port))
        s.settimeout(5)
        try:
            s.sendall(note)
        except OSError:
            pass
        notes.sockets.append(s)
    notes.sockets += held
    return notes


def compare(service, requests, label, attack):
    alone = ab(service, requests)
    target = attack(service)
    extra = ""
    try:
        time.sleep(1)
        under = ab(service, requests)
        if isinstance(target, Hold):
            extra = "  " + notes_posts(service)
    finally:
        target.stop()
    print(f"  {label}: p99 alone {alone[0]} ms (failed {alone[1]}), under it {under[0]} ms (failed {under[1]}){extra}"
          f"  ({load()})", flush=True)
    return alone[0], under[0]


def round_of(name, executable, requests, results):
    service = start(executable)
    try:
        print(f"-- {name} ({load()})", flush=True)
        print(f"  1,000 ranges of a 1 MiB release: {ranges(service)}  ({load()})", flush=True)
        for label, body in (("10 MB flat array", b"[" + b"0," * (5 * 1024 * 1024 - 1) + b"0]"),
                            ("10 MB nested", b"[" * (5 * 1000 * 1000) + b"]" * (5 * 1000 * 1000)),
                            ("30 MB nested", b"[" * (15 * 1000 * 1000) + b"]" * (15 * 1000 * 1000))):
            print(f"  sign-in body, {label}: {json_body(service, '/api/v1/auth/login', body)}  ({load()})", flush=True)
        for label, body in (("1 MB flat array", b"[" + b"0," * (512 * 1024 - 1) + b"0]"),
                            ("1 MB nested", b"[" * (500 * 1000) + b"]" * (500 * 1000))):
            print(f"  signed-in note body, {label}: {json_body(service, '/api/v1/notes', body, service.token)}"
                  f"  ({load()})", flush=True)
        results.setdefault((name, "slow readers"), []).append(
            compare(service, requests, "48 readers of a release at 16 KiB/s", SlowReaders))
        results.setdefault((name, "slowhttptest -X"), []).append(
            compare(service, requests, "slowhttptest -X -c 200 on the release", SlowRead))
        results.setdefault((name, "silent bodies"), []).append(
            compare(service, requests, "2 silent 40 MB sign-in bodies + 64 stalled 1 MB note bodies", silent_bodies))
        heads = b"GET /api/v1/today HTTP/1.1\r\nHost: x\r\nX-Slow: "
        results.setdefault((name, "half-sent heads"), []).append(
            compare(service, requests, "4,300 half-sent heads", lambda s: Hold(s, heads, 4300)))
    finally:
        service.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--executable", default=os.path.join(ROOT, "build/service/orvane-standin"))
    parser.add_argument("--before", help="an older build to take turns with")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--requests", type=int, default=2000)
    args = parser.parse_args()
    ensure_tools()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    configs = [("after", args.executable)] + ([("before", args.before)] if args.before else [])
    results = {}
    for r in range(args.rounds):
        for name, executable in (configs if r % 2 == 0 else configs[::-1]):
            print(f"== round {r + 1}", end=" ")
            round_of(name, executable, args.requests, results)
    print("== medians of the rounds (p99 ms alone -> under attack, ratio; goal <= 2 and <= 1000 ms)")
    for (name, what), pairs in sorted(results.items()):
        alone = [a for a, _ in pairs if a is not None]
        under = [u for _, u in pairs if u is not None]
        if not alone or len(under) < len(pairs):
            print(f"  {name:6s} {what:16s}: ab could not finish in {len(pairs) - len(under)} of {len(pairs)} rounds")
            continue
        a, u = statistics.median(alone), statistics.median(under)
        print(f"  {name:6s} {what:16s}: {a:.0f} -> {u:.0f} ms, ratio {u / max(a, 1):.2f}")
    print(f"({load()})")


if __name__ == "__main__":
    main()
