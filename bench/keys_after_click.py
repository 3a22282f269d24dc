"""Keys typed right before a click, in the real shell with real X input: types a
word into the slug field of the ambient sounds' upload form, clicks the name
field at once and types a second word (xdotool, as a fast typist does), then
reads both fields back. Counts the rounds whose characters landed in the wrong
field and, for each round, where the press overtook the first word's keys: at
the web view's GTK widget (the order GTK delivered them, logged by
keys_after_click_gtk_log.c loaded into the shell) or only in the page's DOM.

Conditions take turns round by round: the page as it is, typed at xdotool's
12 ms per keystroke and at a fast typist's 100 ms (the click 100 ms after the
last key); the page's own work taking BUSY_MS per key (as a slow render does);
the web process pinned to a core that busy loops share. Run without, then with
HOGS busy loops of its own (a load of 80-100 on this machine), with the load
average of each.

Run as `bash bench/desktop_session_bench.sh bench/keys_after_click.py` (it builds,
starts Xvfb, D-Bus and a network of its own); BENCH_RUNS rounds per condition and
phase (10), BENCH_HOGS busy loops in the loaded phase (90)."""
import json
import os
import queue
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "native"))
from shell import Shell, find_window, x  # noqa: E402
from standin import account, sign_in, standin_run  # noqa: E402
from shell_startup import descendants  # noqa: E402

FIRST, SECOND = "chime", "bells"
BUSY_MS = 30
# (name, ms the page's own work takes per key, web process pinned to a busy core, ms between keystrokes)
CONDITIONS = (("as it is, 12 ms keys", 0, False, 12),
              ("as it is, 100 ms keys", 0, False, 100),
              ("page busy %d ms per key" % BUSY_MS, BUSY_MS, False, 12),
              ("web process on a busy core", 0, True, 12))
ROUNDS = int(os.environ.get("BENCH_RUNS", "10"))
HOGS = int(os.environ.get("BENCH_HOGS", "90"))
WAIT_S = 900


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def hogs(count, cpu=None):
    pin = ["taskset", "-c", str(cpu)] if cpu is not None else []
    return [subprocess.Popen(pin + ["sh", "-c", "while :; do :; done"]) for _ in range(count)]


def stop(processes):
    for proc in processes:
        proc.kill()
        proc.wait()


def web_processes(root):
    found = []
    for pid in descendants(root):
        try:
            with open("/proc/%d/comm" % pid) as f:
                if f.read().startswith("WebKitWebProces"):
                    found.append(pid)
        except OSError:
            pass
    return found


def gtk_log(folder):
    """keys_after_click_gtk_log.c built as a library to preload into the shell."""
    library = os.path.join(folder, "keys_after_click_gtk_log.so")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "gtk+-3.0"], check=True, capture_output=True,
                           text=True).stdout.split()
    subprocess.run(["gcc", "-shared", "-fPIC", "-O2", "-o", library, os.path.join(HERE, "keys_after_click_gtk_log.c")]
                   + flags, check=True)
    return library


def pin(pids, cpus):
    for pid in pids:
        subprocess.run(["taskset", "-a", "-p", "-c", cpus, str(pid)], check=True, capture_output=True)


def probe_script(folder, token):
    sources = ["window.ORVANE_KEYS_TOKEN = %r;\nwindow.ORVANE_KEYS_TOTAL = %d;\nwindow.ORVANE_KEYS_BUSY_MS = %r;\n"
               % (token, len(FIRST) + len(SECOND), [busy for _, busy, _, _ in CONDITIONS])]
    for path in (os.path.join(HERE, "..", "tests", "native", "probe_kit.js"),
                 os.path.join(HERE, "keys_after_click_probe.js")):
        with open(path, encoding="utf-8") as f:
            sources.append(f.read())
    path = os.path.join(folder, "keys_after_click_probe.js")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(sources))
    return path


def next_report(shell, step, gtk):
    """The page's next report of this step; the GTK log lines before it go to gtk."""
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        try:
            line = shell.lines.get(timeout=1)
        except queue.Empty:
            continue
        if line.startswith("ORVANE-GTK "):
            gtk.append(line.split()[1:])
        elif "ORVANE-TEST " in line:
            value = json.loads(line.split("ORVANE-TEST ", 1)[1])
            if value.get("step") == step:
                return value
    raise AssertionError("no %s report; stderr:\n%s" % (step, "\n".join(shell.stderr[-20:])))


def keys_before_press(events):
    """How many key presses came before the first button press (all of them if none came)."""
    count = 0
    for event in events:
        if event == "press":
            return count
        count += 1
    return count


def gtk_events(lines):
    """(name, wall-clock ms) of each key and button press as the web view's widget got it."""
    # A key the page leaves unhandled comes back to the widget once more: the same key and X time.
    seen, events = set(), []
    for line in lines:
        name, x_time, ms = (line[0], line[1], line[2]) if line[0] == "press" else (line[1], line[2], line[3])
        if (name, x_time) not in seen:
            seen.add((name, x_time))
            events.append((name, float(ms)))
    return events


def dom_events(order):
    """(name, wall-clock ms) of each keydown and mousedown as the page's DOM dispatched it."""
    return [(event.split("@")[0], float(event.split("@")[2])) for event in order]


