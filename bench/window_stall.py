"""Runs bench/window_stall_probe.js in each given shell build, taking turns,
and prints for each large message the longest `platform_os` call of a second
window while it was sent, beside quiet stretches, with the load average; and
the processor time the shell's main thread spent on each message beyond what
the pings took (at the quiet stretch's rate), which a loaded machine stretches
less than the wall-clock stall.

Run through bench/window_stall_bench.sh (it builds and starts Xvfb)."""
import statistics
import sys
import threading
import time

from shell_probe import figures, probe_shell, results_by_shell

GIVE_UP_S = 600  # an older shell may hold its main thread for seconds per message


class MainThreadClock:
    """Samples the processor time of a process's main thread (its schedstat)
    against the wall clock, so the time spent in a wall-clock stretch can be read."""

    def __init__(self, pid):
        self.path = "/proc/%d/task/%d/schedstat" % (pid, pid)
        self.samples = []
        self.done = threading.Event()
        threading.Thread(target=self._sample, daemon=True).start()

    def _sample(self):
        while not self.done.wait(0.005):
            try:
                with open(self.path) as f:
                    self.samples.append((time.time() * 1000, int(f.read().split()[0]) / 1e6))
            except OSError:
                return

    def spent(self, start_ms, end_ms):
        inside = [cpu for wall, cpu in self.samples if start_ms <= wall <= end_ms]
        return inside[-1] - inside[0] if len(inside) > 1 else 0.0


def run_once(shell):
    with probe_shell(shell, "window_stall_probe.js", GIVE_UP_S) as proc:
        clock = MainThreadClock(proc.pid)
        try:
            for result in figures(proc.stdout):
                for stretch in result["stretches"]:
                    stretch["cpu"] = clock.spent(stretch["from"], stretch["to"])
                return result
            sys.exit("the shell ended without figures")
        finally:
            clock.done.set()


def extra_cpu(quiet, busy):
    rate = quiet["cpu"] / max(quiet["to"] - quiet["from"], 1)
    return busy["cpu"] - rate * (busy["to"] - busy["from"])


def main():
    for shell, runs in results_by_shell(sys.argv[1:], run_once).items():
        print("%s (%d rounds): the second window's longest call while the main window sends;"
              " the main thread's processor time beyond the pings'" % (shell, len(runs)))
        for i, stretch in enumerate(runs[0]["stretches"]):
            values = [r["stretches"][i]["longest"] for r in runs]
            # Beyond what the pings alone took in the quiet stretch before, for as long.
            extra = [extra_cpu(r["stretches"][i - 1], r["stretches"][i]) for r in runs] if i % 2 else None
            print("  %-34s longest call median %7.1f ms, max %7.1f ms%s"
                  % (stretch["name"], statistics.median(values), max(values),
                     "   main thread's extra processor time median %6.1f ms" % statistics.median(extra)
                     if extra else ""))
        for name, answer in runs[0]["answers"].items():
            print("  answer to %-26s %s" % (name, answer))


if __name__ == "__main__":
    main()
