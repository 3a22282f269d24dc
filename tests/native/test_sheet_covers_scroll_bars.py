"""An open sheet and its dimming cover the page's scroll bar: under the dimming
the scroll bar stands out from the page around it no more than it did without
the sheet (the web view's overlay scroll bars were painted above everything,
undimmed). The pixels are read from the X server."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import WindowImage, find_window, probe_script  # noqa: E402
from standin import account, standin_run  # noqa: E402

STRIP = 14  # the scroll bar lies in the last pixels of the content area, inside its padding
BESIDE = 18  # the page's own background, left of the scroll bar on the same row
SEEN = 20  # how far from the background a pixel counts as the scroll bar


def stop(shell, name):
    """The probe's report at this stop, where it holds still until released."""
    found = shell.report(where=lambda r: r.get("stop") in (name, "error"))
    assert found["stop"] == name, found
    return found


def contrast(image, x, y, reference):
    return max(abs(a - b) for a, b in zip(image.pixel(x, y)[:3], image.pixel(reference, y)[:3]))


with standin_run("orvane-sheet-", os.environ["ORVANE_API_BASE"]) as run:
    handshake = run.handshake()
    script = probe_script(run.folder, "sheet_probe.js",
                          {"ORVANE_SHEET_ACCOUNT": account(), "ORVANE_DRIVER": handshake.url})
    shell = run.shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script)
    main = find_window("Kelvra Orvane")

    page = stop(shell, "page")
    assert page["scrolls"], page
    left, top, width, height = page["content"]
    right = left + width
    reference = right - BESIDE
    strip = [(x, y) for y in range(top, top + height) for x in range(right - STRIP, right)]
    plain = WindowImage(main)
    handshake.release("page")
    bar = {(x, y): contrast(plain, x, y, reference) for x, y in strip}
    assert max(bar.values()) >= SEEN, "no scroll bar to be seen beside the scrolled page"

    sheet = stop(shell, "sheet")
    dimmed = WindowImage(main)
    risen = [(x, y, bar[x, y], contrast(dimmed, x, y, reference)) for x, y in strip
             if contrast(dimmed, x, y, reference) > bar[x, y] + 2]
    assert not risen, "the scroll bar stands out over the sheet's dimming (x, y, before, after): %s" % risen[:5]
    print("ok")
