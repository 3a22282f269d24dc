"""A page floods the real shell's bridge and asks for windows without end:
every call gets its answer or a refusal at once (no more than 256 wait at a
time), the shell stays up, a third window is refused, and a closed window's
web process ends."""
import json
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, close_window, find_window, wait_until  # noqa: E402

HERE = os.path.dirname(__file__)
TOO_MANY = {"error": "IPC call refused: the page already waits for 256 answers"}


def web_processes(shell):
    """The web processes of the shell (its children and theirs, by name)."""
    children = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/comm" % pid) as f:
                name = f.read().strip()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append((int(pid), name))
    found, todo = 0, [shell.proc.pid]
    while todo:
        for pid, name in children.get(todo.pop(), []):
            found += name.startswith("WebKitWebProces")
            todo.append(pid)
    return found


shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=os.path.join(HERE, "flood_probe.js"),
              extra_env={"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html")})
try:
    held = shell.report(where=lambda r: r.get("step") == "held")
    assert held["early"] == {json.dumps(TOO_MANY, separators=(",", ":")): 44}, held
    shell.proc.send_signal(signal.SIGUSR2)
    released = shell.report(where=lambda r: r.get("step") == "released")
    assert released["all"] == {'{"ok":"released"}': 256, json.dumps(TOO_MANY, separators=(",", ":")): 44}, released

    flood = shell.report(where=lambda r: r.get("step") == "flood")
    assert flood["listens"] == {'"ok"': 100000}, flood
    downloads = flood["downloads"]
    assert set(downloads) <= {'"failed"', json.dumps(TOO_MANY["error"])}, downloads
    assert sum(downloads.values()) == 2000 and downloads['"failed"'] > 0, downloads
    assert flood["after"] == {"ok": "windows"}, flood

    windows = shell.report(where=lambda r: r.get("step") == "windows")
    assert windows["card"] == {"ok": None}, windows
    assert windows["extra"] == {"error": "cannot open window extra: the application keeps at most 2 windows open"}, \
        windows
    assert windows["open"] == {"ok": ["focus-card", "main"]}, windows
    wait_until(lambda: web_processes(shell) == 2, "a web process for each window")
    close_window(find_window("focus-card"))
    wait_until(lambda: web_processes(shell) == 1, "the closed window's web process to end")
    assert shell.proc.poll() is None, "the shell ended: %s" % shell.stderr[-20:]
    print("ok")
finally:
    shell.close()
