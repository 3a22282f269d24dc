"""Signing in inside the real shell against the stand-in service: the sign-in
card appears in the frameless window (fitted to the card), a refused password's
toast covers none of the card's title, fields and button, signing in reaches the
frame and writes widget-token.json with the token, and a restart restores the
session without asking again."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import close_window, find_window, geometry, probe_script, wait_until  # noqa: E402
from standin import account, standin_run  # noqa: E402

def page_report(shell):
    return shell.report(where=lambda r: r.get("page") in ("login", "refused", "frame", "error"))


with standin_run("orvane-signin-", os.environ["ORVANE_API_BASE"]) as run:
    home = run.home()
    script = probe_script(run.folder, "signin_probe.js", {"ORVANE_SIGNIN_ACCOUNT": account()})
    shell = run.shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script, home=home)

    login = page_report(shell)
    assert login["page"] == "login", login
    assert login["desktopShell"] and login["closeButton"], login
    window = find_window("Kelvra Orvane")
    card = tuple(side + 12 for side in login["card"])
    wait_until(lambda: geometry(window) == card, "window of the card's size plus margin %s" % (card,))

    refused = page_report(shell)
    assert refused["page"] == "refused" and refused["text"].startswith("✕ "), refused
    assert refused["covered"] == [], "the refusal's toast covers %s" % refused["covered"]

    frame = page_report(shell)
    assert frame["page"] == "frame" and frame["title"] == "执行总览", frame
    assert frame["windowButtons"] == 3 and frame["token"], frame
    token_file = os.path.join(shell.data_dir, "widget-token.json")

    def token_in_file():
        try:
            with open(token_file, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    # The file already holds the empty token from start-up; the sign-in's write follows.
    wait_until(lambda: token_in_file() == {"token": frame["token"]}, "token in widget-token.json")
    wait_until(lambda: geometry(window) == (800, 600), "window size back to 800 x 600")

    close_window(window)
    assert shell.wait_exit() == 0, shell.stderr

    shell = run.shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script, home=home)
    restored = page_report(shell)
    assert restored["page"] == "frame" and restored["token"] == frame["token"], restored
    print("ok")
