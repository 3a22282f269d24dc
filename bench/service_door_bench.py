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
5. With --slow-links OLD-EXECUTABLE: real users on slow links and hostile clients, the old
   and the new build taking turns within each part (only that is measured; needs root in
   a network namespace of its own, `unshare --net`, as it shapes the loopback with tc):
   a 10 MiB release downloaded over a 20 KiB/s and a 100 KiB/s link and by a reader taking
   5 KiB/s with 3 s pauses (each for at most --cap seconds); a 3 MiB sound uploaded at
   50 KiB/s and a 25 MB one at full speed; an upload beside 4,200 half-sent heads sent at
   once and beside 400 new connections a second; writes and sign-ins while 3,300 stalled
   bodies without a token fill the door; resident memory after 40 bodies of 100,000 small
   objects.

Usage: bench/service_door_bench.py [--build DIR | --executable FILE] [--rounds N] [--requests N] [--reps N]
       unshare --net bash -c 'ip link set lo up && bench/service_door_bench.py --slow-links OLD-EXECUTABLE'
"""
import argparse
import json
import os
import re
import resource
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
        self.executable = executable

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


# ---- slow links and hostile clients: an old and a new build taking turns ----

MIB = 1024 * 1024


def sign_in(service, who):
    with open(os.path.join(ROOT, "service/settings.example.json")) as f:
        account = json.load(f)[who]
    body = json.dumps({"login": account["user_code"], "password": account["password"]}).encode()
    req = urllib.request.Request(service.url("/api/v1/auth/login"), body, {"Content-Type": "application/json"})
    return json.load(urllib.request.urlopen(req))["access_token"]


def link(rate_kib):
    """Shapes the loopback to rate_kib KiB/s (None: unshaped), with a real network's packet size."""
    subprocess.run(["ip", "link", "set", "lo", "mtu", "1500"], check=True)
    subprocess.run(["tc", "qdisc", "del", "dev", "lo", "root"], stderr=subprocess.DEVNULL)
    if rate_kib:
        subprocess.run(["tc", "qdisc", "add", "dev", "lo", "root", "tbf", "rate", f"{rate_kib * 8192}bit",
                        "burst", "3000", "limit", str(256 * 1024)], check=True)


def status_of(data):
    return int(data[9:12]) if data.startswith(b"HTTP/1.1 ") and len(data) >= 12 else 0


def download(service, pace, cap):
    """GETs the release with the reader's pace (None: as fast as it comes); how it ended."""
    s = socket.create_connection(("127.0.0.1", service.port))
    s.sendall(b"GET /releases/release.bin HTTP/1.1\r\nHost: x\r\n\r\n")
    start, got, length, head = time.monotonic(), b"", None, None
    s.settimeout(0.5)
    while time.monotonic() - start < cap:
        want, rest = pace(time.monotonic() - start) if pace else (65536, 0)
        if not want:  # a pause
            time.sleep(rest)
            continue
        try:
            data = s.recv(want)
        except socket.timeout:
            continue
        except ConnectionResetError:
            return f"reset at {time.monotonic() - start:5.1f} s with {(len(got) - (head or 0)) / MIB:5.2f} MiB"
        if not data:
            return f"closed at {time.monotonic() - start:5.1f} s with {(len(got) - (head or 0)) / MIB:5.2f} MiB"
        got += data
        if head is None and b"\r\n\r\n" in got:
            head = got.index(b"\r\n\r\n") + 4
            length = int(re.search(rb"Content-Length: (\d+)", got[:head]).group(1))
        if head is not None and len(got) - head >= length:
            return f"whole {length / MIB:.0f} MiB at {time.monotonic() - start:5.1f} s"
        time.sleep(rest)
    s.close()
    return f"still taking at {cap} s: {(len(got) - (head or 0)) / MIB:5.2f} MiB"


def phone_radio(t):
    """5 KiB/s in 1 KiB reads, with a 3 s pause after every 5 s."""
    return (0, 0.1) if t % 8 >= 5 else (1024, 0.2)


