"""Where the shell's start goes, from process start to the fitted sign-in card:
the WebKit child processes' start, navigation start, index.html answered,
DOMContentLoaded, React's first render, the card in the page, the first
contentful paint (the browser's own mark of its first frame with content: the
card, or a loading text drawn before it), the card drawn (two frames after it
was seen) and the window fitted to it. Milliseconds from process start, median
and spread of several runs; prints the load average.

Run through bench/startup_timeline.sh (it builds, makes a D-Bus session and
starts Xvfb). usage: startup_timeline.py <test-hooks shell> <minimal program> [runs]
Further configurations take turns with the shell within each round, as in the
tour bench: BENCH_SHELL_VARIANTS="name:VAR=value,VAR=value;name:..." (the shell
with environment switches) and BENCH_OTHER_SHELLS="name=<test-hooks binary>;...".
The "floor" configuration is the minimal WebKitGTK program (bench/minimal_webview)
showing a blank page that holds only a sign-in card's element, with the switches
the shell sets on this machine: what GTK, WebKit and the GL driver cost before
any page of ours runs.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from shell_startup import SOFTWARE_PATH_SWITCHES, shell_configurations

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "startup_timeline.js")
STEPS = ["network process", "web process", "navigation start", "index.html answered", "DOMContentLoaded",
         "React's first render", "sign-in card", "first contentful paint", "card drawn", "window fitted"]


def watch_children(shell_pid, started, found, stop):
    """Notes when the shell's WebKit network and web processes first appear."""
    names = {"WebKitNetworkPr": "network process", "WebKitWebProces": "web process"}
    while not stop.is_set():
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % entry) as f:
                    comm, rest = f.read().rsplit(")", 1)
            except OSError:
                continue
            step = names.get(comm.split("(", 1)[1])
            if step and step not in found and int(rest.split()[1]) == shell_pid:
                found[step] = (time.time() - started) * 1000
        time.sleep(0.002)


FLOOR_PAGE = '<!doctype html><body data-bench-floor><div id="root"><div class="login-card">.</div></div></body>'


def configurations(shell, minimal, floor_dist):
    configs = shell_configurations(shell)
    configs.append(("floor", [minimal, floor_dist], dict(SOFTWARE_PATH_SWITCHES, BENCH_SCRIPT=SCRIPT)))
    return configs


def one_run(argv, extra):
    found = {}
    with tempfile.TemporaryDirectory(prefix="orvane-timeline-", ignore_cleanup_errors=True) as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   XDG_CONFIG_HOME=home + "/config", NO_AT_BRIDGE="1", ORVANE_TEST_SCRIPT=SCRIPT, **extra)
        stop = threading.Event()
        started = time.time()
        proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                errors="replace")
        threading.Thread(target=watch_children, args=(proc.pid, started, found, stop), daemon=True).start()
        try:
            for line in proc.stdout:
                if '"timeline"' in line:
                    report = json.loads(line[line.find("{"):])
                    break
            else:
                sys.exit("%s ended before the sign-in card was drawn" % argv[0])
        finally:
            stop.set()
            proc.kill()
            proc.wait()
    at = lambda ms: report["origin"] + ms - started * 1000  # noqa: E731
    seen = report["seen"]
    steps = dict(found, **{
        "navigation start": at(0), "index.html answered": at(report["page"]["responseEnd"]),
        "DOMContentLoaded": at(report["page"]["domContentLoaded"]), "React's first render": at(seen["root"]),
        "sign-in card": at(seen["card"]), "card drawn": at(seen["painted"])})
    if "firstContentfulPaint" in report["page"]:
        steps["first contentful paint"] = at(report["page"]["firstContentfulPaint"])
    if "fitted" in seen:
        steps["window fitted"] = at(seen["fitted"])
    return steps


def main():
    shell, minimal = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    floor_dist = tempfile.TemporaryDirectory(prefix="orvane-floor-")
    with open(os.path.join(floor_dist.name, "index.html"), "w") as f:
        f.write(FLOOR_PAGE)
    configs = configurations(shell, minimal, floor_dist.name)
    loads = [os.getloadavg()[0]]
    results = {name: [] for name, _, _ in configs}
    for _ in range(runs):
        for name, argv, extra in configs:
            results[name].append(one_run(argv, extra))
            loads.append(os.getloadavg()[0])
    print("%d runs of each, interleaved; load average (1 min) %.1f-%.1f, median %.1f; %d cores"
          % (runs, min(loads), max(loads), statistics.median(loads), os.cpu_count()))
    for name, runs_of_config in results.items():
        print("\n" + name)
        print("%-22s %8s %8s %8s" % ("step", "median", "min", "max"))
        for step in STEPS:
            values = [r[step] for r in runs_of_config if step in r]
            if values:
                print("%-22s %8.0f %8.0f %8.0f" % (step, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
