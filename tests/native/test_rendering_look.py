"""What the user sees under the rendering path the shell chose for this machine
(here: no GPU, so no accelerated compositing): the sign-in card floats with
transparent rounded corners in its fitted transparent window, and the analytics
chart, the goal map's cards and the focus card window are drawn on the screen.
The pixels are read from the X server, alpha included."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import WindowImage, find_window, probe_script  # noqa: E402
from standin import account, standin_run  # noqa: E402

TRANSPARENT, OPAQUE = 0, 255
SHADOW = 32  # the card's soft shadow may tint its rounded-off corners a little


def stop(shell, name):
    """The probe's report at this stop, where it holds still until released."""
    found = shell.report(where=lambda r: r.get("stop") in (name, "error"))
    assert found["stop"] == name, found
    return found


def assert_drawn(image, box, what):
    left, top, width, height = box
    assert width > 0 and height > 0, "%s has no size: %s" % (what, box)
    colours = image.colours(left, top, width, height)
    assert colours >= 8, "%s shows (nearly) one colour (%d at %s): not drawn" % (what, colours, box)


with standin_run("orvane-look-", os.environ["ORVANE_API_BASE"]) as run:
    handshake = run.handshake()
    script = probe_script(run.folder, "look_probe.js",
                          {"ORVANE_LOOK_ACCOUNT": account(), "ORVANE_DRIVER": handshake.url})
    shell = run.shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script)
    main = find_window("Kelvra Orvane")

    login = stop(shell, "login")
    image = WindowImage(main)
    handshake.release("login")
    assert image.depth == 32, "the main window has no alpha channel (depth %d)" % image.depth
    left, top, width, height = login["card"]
    assert image.width < 800 and image.height < 600, "the window was not fitted to the card"
    # The window is the card's measured box (rounded up) plus 12 px: a card that
    # kept its size fills it less that margin.
    assert width + 12 == image.width and abs(height + 12 - image.height) <= 1, \
        "the card (%dx%d) changed its size after the window was fitted to it (%dx%d)" % (
            width, height, image.width, image.height)
    for x, y in [(0, 0), (image.width - 1, 0), (0, image.height - 1), (image.width - 1, image.height - 1)]:
        assert image.pixel(x, y)[3] == TRANSPARENT, "the margin around the card is not transparent at %s" % ((x, y),)
    for x, y in [(left, top), (left + width - 1, top), (left, top + height - 1), (left + width - 1, top + height - 1)]:
        assert image.pixel(x, y)[3] < SHADOW, "the card's corner at %s is not rounded off" % ((x, y),)
    assert image.pixel(left + width // 2, top + height - 30)[3] == OPAQUE, "the card itself is not opaque"
    assert_drawn(image, login["card"], "the sign-in card")

    chart = stop(shell, "chart")
    assert chart["painted"] > 0, "the chart's canvas holds no drawing"
    assert_drawn(WindowImage(main), chart["box"], "the analytics chart")
    handshake.release("chart")

    goal_map = stop(shell, "map")
    assert_drawn(WindowImage(main), goal_map["box"], "a goal map card")
    handshake.release("map")

    card = stop(shell, "focus-card")
    card_window = find_window("专注")
    assert_drawn(WindowImage(card_window), card["box"], "the focus card")
    print("ok")
