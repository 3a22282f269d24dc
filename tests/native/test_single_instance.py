"""One instance per data folder. On a session bus, starting the shell again on
the same data folder (however its path is spelt) brings the running instance's
hidden main window back and ends with exit code 0, while a shell on another
data folder runs beside it. A main window the user closed while another window
kept the application running is made again, with the stored sign-in, and the
other window goes on. Without a session bus, a lock in the data folder turns the
second start away with a clear message and the first runs on; a lock that
cannot be taken at all (a symbolic link in its place) lets no instance start,
and says why."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, close_window, find_window, probe_script, wait_until  # noqa: E402

HERE = os.path.dirname(__file__)
BIN = os.environ["ORVANE_TESTHOOKS_BIN"]
TITLE = "Kelvra Orvane"
folder = tempfile.TemporaryDirectory(prefix="orvane-instance-")
script = probe_script(folder.name, "instance_probe.js", {})


def visible_windows():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
                           capture_output=True, text=True)
    return found.stdout.split()


def shell(bus, home=None, probe=None, data_home=None):
    env = {"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html"), "DBUS_SESSION_BUS_ADDRESS": bus}
    if data_home:
        env["XDG_DATA_HOME"] = data_home
    return Shell(BIN, script=probe or script, home=home, extra_env=env)


def session_bus():
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, text=True)
    return daemon, daemon.stdout.readline().strip()


def on_a_session_bus():
    daemon, bus = session_bus()
    shells = []
    try:
        first = shell(bus)
        shells.append(first)
        first.report(where=lambda r: r.get("step") == "hidden")
        assert visible_windows() == [], visible_windows()
        # The same folder, spelt another way.
        again = shell(bus, home=first.home, data_home=os.path.join(first.home.name, "data") + "//./")
        shells.append(again)
        assert again.wait_exit() == 0, again.stderr
        find_window(TITLE)  # the first instance's main window, shown again
        assert len(visible_windows()) == 1, visible_windows()
        assert first.proc.poll() is None, "the first instance ended"
        beside = shell(bus)
        shells.append(beside)
        beside.report(where=lambda r: r.get("step") == "hidden")
        assert first.proc.poll() is None and beside.proc.poll() is None
    finally:
        for one in shells:
            one.close()
        daemon.kill()
        daemon.wait()


def closed_main_window_comes_back():
    daemon, bus = session_bus()
    relaunch = probe_script(folder.name, "relaunch_probe.js", {})
    shells = []
    try:
        first = shell(bus, probe=relaunch)
        shells.append(first)
        assert first.report(where=lambda r: r.get("step") == "main") == {"step": "main", "stored": None}
        first.report(where=lambda r: r.get("step") == "tick")
        close_window(find_window(TITLE))
        wait_until(lambda: visible_windows() == [], "the main window closed")
        counted = first.report(where=lambda r: r.get("step") == "tick")["n"]
        again = shell(bus, home=first.home, probe=relaunch)
        shells.append(again)
        assert again.wait_exit() == 0, again.stderr
        assert first.report(where=lambda r: r.get("step") == "main") == {"step": "main", "stored": "user-1"}
        find_window(TITLE)
        assert len(visible_windows()) == 1, visible_windows()
        # The other window counted on through it all.
        first.report(where=lambda r: r.get("step") == "tick" and r["n"] > counted + 1)
        assert first.proc.poll() is None, "the first instance ended"
    finally:
        for one in shells:
            one.close()
        daemon.kill()
        daemon.wait()


def unlockable_folder_starts_nothing():
    nowhere = "unix:path=" + os.path.join(folder.name, "no-bus")
    home = tempfile.TemporaryDirectory(prefix="orvane-native-", ignore_cleanup_errors=True)
    data = os.path.join(home.name, "data", "com.novaquill.orvane")
    os.makedirs(data)
    os.symlink(os.path.join(home.name, "elsewhere"), os.path.join(data, "instance.lock"))
    one = shell(nowhere, home=home)
    try:
        # It ends, or (the fault) shows a window and runs without the lock.
        wait_until(lambda: one.proc.poll() is not None or subprocess.run(
            ["xdotool", "search", "--pid", str(one.proc.pid)], capture_output=True).returncode == 0,
            "the shell's end or its window")
        assert one.proc.poll() == 1, "it ran without the lock (exit %s)" % one.proc.poll()
        message = "cannot open %s/instance.lock: Too many levels of symbolic links" % data
        wait_until(lambda: any(message in line for line in one.stderr), "the message %r (stderr: %s)" % (
            message, one.stderr))
    finally:
        one.close()
        home.cleanup()


def without_a_session_bus():
    nowhere = "unix:path=" + os.path.join(folder.name, "no-bus")
    first = shell(nowhere)
    try:
        first.report(where=lambda r: r.get("step") == "hidden")
        again = shell(nowhere, home=first.home)
        try:
            assert again.wait_exit() == 1, again.stderr
            message = "another instance of the application is running on the data folder " + first.data_dir
            wait_until(lambda: any(message in line for line in again.stderr), "the message %r" % message)
        finally:
            again.close()
        assert first.proc.poll() is None, "the first instance ended"
    finally:
        first.close()


try:
    on_a_session_bus()
    closed_main_window_comes_back()
    without_a_session_bus()
    unlockable_folder_starts_nothing()
    print("ok")
finally:
    folder.cleanup()
