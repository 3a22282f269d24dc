"""A test page in the real shell calls application and plugin commands over
the IPC bridge and gets the exact answers and error texts; events reach both
windows; the focus card opens with its options; the token file is owner-only."""
import json
import os
import stat
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, close_window, find_window, geometry, x  # noqa: E402

HERE = os.path.dirname(__file__)
ISLAND = "灵动岛能力仅 Android 提供"
ARGS = "invalid args `%s` for command `%s`: "


def denied(name):
    return {"error": "Command %s not allowed by ACL" % name}


EXPECTED = [
    ("platform_os", None, {"ok": "windows"}),
    ("platform_os", {"any": 1}, {"ok": "windows"}),
    ("island_start", {"seconds": 5, "label": "专注"}, {"error": ISLAND}),
    ("island_start", {"seconds": 5}, {"error": ISLAND}),
    ("island_start", {"seconds": 5, "label": None}, {"error": ISLAND}),
    ("island_start", {}, {"error": ARGS % ("seconds", "island_start")
                          + "command island_start missing required key seconds"}),
    ("island_start", {"seconds": -1}, {"error": ARGS % ("seconds", "island_start")
                                       + "invalid value: integer `-1`, expected u32"}),
    ("island_start", {"seconds": 5, "label": 3}, {"error": ARGS % ("label", "island_start")
                                                  + "invalid type: integer `3`, expected a string"}),
    ("island_stop", None, {"error": ISLAND}),
    ("island_status", None, {"error": ISLAND}),
    ("Island_Status", None, {"error": "Command Island_Status not found"}),
    ("widget_token_write", {"token": 5}, {"error": ARGS % ("token", "widget_token_write")
                                          + "invalid type: integer `5`, expected a string"}),
    ("update_download", {"total": None}, {"error": ARGS % ("url", "update_download")
                                          + "command update_download missing required key url"}),
    ("update_download", {"url": "https://x.invalid/a.exe", "total": -1},
     {"error": ARGS % ("total", "update_download") + "invalid value: integer `-1`, expected u64"}),
    ("plugin:app|version", None, {"ok": "0.1.4"}),
    ("plugin:app|name", None, {"ok": "Orvane"}),
    ("plugin:app|identifier", None, {"ok": "com.novaquill.orvane"}),
    ("plugin:app|exit", None, denied("plugin:app|exit")),
    ("plugin:window|set_title", {"title": "x"}, denied("plugin:window|set_title")),
    ("plugin:window|maximize", None, denied("plugin:window|maximize")),
    ("plugin:window|set_decorations", None, denied("plugin:window|set_decorations")),
    ("plugin:webview|create_webview", None, denied("plugin:webview|create_webview")),
    ("plugin:window|create", None, denied("plugin:window|create")),
    ("plugin:log|log", None, denied("plugin:log|log")),
    ("plugin:menu|new", None, {"error": "Command plugin:menu|new is not available in this application"}),
    # Malformed plugin names: the capability grants none of them.
    ("plugin:window|close|x", None, denied("plugin:window|close|x")),
    ("plugin:|close", None, denied("plugin:|close")),
    ("plugin:window", None, denied("plugin:window")),
    ("plugin:window|inner_size", None, {"ok": {"width": 800, "height": 600}}),
    ("plugin:window|scale_factor", None, {"ok": 1}),
    ("plugin:window|is_maximized", None, {"ok": False}),
    ("plugin:window|is_always_on_top", None, {"ok": False}),
    ("plugin:notification|is_permission_granted", None, {"ok": True}),
    ("plugin:notification|request_permission", None, {"ok": "granted"}),
    ("plugin:window|set_size", {"width": "wide", "height": 1},
     {"error": ARGS % ("width", "set_size") + "invalid type: string \"wide\", expected f64"}),
    # The test's X screen is 1280 x 1024.
    ("plugin:window|set_size", {"width": 16384, "height": 16384},
     {"error": ARGS % ("width", "set_size") + "invalid value: integer `16384`, expected a width from 100 to 1280 "
                                              "logical pixels (the screen's width)"}),
    ("plugin:window|set_size", {"width": 1.5, "height": 600},
     {"error": ARGS % ("width", "set_size") + "invalid value: floating point `1.5`, expected a width from 100 to "
                                              "1280 logical pixels (the screen's width)"}),
    ("plugin:window|set_size", {"width": 800, "height": 1025},
     {"error": ARGS % ("height", "set_size") + "invalid value: integer `1025`, expected a height from 100 to 1024 "
                                               "logical pixels (the screen's height)"}),
    ("plugin:webview|create_webview_window", {"label": "huge", "width": 16384, "height": 16384},
     {"error": ARGS % ("width", "create_webview_window") + "invalid value: integer `16384`, expected a width from "
                                                           "100 to 1280 logical pixels (the screen's width)"}),
    ("plugin:window|close", {"label": "nope"}, {"error": "window not found: nope"}),
    ("plugin:event|listen", {"event": "bad name!"},
     {"error": "invalid event name bad name!: only letters, digits, '-', '/', ':' and '_' may be used"}),
    ("plugin:http|fetch", {"clientConfig": {"method": "GET", "url": "http://example.com/api/x", "headers": [],
                                            "data": None}},
     {"error": "url not allowed on the configured scope: http://example.com/api/x"}),
]

