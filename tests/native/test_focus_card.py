"""The floating focus card in the real shell: a focus period started in the main
window opens the "focus-card" window (224 x 134, undecorated, always on top, not
in the taskbar), which follows the period through "focus-sync" (running, paused);
closing the card leaves the period running, resuming opens a new card, and the
card closes once the period is saved to the stand-in service.

The page is the real front end with a handle on the focus timer (focus_entry.ts),
built into one inline test page against a stand-in on a free port."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import close_window, find_window, geometry, probe_script, wait_until, x  # noqa: E402
from standin import ROOT, account, call, sign_in, standin_run  # noqa: E402

HERE = os.path.dirname(__file__)
WEB = os.path.join(ROOT, "web")


def build_page(folder, api_base):
    """The front end with the focus timer handle as one HTML file, script and styles inline."""
    out = os.path.join(folder, "page")
    env = dict(os.environ, ORVANE_API_BASE=api_base, FOCUS_PAGE_OUT=out)
    subprocess.run(["npx", "vite", "build", "--config", os.path.join(HERE, "focus_page.vite.config.mjs")],
                   cwd=WEB, env=env, check=True)
    with open(os.path.join(out, "focus-page.js"), encoding="utf-8") as f:
        script = f.read().replace("</script", "<\\/script")
    with open(os.path.join(out, "focus-page.css"), encoding="utf-8") as f:
        styles = f.read().replace("</style", "<\\/style")
    page = os.path.join(folder, "focus_page.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write('<!doctype html><html lang="zh-CN"><head><meta charset="UTF-8"><title>Kelvra · Orvane</title>'
                '<style>%s</style></head><body><div id="root"></div><script type="module">%s</script></body></html>'
                % (styles, script))
    return page


def step(shell, name):
    found = shell.report(where=lambda r: r.get("step") in (name, "error"))
    assert found["step"] == name, found
    return found


def card_gone():
    return not subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^专注$"],
                              capture_output=True, text=True).stdout.split()


ACCOUNT = account()
# Far longer than the test runs on any machine, so the period never ends by itself.
PLANNED_MINUTES = 30


def clock_seconds(clock):
    minutes, seconds = clock.split(":")
    return int(minutes) * 60 + int(seconds)


def remaining_at_pause(state):
    """The whole seconds the paused timer has left, from its own state."""
    spent = (state["pauseStartedAtMs"] - state["startedAtMs"] - state["pausedMs"]) // 1000
    return state["plannedMinutes"] * 60 - spent

with standin_run("orvane-focus-") as run:
    api_base = run.api_base
    page = build_page(run.folder, api_base)
    probe = probe_script(run.folder, "focus_probe.js", {"ORVANE_FOCUS_ACCOUNT": ACCOUNT, "ORVANE_FOCUS_API": api_base,
                                                        "ORVANE_FOCUS_MINUTES": PLANNED_MINUTES})
    shell = run.shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=probe, extra_env={"ORVANE_TEST_PAGE": page})

    running = step(shell, "card-running")
    assert running["windows"] == ["focus-card", "main"], running
    assert running["onTop"] is True, running
    assert running["shown"]["pin"] == "📌 已置顶", running
    card = find_window("专注")
    assert geometry(card) == (224, 134), geometry(card)
    hints = x("xprop", "-id", str(card), "_NET_WM_STATE", "_MOTIF_WM_HINTS")
    assert "_NET_WM_STATE_ABOVE" in hints and "_NET_WM_STATE_SKIP_TASKBAR" in hints, hints

    paused = step(shell, "card-paused")
    assert paused["state"]["phase"] == "paused", paused
    assert clock_seconds(paused["shown"]["clock"]) == remaining_at_pause(paused["state"]), paused

    close_window(card)
    closed = step(shell, "card-closed")
    assert closed["phase"] == "paused", closed

    reopened = step(shell, "card-reopened")
    assert reopened["windows"] == ["focus-card", "main"], reopened
    card = find_window("专注")
    assert "_NET_WM_STATE_ABOVE" in x("xprop", "-id", str(card), "_NET_WM_STATE")
    # The page saves the period only after this card is gone, so it cannot vanish under xprop.
    close_window(card)

    saved = step(shell, "saved")
    result = saved["result"]
    assert result["completed"] is False and result["error"] is None, result
    assert result["saved"]["title"] == "原生专注" and result["saved"]["planned_minutes"] == PLANNED_MINUTES, result
    assert saved["windows"] == ["main"] and saved["pending"] == [], saved
    wait_until(card_gone, "card window gone after the save")

    # The service holds the period the timer saved.
    listing = call(api_base, "/focus-sessions", token=sign_in(api_base, ACCOUNT))
    assert any(item["id"] == result["saved"]["id"] for item in listing["items"]), listing
    print("ok: the period ran %d s" % result["actualSeconds"])
