#!/usr/bin/env python3
"""The stand-in service's HTTP door under hostile clients. Not a test: prints figures,
their ratios to the goals and the load average next to each.

1. GET /today p99 of 8 normal clients (ab, keep-alive) alone, and while 300 slow-header
   (slowhttptest -H), 300 slow-body (slowhttptest -B, on the public sign-in route) and
   300 idle keep-alive connections (reopened as they are dropped) are open; the two
   configurations take turns, ROUNDS times. Goal: under load <= 2x alone and <= 1 s.
2. Peak resident memory of the service under eight parallel 200 MB chunked uploads to
   POST /notes, signed in and not. Goal: < 200 MB.
3. Time to answer each framing error, from the head's send to the answer. Goal: < 100 ms.
4. With --soak SECONDS: resident memory during a mixed soak (64 clients reading the day
   view, 8 writing notes, 4 signing in again and again), its peak, and after 10 s idle.

Usage: bench/service_door_bench.py [--build DIR | --executable FILE] [--rounds N] [--requests N] [--reps N]
"""
import argparse
import json
import os
import re
import selectors
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SLOW = 300


def load():
    with open("/proc/loadavg") as f:
        return "load " + " ".join(f.read().split()[:3])


class Service:
    def __init__(self, executable, args=()):
        self.dir = tempfile.TemporaryDirectory()
        self.proc = subprocess.Popen(
            [executable, "--port", "0", "--no-demo", "--db", os.path.join(self.dir.name, "door.sqlite3"), *args],
            stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        self.port = int(re.search(r":(\d+)", line.split("http://")[1]).group(1))
        with open(os.path.join(ROOT, "service/settings.example.json")) as f:
            demo = json.load(f)["demo_user"]
        body = json.dumps({"login": demo["user_code"], "password": demo["password"]}).encode()
        req = urllib.request.Request(self.url("/api/v1/auth/login"), body, {"Content-Type": "application/json"})
        self.token = json.load(urllib.request.urlopen(req))["access_token"]

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def peak_rss_mb(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            return int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1)) / 1024

    def reset_peak(self):
        with open(f"/proc/{self.proc.pid}/clear_refs", "w") as f:
            f.write("5")

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.dir.cleanup()


def ab_p99(service, requests):
    out = subprocess.run(
        ["ab", "-q", "-k", "-c", "8", "-n", str(requests), "-s", "120", "-H", f"Authorization: Bearer {service.token}",
         service.url("/api/v1/today")], capture_output=True, text=True).stdout
    p99 = re.search(r"^\s*99%\s+(\d+)", out, re.M)
    failed = re.search(r"Failed requests:\s+(\d+)", out)
    non2xx = re.search(r"Non-2xx responses:\s+(\d+)", out)
    if not p99:
        sys.exit("ab failed:\n" + out)
    return int(p99.group(1)), int(failed.group(1)) + (int(non2xx.group(1)) if non2xx else 0)


class IdleKeepAlive:
    """SLOW connections that each make one request, then stay idle; reopened when dropped."""

    def __init__(self, port, token):
        self.port, self.token = port, token
        self.stop_flag = False
        self.open = 0
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def connect(self, sel):
        s = socket.create_connection(("127.0.0.1", self.port))
        s.sendall(f"GET /api/v1/auth/me HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer {self.token}\r\n\r\n".encode())
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ)

    def run(self):
        sel = selectors.DefaultSelector()
        for _ in range(SLOW):
            self.connect(sel)
        while not self.stop_flag:
            for key, _ in sel.select(0.2):
                try:
                    data = key.fileobj.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    sel.unregister(key.fileobj)
                    key.fileobj.close()
                    self.connect(sel)
            self.open = len(sel.get_map())
        for key in list(sel.get_map().values()):
            key.fileobj.close()

    def stop(self):
        self.stop_flag = True
        self.thread.join()