# No notification service: the failure must reach the page.
shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=os.path.join(HERE, "bridge_probe.js"),
              extra_env={"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html"),
                         "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"})
try:
    reloaded = shell.report(where=lambda r: r.get("step") == "reloaded")
    assert reloaded["events"] == ["sentinel"], reloaded

    commands = shell.report(where=lambda r: r.get("step") == "commands")["answers"]
    assert len(commands) == len(EXPECTED), [c[:2] for c in commands]
    for (cmd, args, answer), (want_cmd, want_args, want) in zip(commands, EXPECTED):
        assert (cmd, args) == (want_cmd, want_args), (cmd, args)
        assert answer == want, "%s %s: %s, expected %s" % (cmd, json.dumps(args), answer, want)

    token = shell.report(where=lambda r: r.get("step") == "token")
    assert token["answer"] == {"ok": None}, token
    path = os.path.join(shell.data_dir, "widget-token.json")
    with open(path, "rb") as f:
        assert f.read() == '{"token":"a\\"b\\\\c\\n令牌"}'.encode(), path
    assert stat.S_IMODE(os.stat(path).st_mode) == 0o600
    assert stat.S_IMODE(os.stat(shell.data_dir).st_mode) == 0o700

    notify = shell.report(where=lambda r: r.get("step") == "notify")["answer"]
    assert "error" in notify and notify["error"], notify

    frame = shell.report(where=lambda r: r.get("step") == "frame")
    assert frame["frame"] == {"bridge": "undefined", "origin": "null", "channel": "undefined",
                              "door": "SecurityError"}, frame
    assert frame["after"] == {"ok": "windows"}, frame

    forged = shell.report(where=lambda r: r.get("step") == "forged")["forged"]
    big = {"error": "IPC call refused: the message is larger than 1 MiB"}
    assert forged == {"channel": "undefined", "objectTaken": False, "huge": big, "after": {"ok": "windows"}}, forged

    nested = shell.report(where=lambda r: r.get("step") == "nested")
    too_deep = {"error": "IPC call refused: the arguments nest deeper than 128 levels"}
    assert nested["nested"] == too_deep, nested
    assert nested["limit"] == [{"ok": "windows"}, too_deep], nested
    assert nested["after"] == {"ok": "windows"}, nested

    surrogate = shell.report(where=lambda r: r.get("step") == "surrogate")
    assert surrogate["surrogate"] == {"error": "IPC call refused: a text in the arguments holds a lone UTF-16 "
                                               "surrogate, which is not valid Unicode"}, surrogate
    assert surrogate["after"] == {"ok": "windows"}, surrogate

    proto = shell.report(where=lambda r: r.get("step") == "proto")
    assert proto == {"step": "proto", "own": ["__proto__", "n"], "plain": True, "inner": {"polluted": 1}}, proto

    key = shell.report(where=lambda r: r.get("step") == "key")
    assert key["spied"] == [{"ok": "windows"}] * 2 and key["looked"] and key["leaks"] == [], key

    window = shell.report(where=lambda r: r.get("step") == "window")
    assert window["setSize"] == {"ok": None} and window["resized"] == {"width": 900, "height": 700}, window
    assert window["onTop"] == [{"ok": None}, {"ok": True}], window
    assert window["innerSize"] == {"ok": {"width": 900, "height": 700}}, window
    assert geometry(find_window("Kelvra Orvane")) == (900, 700)

    card = shell.report(where=lambda r: r.get("step") == "card")
    assert card["created"] == {"ok": None}, card
    assert card["again"] == {"error": "a window with label focus-card already exists"}, card
    assert card["windows"] == {"ok": ["focus-card", "main"]}, card
    assert card["cardOnTop"] == {"ok": True}, card
    assert card["ownPing"] == {"n": 1, "text": "专注"}, card
    assert card["pong"] == {"got": {"n": 1, "text": "专注"}}, card
    card_window = find_window("focus-card")
    assert geometry(card_window) == (360, 200), geometry(card_window)
    hints = x("xprop", "-id", str(card_window), "_MOTIF_WM_HINTS", "_NET_WM_STATE")
    assert "_NET_WM_STATE_ABOVE" in hints and "_NET_WM_STATE_SKIP_TASKBAR" in hints, hints

    close_window(card_window)
    closed = shell.report(where=lambda r: r.get("step") == "card-closed")
    assert closed["left"] == {"ok": ["main"]}, closed
    flood = shell.report(where=lambda r: r.get("step") == "token-flood")
    assert flood["answers"] == ['{"ok":null}'], flood
    with open(os.path.join(shell.data_dir, "widget-token.json"), "rb") as f:
        assert f.read() == b'{"token":"flood-199"}'
    code = shell.wait_exit()
    assert code == 0, "exit code %d; stderr: %s" % (code, shell.stderr[-20:])
    print("ok")
finally:
    shell.close()
