"""Every way the user's click takes the main frame to another origin that
answers (a page, a form POST to the top frame, a 204, a 302 to about:blank or
to another page) or that refuses opens the browser exactly once with the
address the page went to, and the window keeps the application's page and its
bridge: no document of that origin shows in it, and no top-level request
reaches the server. The same ways taken by the page's script on its own open
no browser at all. A frame of that origin inside the page still shows, and goes
to no browser. Without the content rule that blocks those requests, the
window's own stop still opens the browser once per way."""
import collections
import http.server
import json
import os
import socket
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, find_window, install_fake_browser, lines_of, probe_script, wait_until, x  # noqa: E402

HERE = os.path.dirname(__file__)
SHOWN = (b"<!doctype html><title>other origin</title><script>console.log('ORVANE-TEST ' + "
         b"JSON.stringify({step: 'foreign-shown', href: location.href}))</script>")
FRAME = b"<!doctype html><p>map</p><script>parent.postMessage('frame-shown', '*')</script>"

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def handle_one_request(self):
        super().handle_one_request()
        if getattr(self, "command", None):
            self.server.asked.add(self.path)

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if status != 204:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        base = "http://127.0.0.1:%d" % self.server.server_address[1]
        html = [("Content-Type", "text/html")]
        routes = {
            "/opened": lambda: self.answer(200, json.dumps({"count": len(lines_of(self.server.opened))}).encode(),
                                           [("Content-Type", "application/json"), ("Access-Control-Allow-Origin", "*")]),
            "/frame": lambda: self.answer(200, FRAME, html),
            "/empty": lambda: self.answer(204),
            "/blank": lambda: self.answer(302, SHOWN, html + [("Location", "about:blank")]),
            "/hop": lambda: self.answer(302, SHOWN, html + [("Location", base + "/landing")]),
        }
        routes.get(self.path, lambda: self.answer(200, SHOWN, html))()

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.answer(200, SHOWN, [("Content-Type", "text/html")])


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def window_centre():
    window = find_window("Kelvra Orvane")
    info = x("xwininfo", "-id", str(window))
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return (int(values["Absolute upper-left X"]) + int(values["Width"]) // 2,
            int(values["Absolute upper-left Y"]) + int(values["Height"]) // 2)


def leave(ways, cache_blocked=False, clicked=True):
    """Takes the ways in one shell, by the user's clicks or by the page alone;
    the pages the server was asked for."""
    home = tempfile.TemporaryDirectory(prefix="orvane-native-", ignore_cleanup_errors=True)
    server.opened = install_fake_browser(home.name)
    server.asked = set()
    if cache_blocked:
        folder = os.path.join(home.name, "cache", "com.novaquill.orvane")
        os.makedirs(folder)
        open(os.path.join(folder, "content-filters"), "w").close()
    script = probe_script(home.name, "leave_origin_probe.js", {
        "FOREIGN": base, "CLICKED": clicked, "WAYS": [{"how": how, "address": address} for how, address in ways]})
    shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script, home=home,
                  extra_env={"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html")})
    try:
        seen = []
        steps = ("page", "framed", "away", "foreign-shown", "done")
        while not seen or seen[-1].get("step") != "done":
            report = shell.report(where=lambda r: r.get("step") in steps + ("ready",))
            if report["step"] == "ready":
                centre = window_centre()
                x("xdotool", "mousemove", str(centre[0]), str(centre[1]), "click", "1")
            else:
                seen.append(report)
        if not clicked:
            # Whatever the page's own ways opened reaches the browser before an
            # open the user asks for.
            shell.report(where=lambda r: r.get("step") == "ready")
            centre = window_centre()
            x("xdotool", "mousemove", str(centre[0]), str(centre[1]), "click", "1")
            wait_until(lambda: lines_of(server.opened), "the clicked way in the browser")
        got = lines_of(server.opened)
        counts = collections.Counter(got)
        summary = "; ".join("%s %s: opened %d" % (how, address, counts[address]) for how, address in ways)
        summary += "; the browser got %s" % got
        assert seen == [{"step": "page", "done": 0}, {"step": "framed"},
                        {"step": "done", "origin": "orvane://localhost", "bridge": "object"}], (seen, summary)
        assert got == ([address for _, address in ways] if clicked else [ways[-1][1]]), summary
        assert any("cannot compile the rule" in line for line in shell.stderr) == cache_blocked, shell.stderr[-30:]
        return server.asked
    finally:
        shell.close()
        home.cleanup()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
base = "http://127.0.0.1:%d" % server.server_address[1]
# (how the page leaves, the address it goes to); the browser gets that address.
ways = [
    ("href", base + "/page"),
    ("post", base + "/post"),
    ("href", base + "/empty"),
    ("href", base + "/blank"),
    ("href", base + "/hop"),
    ("href", "http://127.0.0.1:%d/refused" % closed_port()),
]
try:
    # The content rule keeps every top-level request from being sent at all.
    asked = leave(ways)
    assert asked == {"/frame", "/opened"}, asked
    # Without the rule (its cache folder cannot be made) the window stops each
    # load as it starts; a redirect to about:blank may then win the race, so
    # that way is left out.
    leave([way for way in ways if not way[1].endswith("/blank")], cache_blocked=True)
    # The page on its own opens nothing, with or without the rule.
    leave(ways, clicked=False)
    leave([way for way in ways if not way[1].endswith("/blank")], cache_blocked=True, clicked=False)
    print("ok")
finally:
    server.shutdown()
