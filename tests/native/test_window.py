"""The production binary opens one undecorated 800x600 window "Kelvra Orvane"
and exits 0 when that window is closed."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, close_window, find_window, geometry, x  # noqa: E402

shell = Shell(os.environ["ORVANE_BIN"])
try:
    window = find_window("Kelvra Orvane")
    assert geometry(window) == (800, 600), geometry(window)
    hints = x("xprop", "-id", str(window), "_MOTIF_WM_HINTS")
    # flags, functions, decorations, ...: decorations 0 means no native frame.
    fields = [f.strip() for f in hints.split("=", 1)[1].split(",")]
    assert int(fields[0], 0) & 2 and int(fields[2], 0) == 0, hints
    visual = x("xwininfo", "-id", str(window))
    assert "Depth: 32" in visual, "the window has no RGBA visual:\n" + visual
    close_window(window)
    code = shell.wait_exit()
    assert code == 0, "exit code %d; stderr: %s" % (code, shell.stderr)
    print("ok")
finally:
    shell.close()
