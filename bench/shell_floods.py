"""Runs bench/shell_floods_probe.js in each given shell build, taking turns:
prints how each flood's calls were answered (answered, refused, other errors)
and whether the shell lived through it, and after the window storm the
resident memory and web processes of the process tree, also 15 s after the
windows were closed. With the load average.

Run through bench/shell_floods_bench.sh (it builds and starts Xvfb)."""
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "..", "tests", "native", "bridge_page.html")
GIVE_UP_S = 900


def process_tree(root):
    children = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                children.setdefault(int(f.read().rsplit(")", 1)[1].split()[1]), []).append(int(pid))
        except OSError:
            pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found


def tree_figures(root):
    rss_kib, web = 0, 0
    for pid in process_tree(root):
        try:
            with open("/proc/%d/status" % pid) as f:
                status = f.read()
            with open("/proc/%d/comm" % pid) as f:
                web += f.read().startswith("WebKitWebProces")
        except OSError:
            continue
        rss_kib += sum(int(line.split()[1]) for line in status.splitlines() if line.startswith("VmRSS:"))
    return "resident %5.0f MiB, web processes %3d" % (rss_kib / 1024, web)


def run_once(shell):
    lines = []
    with tempfile.TemporaryDirectory(prefix="orvane-bench-", ignore_cleanup_errors=True) as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   ORVANE_TEST_SCRIPT=os.path.join(HERE, "shell_floods_probe.js"), ORVANE_TEST_PAGE=PAGE,
                   NO_AT_BRIDGE="1")
        proc = subprocess.Popen([shell], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        timer = threading.Timer(GIVE_UP_S, proc.kill)
        timer.start()
        try:
            for line in proc.stdout:
                if "ORVANE-BENCH " not in line:
                    continue
                step = json.loads(line.split("ORVANE-BENCH ", 1)[1])
                name = step.pop("step")
                if name == "windows-open":
                    lines.append("  %d windows open: %s" % (step["open"], tree_figures(proc.pid)))
                elif name == "windows-closed":
                    time.sleep(15)
                    lines.append("  15 s after closing them: %s" % tree_figures(proc.pid))
                    break
                else:
                    lines.append("  %-16s %6d calls: %6d answered, %6d refused, %6d other errors in %6d ms"
                                 % (name, step["count"], step["ok"], step["refused"], step["error"], step["ms"]))
        finally:
            timer.cancel()
            alive = proc.poll() is None
            proc.kill()
            code = proc.wait()
    lines.append("  shell %s" % ("alive at the end" if alive else "ENDED with %d" % code))
    return lines


def main():
    shells = sys.argv[1:]
    for round_number in range(int(os.environ.get("BENCH_ROUNDS", "3"))):
        for shell in shells:
            print("%s, round %d" % (shell, round_number + 1))
            print("\n".join(run_once(shell)))
            print("  load average %s" % " ".join(open("/proc/loadavg").read().split()[:3]), flush=True)


if __name__ == "__main__":
    main()
