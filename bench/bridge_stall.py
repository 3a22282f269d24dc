"""Runs bench/stall_probe.js in each given shell build, taking turns, and
prints the longest main-thread stall (as the longest IPC round trip) that a
sandboxed frame's typed array and the page's largest message caused, beside a
quiet stretch, with the load average.

Run through bench/bridge_stall_bench.sh (it builds and starts Xvfb)."""
import itertools
import json
import statistics
import sys

from shell_probe import figures, probe_shell, results_by_shell

STALL_WAIT = 120  # seconds a typed array may hold an older shell's main thread


def run_once(shell):
    # A shell that takes the oversized window stalls for a long time: give up on it after a minute.
    with probe_shell(shell, "stall_probe.js", 60 + STALL_WAIT) as proc:
        found = list(itertools.islice(figures(proc.stdout), 2))
    if not found:
        sys.exit("the shell ended without figures")
    result = found[0]
    result["oversize"] = found[1]["oversize"] if len(found) > 1 else None
    return result


def main():
    for shell, runs in results_by_shell(sys.argv[1:], run_once).items():
        print("%s (%d rounds, frame posts a %d KiB typed array; the page sends 63 MiB of text)"
              % (shell, len(runs), runs[0]["typedKiB"]))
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
