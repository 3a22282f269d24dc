"""What the benches that run a probe script in test-hooks shells share: a shell
started on the native tests' bridge page with its own data folders, the figures
its probe logs, and the rounds in which the shells take turns."""
import contextlib
import json
import os
import subprocess
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "..", "tests", "native", "bridge_page.html")
FIGURES = "ORVANE-BENCH "


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


@contextlib.contextmanager
def probe_shell(shell, probe, give_up_s):
    """The shell running bench/<probe> on the bridge page, its output on stdout;
    killed when the block ends, or after give_up_s seconds if it has not."""
    with tempfile.TemporaryDirectory(prefix="orvane-bench-", ignore_cleanup_errors=True) as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   ORVANE_TEST_SCRIPT=os.path.join(HERE, probe), ORVANE_TEST_PAGE=PAGE, NO_AT_BRIDGE="1")
        proc = subprocess.Popen([shell], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        timer = threading.Timer(give_up_s, proc.kill)
        timer.start()
        try:
            yield proc
        finally:
            timer.cancel()
            proc.kill()
            proc.wait()


def figures(lines):
    """Each figure object the probe logs, as the lines come."""
    for line in lines:
        if FIGURES in line:
            yield json.loads(line.split(FIGURES, 1)[1])


def take_turns(shells, run_once):
    """(round, shell, result) of run_once(shell) for BENCH_ROUNDS rounds (3 unless set), every
    shell once a round so that the machine's load falls on all alike; the load average after each."""
    for round_number in range(int(os.environ.get("BENCH_ROUNDS", "3"))):
        for shell in shells:
            yield round_number, shell, run_once(shell)
            print("  load average %s" % load_average(), flush=True)


def results_by_shell(shells, run_once):
    """Each shell's results of take_turns, in round order."""
    results = {shell: [] for shell in shells}
    for _, shell, result in take_turns(shells, run_once):
        results[shell].append(result)
    return results