def sound_form(size, slug):
    boundary = "bench-boundary"
    head = "".join(f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"\r\n\r\n{value}\r\n"
                   for name, value in (("slug", slug), ("label", "雨"), ("sort_order", "1")))
    head += (f"--{boundary}\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.mp3\"\r\n"
             "Content-Type: audio/mpeg\r\n\r\n")
    return boundary, head.encode() + b"\0" * size + f"\r\n--{boundary}--\r\n".encode()


def upload(service, token, size, rate_kib, cap, slug):
    """Sends a sound at rate_kib KiB/s (None: at full speed); its answer and when it came."""
    boundary, body = sound_form(size, slug)
    s = socket.create_connection(("127.0.0.1", service.port))
    s.sendall((f"POST /api/v1/admin/ambient-sounds HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer {token}\r\n"
               f"Content-Type: multipart/form-data; boundary={boundary}\r\nContent-Length: {len(body)}\r\n\r\n")
              .encode())
    start, sent, piece = time.monotonic(), 0, (rate_kib or 1024) * 1024 // 10
    sel = selectors.DefaultSelector()
    sel.register(s, selectors.EVENT_READ)
    while sent < len(body) and time.monotonic() - start < cap:
        if sel.select(0):
            break
        try:
            sent += s.send(body[sent:sent + piece])
        except OSError as e:
            return f"{e.strerror} at {time.monotonic() - start:5.1f} s after {sent / MIB:5.2f} MiB"
        if rate_kib:
            time.sleep(0.1)
    if not sel.select(max(0.0, cap - (time.monotonic() - start))):
        return f"still sending at {cap} s: {sent / MIB:5.2f} MiB sent"
    try:
        answer = s.recv(4096)
    except OSError as e:
        return f"{e.strerror} at {time.monotonic() - start:5.1f} s after {sent / MIB:5.2f} MiB"
    s.close()
    return f"{status_of(answer) or 'closed'} at {time.monotonic() - start:5.1f} s after {sent / MIB:5.2f} MiB sent"


def half_heads(service, count, per_second):
    """Opens `count` connections sending a head never finished, `per_second` a second (0: at once)."""
    held = []
    for i in range(count):
        try:
            c = socket.create_connection(("127.0.0.1", service.port))
            c.send(b"GET /api/v1/today HTTP/1.1\r\nHost: x\r\nX-Slow: ")
            held.append(c)
        except OSError:
            pass
        if per_second:
            time.sleep(1 / per_second)
    return held


def beside(service, token, attack, size, rate_kib, cap, slug):
    """An upload with an attack started once it is under way."""
    answer = []
    t = threading.Thread(target=lambda: answer.append(upload(service, token, size, rate_kib, cap, slug)))
    t.start()
    time.sleep(0.5)
    held = attack()
    t.join()
    for c in held:
        c.close()
    return answer[0]


def writes_during_fill(service, token):
    """3,300 stalled bodies without a token (1,000,000 declared, 40 KiB sent) and 700 smaller ones
    for what room is left, then 10 each of a note, a plan and a sign-in: their answers."""
    stalled = []
    for sent in [40960] * 3300 + [1024] * 100 + [16] * 600:
        try:
            c = socket.create_connection(("127.0.0.1", service.port), timeout=5)
            c.sendall(b"POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n" + b"x" * sent)
            stalled.append(c)
        except OSError:
            pass
    time.sleep(1)
    with open(os.path.join(ROOT, "service/settings.example.json")) as f:
        demo = json.load(f)["demo_user"]
    calls = [("/api/v1/notes", {"content": "门" * 60}, token), ("/api/v1/plans", {"title": "门" * 30}, token),
             ("/api/v1/auth/login", {"login": demo["user_code"], "password": demo["password"]}, None)]
    answers = {}
    for path, body, who in calls:
        for _ in range(10):
            headers = {"Content-Type": "application/json", **({"Authorization": f"Bearer {who}"} if who else {})}
            try:
                status = urllib.request.urlopen(urllib.request.Request(
                    service.url(path), json.dumps(body).encode(), headers), timeout=30).status
            except urllib.error.HTTPError as e:
                status = e.code
            except OSError:
                status = 0
            answers.setdefault(path.split("/")[-1], []).append(status)
    for c in stalled:
        c.close()
    return "  ".join(f"{name}: {' '.join(map(str, sorted(set(v))))} x{len(v)}" for name, v in answers.items())


