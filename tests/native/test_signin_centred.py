"""The sign-in window, fitted to its card, stands centred on the screen."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, find_window, wait_until, x  # noqa: E402

PROBE = os.path.join(os.path.dirname(__file__), "login_probe.js")
SCREEN = (1280, 1024)  # xvfb-run's screen in tests/native/CMakeLists.txt, no window manager


def placement(window):
    values = dict(line.strip().split(":", 1) for line in x("xwininfo", "-id", str(window)).splitlines() if ":" in line)
    return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=PROBE)
try:
    login = shell.report()
    assert login["page"] == "login", login
    window = find_window("Kelvra Orvane")
    width, height = (side + 12 for side in login["card"])
    centred = ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2, width, height)
    wait_until(lambda: placement(window) == centred, "window centred at %s" % (centred,))
    print("ok")
finally:
    shell.close()
