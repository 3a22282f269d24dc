"""Cold start to first paint and resident memory (the process and WebKit's
child processes) of the shell, side by side with a minimal WebKitGTK program
that shows the same built page from plain files. Prints the ratios.

Run through bench/shell_bench.sh (it builds and starts Xvfb)."""
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RUNS = int(os.environ.get("BENCH_RUNS", "7"))
HERE = os.path.dirname(os.path.abspath(__file__))
# The switches the shell sets for itself on a machine without hardware GL.
SOFTWARE_PATH_SWITCHES = {"WEBKIT_DISABLE_COMPOSITING_MODE": "1", "GDK_GL": "disable"}


def shell_configurations(shell):
    """The shell, then the further builds of BENCH_OTHER_SHELLS ("name=binary;...")
    and the same shell under the switches of BENCH_SHELL_VARIANTS
    ("name:VAR=value,VAR=value;..."), as (name, argv, environment) triples."""
    configs = [("shell", [shell], {})]
    for other in filter(None, os.environ.get("BENCH_OTHER_SHELLS", "").split(";")):
        name, _, binary = other.partition("=")
        configs.append((name, [binary], {}))
    for name, switches in variants("BENCH_SHELL_VARIANTS"):
        configs.append((name, [shell], switches))
    return configs


def variants(variable):
    """The configurations named in the environment variable ("name:VAR=value,VAR=value;..."),
    as (name, switches) pairs."""
    found = []
    for variant in filter(None, os.environ.get(variable, "").split(";")):
        name, _, assignments = variant.partition(":")
        found.append((name, dict(a.split("=", 1) for a in assignments.split(",") if a)))
    return found


def with_fresh_profile(argv, env, home):
    """argv and env for a run whose profile, data, cache and settings all live under home
    (Chromium's own profile folder too), so no run sees what another left."""
    env = dict(env, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
               XDG_CONFIG_HOME=home + "/config")
    if "chromium" in os.path.basename(argv[0]):
        argv = argv + ["--user-data-dir=" + home + "/chromium"]
    return argv, env


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def rss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/status" % pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def cpu_seconds(pids):
    """User and system time of the processes so far, in seconds."""
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / os.sysconf("SC_CLK_TCK")


def one_run(argv):
    home = tempfile.TemporaryDirectory(prefix="orvane-bench-")
    env = dict(os.environ, HOME=home.name, XDG_DATA_HOME=home.name + "/data", XDG_CACHE_HOME=home.name + "/cache",
               ORVANE_TEST_SCRIPT=os.path.join(HERE, "first_paint.js"),
               BENCH_SCRIPT=os.path.join(HERE, "first_paint.js"), NO_AT_BRIDGE="1")
    painted = threading.Event()
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def pump():
        for line in proc.stdout:
            if "ORVANE-BENCH painted" in line:
                painted.set()

    threading.Thread(target=pump, daemon=True).start()
    if not painted.wait(60):
        proc.kill()
        sys.exit("%s never painted" % argv[0])
    elapsed = time.monotonic() - start
    time.sleep(1.0)  # let the web process settle before reading memory
    memory = rss_kib(descendants(proc.pid))
    proc.kill()
    proc.wait()
    home.cleanup()
    return elapsed, memory


def main():
    shell, floor_bin, dist = sys.argv[1:4]
    results = {"shell": [], "floor": []}
    for _ in range(RUNS):
        results["shell"].append(one_run([shell]))
        results["floor"].append(one_run([floor_bin, dist]))
    med = {k: (statistics.median(t for t, _ in v), statistics.median(m for _, m in v)) for k, v in results.items()}
    print("runs: %d each, alternating" % RUNS)
    for name in ("shell", "floor"):
        print("%-6s first paint %7.1f ms   resident %8.1f MiB" % (name, med[name][0] * 1000, med[name][1] / 1024))
    print("ratio  first paint %.2fx   resident %.2fx   (goal: within 1.10x on both)"
          % (med["shell"][0] / med["floor"][0], med["shell"][1] / med["floor"][1]))


if __name__ == "__main__":
    main()