def names(events):
    return [name for name, _ in events]


def delays(gtk, dom):
    """For each event, the ms from the widget getting it to the page dispatching it (matched by name, in turn)."""
    waiting, found = {}, []
    for name, ms in dom:
        waiting.setdefault(name, []).append(ms)
    for name, ms in gtk:
        if waiting.get(name):
            found.append((name, waiting[name].pop(0) - ms))
    return found


def window_origin(window):
    info = x("xwininfo", "-id", str(window))
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


def gesture(shell, window, condition):
    """Types, clicks the name field and types on as the condition says; answers the GTK log
    lines and the page's report of the round."""
    gtk = []
    ready = next_report(shell, "ready", gtk)
    left, top = window_origin(window)
    _, _, on_busy_core, delay = condition
    pinned = []
    if on_busy_core:
        pinned = hogs(3, cpu=0)
        pin(web_processes(shell.proc.pid), "0")
    try:
        gtk.clear()
        # One xdotool process for the whole gesture, so nothing but its own delays falls between the steps.
        steps = "mousemove {4} {5}\ntype --delay {0} {1}\nsleep {2}\nclick 1\ntype --delay {0} {3}\n".format(
            delay, FIRST, delay / 1000 if delay > 12 else 0, SECOND, left + ready["name"][0], top + ready["name"][1])
        subprocess.run(["xdotool", "-"], input=steps, check=True, capture_output=True, text=True)
        return gtk, next_report(shell, "round", gtk)
    finally:
        if pinned:
            pin(web_processes(shell.proc.pid), "0-%d" % (os.cpu_count() - 1))
            stop(pinned)


def one_round(shell, window, condition, tally, examples):
    gtk, result = gesture(shell, window, condition)
    at_gtk, at_dom = gtk_events(gtk), dom_events(result["order"])
    waits = delays(at_gtk, at_dom)
    label = condition[0]
    row = tally.setdefault(label, {"rounds": 0, "wrong": 0, "lost": 0, "gtk": 0, "dom": 0, "loads": [],
                                   "key_ms": [], "press_ms": []})
    row["key_ms"] += [ms for event, ms in waits if event != "press"]
    row["press_ms"] += [ms for event, ms in waits if event == "press"]
    row["rounds"] += 1
    row["loads"].append(float(load().split()[0]))
    wrong = (result["slug"], result["name"]) != (FIRST, SECOND)
    row["wrong"] += wrong
    row["lost"] += len(result["slug"]) + len(result["name"]) < len(FIRST) + len(SECOND)
    row["gtk"] += keys_before_press(names(at_gtk)) < len(FIRST)
    row["dom"] += keys_before_press(names(at_dom)) < len(FIRST)
    if wrong and label not in examples:
        examples[label] = ("    %s: slug %r, name %r\n      GTK order: %s\n      DOM order: %s\n"
                           "      ms from GTK to DOM: %s"
                           % (label, result["slug"], result["name"], " ".join(names(at_gtk)),
                              " ".join(names(at_dom)), " ".join("%s %+.0f" % wait for wait in waits)))


def spread(values):
    if not values:
        return "-"
    return "%.0f/%.0f" % (statistics.median(values), max(values))


def report(phase, tally, examples):
    print("%s (load average now %s)" % (phase, load()))
    for label, _, _, _ in CONDITIONS:
        row = tally[label]
        print("  %-28s %3d rounds: %3d with characters in the wrong field, %3d lost some;"
              " press before the first word's last key: %3d at GTK, %3d in the DOM;"
              " ms from GTK to DOM (median/max): keys %s, press %s; 1-min load %.0f-%.0f"
              % (label, row["rounds"], row["wrong"], row["lost"], row["gtk"], row["dom"],
                 spread(row["key_ms"]), spread(row["press_ms"]), min(row["loads"]), max(row["loads"])))
    for example in examples.values():
        print(example)
    sys.stdout.flush()


def phase(shell, window, name):
    tally, examples = {}, {}
    for _ in range(ROUNDS):
        for condition in CONDITIONS:
            one_round(shell, window, condition, tally, examples)
    report(name, tally, examples)


def main():
    # A bench stopped from outside still ends its busy loops (on the way out of main).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    shell_bin = sys.argv[1]  # the test-hooks shell; the minimal program and the front end that follow go unused
    print("load average before: %s" % load())
    with standin_run("orvane-keys-", os.environ["ORVANE_API_BASE"]) as run:
        token = sign_in(run.api_base, account("demo_admin"))
        shell = run.shell(shell_bin, script=probe_script(run.folder, token),
                          extra_env={"LD_PRELOAD": gtk_log(run.folder)})
        window = find_window("Kelvra Orvane")
        x("xdotool", "windowfocus", "--sync", str(window))
        phase(shell, window, "no busy loops of the bench")
        loaded = hogs(HOGS)
        try:
            # The load average follows the run queue with a one-minute lag.
            deadline = time.monotonic() + 150
            while float(load().split()[0]) < 0.8 * HOGS and time.monotonic() < deadline:
                time.sleep(5)
            phase(shell, window, "%d busy loops" % HOGS)
        finally:
            stop(loaded)
    print("load average after: %s" % load())


main()