def under_attack(service, requests):
    attackers = [
        subprocess.Popen(["slowhttptest", "-H", "-c", str(SLOW), "-r", "300", "-i", "2", "-l", "600", "-p", "30",
                          "-u", service.url("/api/v1/today")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
        subprocess.Popen(["slowhttptest", "-B", "-c", str(SLOW), "-r", "300", "-i", "2", "-l", "600", "-p", "30",
                          "-s", "8192", "-f", "application/json", "-u", service.url("/api/v1/auth/login")],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
    ]
    idle = IdleKeepAlive(service.port, service.token)
    time.sleep(4)  # the slow connections are all open by now (300 a second)
    open_now = len(os.listdir(f"/proc/{service.proc.pid}/fd"))
    try:
        p99, failed = ab_p99(service, requests)
    finally:
        idle.stop()
        for a in attackers:
            a.terminate()
            a.wait()
    return p99, failed, open_now


def slow_clients(service, rounds, requests):
    print(f"== 8 clients' GET /today p99 alone and with {SLOW} slow-header + {SLOW} slow-body + {SLOW} idle connections")
    alone, attacked = [], []
    for r in range(rounds):
        p99, failed = ab_p99(service, requests)
        alone.append(p99)
        print(f"round {r + 1} alone:        p99 {p99:6d} ms  failed {failed}  ({load()})", flush=True)
        p99, failed, fds = under_attack(service, requests)
        attacked.append(p99)
        print(f"round {r + 1} under attack: p99 {p99:6d} ms  failed {failed}  service descriptors {fds}  ({load()})",
              flush=True)
        time.sleep(2)
    a, b = statistics.median(alone), statistics.median(attacked)
    print(f"median p99 alone {a} ms, under attack {b} ms: ratio {b / max(a, 1):.2f} (goal <= 2), "
          f"{b / 1000:.3f} s (goal <= 1 s)  ({load()})")


def chunked_uploads(service, signed_in):
    service.reset_peak()
    header = ["-H", f"Authorization: Bearer {service.token}"] if signed_in else []
    uploads = []
    for _ in range(8):
        feed = subprocess.Popen(["head", "-c", str(200 * 1024 * 1024), "/dev/zero"], stdout=subprocess.PIPE)
        uploads.append((feed, subprocess.Popen(
            ["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-X", "POST", "-T", "-",
             "-H", "Content-Type: application/json", *header, service.url("/api/v1/notes")],
            stdin=feed.stdout, stdout=subprocess.PIPE, text=True)))
        feed.stdout.close()
    codes = []
    for feed, curl in uploads:
        codes.append(curl.communicate()[0])
        feed.kill()
        feed.wait()
    return service.peak_rss_mb(), codes


def uploads(service):
    print("== peak memory under eight parallel 200 MB chunked uploads")
    for signed_in in (True, False):
        peak, codes = chunked_uploads(service, signed_in)
        who = "signed in" if signed_in else "no token "
        print(f"{who}: peak RSS {peak:6.1f} MB (goal < 200 MB), answers {sorted(codes)}  ({load()})", flush=True)


FRAMING = [
    ("Content-Length: 67108865", "Content-Length: 67108865\r\n"),
    ("Content-Length: 10^12", "Content-Length: 1000000000000\r\n"),
    ("Content-Length: -5", "Content-Length: -5\r\n"),
    ("Content-Length with chunks", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"),
    ("Transfer-Encoding: gzip", "Transfer-Encoding: gzip\r\n"),
    ("two different lengths", "Content-Length: 5\r\nContent-Length: 6\r\n"),
    ("Content-Length: abc", "Content-Length: abc\r\n"),
    ("line without colon", "Content-Length: 2\r\nNoColon\r\n"),
]


def framing_errors(service, reps):
    print("== time to answer each framing error (head sent, no body)")
    for name, fields in FRAMING:
        times, statuses = [], set()
        for _ in range(reps):
            s = socket.create_connection(("127.0.0.1", service.port))
            head = (f"POST /api/v1/notes HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer {service.token}\r\n"
                    f"Content-Type: application/json\r\n{fields}\r\n").encode()
            start = time.perf_counter()
            s.sendall(head)
            answer = s.recv(4096)
            times.append((time.perf_counter() - start) * 1000)
            statuses.add(answer[9:12].decode())
            s.close()
        print(f"{name:28s} {'/'.join(sorted(statuses))}  median {statistics.median(times):7.2f} ms  "
              f"max {max(times):7.2f} ms (goal < 100 ms)  ({load()})", flush=True)


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1)) / 1024


def soak(service, seconds):
    print(f"== resident memory during a {seconds} s mixed soak")
    stop = time.monotonic() + seconds
    with open(os.path.join(ROOT, "service/settings.example.json")) as f:
        demo = json.load(f)["demo_user"]
    login = json.dumps({"login": demo["user_code"], "password": demo["password"]}).encode()
    note = json.dumps({"content": "soak " * 200, "title": None, "mood": None, "note_date": None}).encode()

    def call(path, body, token):
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = f"Bearer {token}"
        try:
            urllib.request.urlopen(urllib.request.Request(service.url(path), body, headers)).read()
        except OSError:
            pass

    def repeat(path, body, token):
        while time.monotonic() < stop:
            call(path, body, token)

    threads = [threading.Thread(target=repeat, args=("/api/v1/notes", note, service.token)) for _ in range(8)]
    threads += [threading.Thread(target=repeat, args=("/api/v1/auth/login", login, None)) for _ in range(4)]
    reader = subprocess.Popen(["ab", "-q", "-k", "-c", "64", "-t", str(seconds), "-n", "100000000", "-H",
                               f"Authorization: Bearer {service.token}", service.url("/api/v1/today")],
                              stdout=subprocess.DEVNULL)
    for t in threads:
        t.start()
    start_rss, samples = rss_mb(service.proc.pid), []
    while time.monotonic() < stop:
        time.sleep(5)
        samples.append(rss_mb(service.proc.pid))
        print(f"  {len(samples) * 5:4d} s: RSS {samples[-1]:6.1f} MB  ({load()})", flush=True)
    for t in threads:
        t.join()
    reader.wait()
    time.sleep(10)
    print(f"RSS at start {start_rss:.1f} MB, peak {max(samples):.1f} MB, 10 s idle after {rss_mb(service.proc.pid):.1f} MB"
          f"  ({load()})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--requests", type=int, default=2000)
    parser.add_argument("--reps", type=int, default=20, help="sends of each framing error")
    parser.add_argument("--executable", help="the service to measure (default: the build's)")
    parser.add_argument("--soak", type=int, default=0, help="seconds of mixed soak (only that is measured)")
    args = parser.parse_args()
    service = Service(args.executable or os.path.join(args.build, "service/orvane-standin"))
    try:
        if args.soak:
            return soak(service, args.soak)
        framing_errors(service, args.reps)
        uploads(service)
        slow_clients(service, args.rounds, args.requests)
    finally:
        service.stop()


if __name__ == "__main__":
    main()
