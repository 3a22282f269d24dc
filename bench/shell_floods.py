"""Runs bench/shell_floods_probe.js in each given shell build, taking turns:
prints how each flood's calls were answered (answered, refused, other errors)
and whether the shell lived through it, and after the window storm the
resident memory and web processes of the process tree, also 15 s after the
windows were closed. With the load average.

Run through bench/shell_floods_bench.sh (it builds and starts Xvfb)."""
import sys
import time

from shell_probe import figures, probe_shell, take_turns
from shell_startup import descendants, rss_kib

GIVE_UP_S = 900


def tree_figures(root):
    pids = descendants(root)
    web = 0
    for pid in pids:
        try:
            with open("/proc/%d/comm" % pid) as f:
                web += f.read().startswith("WebKitWebProces")
        except OSError:
            pass
    return "resident %5.0f MiB, web processes %3d" % (rss_kib(pids) / 1024, web)


def run_once(shell):
    lines = []
    with probe_shell(shell, "shell_floods_probe.js", GIVE_UP_S) as proc:
        for step in figures(proc.stdout):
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
        code = proc.poll()
    lines.append("  shell %s" % ("alive at the end" if code is None else "ENDED with %d" % code))
    return lines


def main():
    for round_number, shell, lines in take_turns(sys.argv[1:], run_once):
        print("%s, round %d" % (shell, round_number + 1))
        print("\n".join(lines))


if __name__ == "__main__":
    main()
