"""One instance per data folder. On a session bus, starting the shell again on
the same data folder brings the running instance's hidden main window back and
ends with exit code 0, while a shell on another data folder runs beside it.
Without a session bus, a lock in the data folder turns the second start away
with a clear message and the first runs on."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, find_window, probe_script, wait_until  # noqa: E402

HERE = os.path.dirname(__file__)
BIN = os.environ["ORVANE_TESTHOOKS_BIN"]
TITLE = "Kelvra Orvane"
folder = tempfile.TemporaryDirectory(prefix="orvane-instance-")
script = probe_script(folder.name, "instance_probe.js", {})


def visible_windows():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
                           capture_output=True, text=True)
    return found.stdout.split()


def shell(bus, home=None):
    return Shell(BIN, script=script, home=home, extra_env={
        "ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html"), "DBUS_SESSION_BUS_ADDRESS": bus})


def on_a_session_bus():
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, text=True)
    shells = []
    try:
        bus = daemon.stdout.readline().strip()
        first = shell(bus)
        shells.append(first)
        first.report(where=lambda r: r.get("step") == "hidden")
        assert visible_windows() == [], visible_windows()
        again = shell(bus, home=first.home)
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
    without_a_session_bus()
    print("ok")
finally:
    folder.cleanup()
