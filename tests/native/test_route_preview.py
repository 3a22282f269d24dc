"""The routes page's "新页面打开 ↗" button (window.open with noopener, from the
user's click) opens the route's share link in the browser once, and no window."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import find_window, install_fake_browser, lines_of, probe_script, wait_until, x  # noqa: E402
from standin import account, call, sign_in, standin_run  # noqa: E402

LAKE_WALK = "https://surl.amap.com/2wXhLakeWalk"  # one of the stand-in's share-link fixtures

api = os.environ["ORVANE_API_BASE"]
with standin_run("orvane-preview-", api) as run:
    call(api, "/routes/import", {"share_url": LAKE_WALK}, token=sign_in(api, account("demo_user")))
    home = run.home()
    opened = install_fake_browser(home.name)
    script = probe_script(run.folder, "route_preview_probe.js", {"ORVANE_ACCOUNT": account("demo_user")})
    shell = run.shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script, home=home)
    preview = shell.report(where=lambda r: r.get("step") == "preview")
    assert preview["windows"] == ["main"], preview
    info = x("xwininfo", "-id", str(find_window("Kelvra Orvane")))
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    left, top, width, height = preview["button"]
    x("xdotool", "mousemove", str(int(values["Absolute upper-left X"]) + left + width // 2),
      str(int(values["Absolute upper-left Y"]) + top + height // 2), "click", "1")
    wait_until(lambda: lines_of(opened), "the share link in the browser")
    assert lines_of(opened) == [preview["share"]], (lines_of(opened), preview["share"])
    windows = x("xdotool", "search", "--onlyvisible", "--pid", str(shell.proc.pid)).split()
    assert len(windows) == 1, windows
    print("ok")
