"""A killed web process does not leave a dead window: the page loads again and
answers; when the web process dies again soon after, a message offers 重新加载
(which brings the page back) and 退出 (which ends the shell with exit code 0)."""
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, find_window, wait_until, x  # noqa: E402

PROBE = os.path.join(os.path.dirname(__file__), "login_probe.js")


def web_process(shell_pid):
    """The pid of the one web process started by the shell (the name is cut to 15 characters)."""
    def single():
        parents = {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        stat = f.read()
                except OSError:
                    continue
                name = stat[stat.index("(") + 1:stat.rindex(")")]
                state, parent = stat[stat.rindex(")") + 2:].split()[:2]
                parents[int(entry)] = (int(parent), name if state != "Z" else None)  # a killed one may linger

        def descends(pid):
            while pid in parents and pid != shell_pid:
                pid = parents[pid][0]
            return pid == shell_pid

        found = [pid for pid, (_, name) in parents.items() if name == "WebKitWebProces" and descends(pid)]
        return found[0] if len(found) == 1 else None
    return wait_until(single, "single web process of the shell")


def crash_message(main_window):
    """The window of the crash message (a second window with the shell's title)."""
    def other():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kelvra Orvane$"],
                               capture_output=True, text=True).stdout.split()  # exit code 1: none yet
        others = [int(w) for w in found if int(w) != main_window]
        return others[0] if others else None
    return wait_until(other, "crash message")


def press(window, *keys):
    x("xdotool", "windowfocus", "--sync", str(window))
    for key in keys:
        x("xdotool", "key", "--window", str(window), key)


def page_back(shell):
    again = shell.report(where=lambda r: r.get("page") == "login")
    assert again["page"] == "login" and again["os"] == "windows", again


shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=PROBE)
try:
    first = shell.report()
    assert first["page"] == "login" and first["os"] == "windows", first
    main_window = find_window("Kelvra Orvane")

    os.kill(web_process(shell.proc.pid), signal.SIGKILL)
    page_back(shell)

    os.kill(web_process(shell.proc.pid), signal.SIGKILL)
    press(crash_message(main_window), "Return")  # the default button: 重新加载
    page_back(shell)

    os.kill(web_process(shell.proc.pid), signal.SIGKILL)
    press(crash_message(main_window), "shift+Tab", "Return")  # 退出, left of 重新加载
    code = shell.wait_exit()
    assert code == 0, "exit code %d; stderr: %s" % (code, shell.stderr[-20:])
    print("ok")
finally:
    shell.close()