def large_json(service, token):
    """Resident memory before, after 40 one-MiB bodies of 100,000 small objects (8 at once), and 10 s later."""
    before = rss_mb(service.proc.pid)
    body = ('{"content":"门","junk":[' + ",".join(["{}"] * 100000) + ']}').encode()[:1000000]
    body = body[:body.rindex(b",")] + b"]}"
    def send(n):
        for _ in range(n):
            try:
                urllib.request.urlopen(urllib.request.Request(service.url("/api/v1/notes"), body, {
                    "Content-Type": "application/json", "Authorization": f"Bearer {token}"}), timeout=120).read()
            except OSError:
                pass
    threads = [threading.Thread(target=send, args=(5,)) for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    after = rss_mb(service.proc.pid)
    time.sleep(10)
    return f"RSS {before:6.1f} MB before, {after:6.1f} MB after, {rss_mb(service.proc.pid):6.1f} MB 10 s later"


def slow_links(new_executable, old_executable, cap, only):
    resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
    releases = tempfile.TemporaryDirectory()
    with open(os.path.join(releases.name, "release.bin"), "wb") as f:
        f.write(os.urandom(10 * MIB))
    builds = [("old", old_executable), ("new", new_executable)]

    def turns(title, measure):
        if only and only not in title:
            return
        print(f"== {title}", flush=True)
        for name, executable in builds:
            service = Service(executable, ("--releases", releases.name))
            service.admin = sign_in(service, "demo_admin")
            try:
                print(f"  {name}: {measure(service)}  ({load()})", flush=True)
            finally:
                service.stop()
                link(None)

    def shaped(rate):
        def run(service):
            link(rate)
            return download(service, None, cap)
        return run

    turns("a 10 MiB release over a 20 KiB/s link", shaped(20))
    turns("a 10 MiB release over a 100 KiB/s link", shaped(100))
    turns("a 10 MiB release read at 5 KiB/s with 3 s pauses", lambda s: download(s, phone_radio, cap))
    turns("a 3 MiB sound uploaded at 50 KiB/s", lambda s: upload(s, s.admin, 3 * MIB, 50, 120, "slow"))
    turns("a 25 MB sound (over the limit) sent at full speed", lambda s: upload(s, s.admin, 25 * 10**6, None, 60, "big"))
    turns("a 6 MiB upload at 1 MiB/s beside 4,200 half-sent heads sent at once",
          lambda s: beside(s, s.admin, lambda: half_heads(s, 4200, 0), 6 * MIB, 1024, 60, "crowd"))
    turns("a 3 MiB upload at 100 KiB/s beside 400 new connections a second for 30 s",
          lambda s: beside(s, s.admin, lambda: half_heads(s, 12000, 400), 3 * MIB, 100, 90, "stream"))
    turns("writes and sign-ins while 3,300 stalled bodies without a token fill the door",
          lambda s: writes_during_fill(s, s.token))
    turns("40 JSON bodies of 1 MiB, 100,000 small objects each", lambda s: large_json(s, s.token))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--requests", type=int, default=2000)
    parser.add_argument("--reps", type=int, default=20, help="sends of each framing error")
    parser.add_argument("--executable", help="the service to measure (default: the build's)")
    parser.add_argument("--soak", type=int, default=0, help="seconds of mixed soak (only that is measured)")
    parser.add_argument("--slow-links", metavar="OLD_EXECUTABLE",
                        help="slow links and hostile clients, this build and OLD_EXECUTABLE taking turns")
    parser.add_argument("--cap", type=int, default=60, help="seconds each slow download may take")
    parser.add_argument("--only", help="with --slow-links: only the parts whose title has this text")
    args = parser.parse_args()
    executable = args.executable or os.path.join(args.build, "service/orvane-standin")
    if args.slow_links:
        return slow_links(executable, args.slow_links, args.cap, args.only)
    service = Service(executable)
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
