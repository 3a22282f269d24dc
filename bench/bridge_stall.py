"""Runs bench/stall_probe.js in each given shell build, taking turns, and
prints the longest main-thread stall (as the longest IPC round trip) that a
sandboxed frame's typed array and the page's largest message caused, beside a
quiet stretch, with the load average.

Run through bench/bridge_stall_bench.sh (it builds and starts Xvfb)."""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "..", "tests", "native", "bridge_page.html")
STALL_WAIT = 120  # seconds a typed array may hold an older shell's main thread


def read_figures(lines, count):
    """The first `count` figure lines the shell logs, each as a dict."""
    found = []
    for line in lines:
        if "ORVANE-BENCH " in line:
            found.append(json.loads(line.split("ORVANE-BENCH ", 1)[1]))
            if len(found) == count:
                break
    return found


def run_once(shell):
    with tempfile.TemporaryDirectory(prefix="orvane-bench-", ignore_cleanup_errors=True) as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   ORVANE_TEST_SCRIPT=os.path.join(HERE, "stall_probe.js"), ORVANE_TEST_PAGE=PAGE, NO_AT_BRIDGE="1")
        proc = subprocess.Popen([shell], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        # A shell that takes the oversized window stalls for a long time: give up on it after a minute.
        timer = threading.Timer(60 + STALL_WAIT, proc.kill)
        timer.start()
        try:
            figures = read_figures(proc.stdout, 2)
            if not figures:
                sys.exit("the shell ended without figures")
            result = figures[0]
            result["oversize"] = figures[1]["oversize"] if len(figures) > 1 else None
            return result
        finally:
            timer.cancel()
            proc.kill()
            proc.wait()


def main():
    shells = sys.argv[1:]
    rounds = int(os.environ.get("BENCH_ROUNDS", "3"))
    results = {shell: [] for shell in shells}
    for _ in range(rounds):
        for shell in shells:
            results[shell].append(run_once(shell))
            print("  load average %s" % " ".join(open("/proc/loadavg").read().split()[:3]), flush=True)
    for shell in shells:
        runs = results[shell]
        print("%s (%d rounds, frame posts a %d KiB typed array; the page sends 63 MiB of text)"
              % (shell, rounds, runs[0]["typedKiB"]))
        for name in ("quiet", "frame", "page"):
            values = [r[name] for r in runs]
            print("  %-6s longest round trip: median %8.1f ms   max %8.1f ms" % (name, statistics.median(values),
                                                                             max(values)))
        print("  frame's post: %s" % ", ".join(sorted({r["frameOutcome"] for r in runs})))
        for name in ("setSize", "create"):
            answers = [r["oversize"][name] for r in runs if r["oversize"]]
            if not answers:
                print("  16384 x 16384 %-8s no answer within a minute" % name)
                continue
            print("  16384 x 16384 %-8s answered in median %.1f ms, max %.1f ms: %s"
                  % (name, statistics.median(a["ms"] for a in answers), max(a["ms"] for a in answers),
                     json.dumps(answers[0]["answer"], ensure_ascii=False)[:120]))


if __name__ == "__main__":
    main()
