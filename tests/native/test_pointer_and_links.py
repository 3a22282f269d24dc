"""A frameless window resizes from its edge and moves with start_dragging
after a press on the page; a clicked link that leaves the origin goes to the
browser, and the page's own attempts go nowhere and never take the window away."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, find_window, geometry, install_fake_browser, lines_of, wait_until, x  # noqa: E402

HERE = os.path.dirname(__file__)


def position(window):
    info = x("xwininfo", "-id", str(window))
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


def drag(start, end):
    x("xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1")
    for step in range(1, 11):
        px = start[0] + (end[0] - start[0]) * step // 10
        py = start[1] + (end[1] - start[1]) * step // 10
        x("xdotool", "mousemove", str(px), str(py))
    x("xdotool", "mouseup", "1")


home = tempfile.TemporaryDirectory(prefix="orvane-native-", ignore_cleanup_errors=True)
opened = install_fake_browser(home.name)
shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=os.path.join(HERE, "pointer_probe.js"), home=home,
              extra_env={"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html")})
if True:
    try:
        here = shell.report(where=lambda r: r.get("step") == "still-here")
        assert here == {"step": "still-here", "origin": "orvane://localhost", "opened": True}, here
        window = find_window("Kelvra Orvane")
        left, top = position(window)
        x("xdotool", "mousemove", str(left + 200), str(top + 150), "click", "1")
        # The clicked link only: the page's own window.open and navigation stay in.
        wait_until(lambda: lines_of(opened), "the clicked link in the browser")
        assert lines_of(opened) == ["https://example.invalid/new"], lines_of(opened)

        drag((left + 798, top + 300), (left + 898, top + 300))
        wait_until(lambda: abs(geometry(window)[0] - 900) <= 4, "edge resize")
        assert abs(geometry(window)[1] - 600) <= 4, geometry(window)

        x("xdotool", "mousemove", str(left + 400), str(top + 20), "mousedown", "1")
        shell.report(where=lambda r: r.get("step") == "drag-started")
        for step in range(1, 11):
            x("xdotool", "mousemove", str(left + 400 + 10 * step), str(top + 20 + 10 * step))
        x("xdotool", "mouseup", "1")
        wait_until(lambda: position(window) == (left + 100, top + 100), "window drag (at %s)" % (position(window),))
        print("ok")
    finally:
        shell.close()
        home.cleanup()
