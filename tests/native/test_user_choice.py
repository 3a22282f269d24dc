"""Nothing leaves the window unless the user clicked for it. window.open of a web
address (with and without noopener), a navigation of the main frame to another
origin and a download link, each taken by a script on its own, open no browser,
make no window and write no file, and the page stays. The same steps taken by
the user's click open the browser once each (and still no window); a download
is refused either way."""
import http.server
import os
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, find_window, install_fake_browser, lines_of, probe_script, wait_until, x  # noqa: E402

HERE = os.path.dirname(__file__)
REFUSED = "refused a download"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        body = b"<!doctype html><script>console.log('ORVANE-TEST {\"step\":\"foreign-shown\"}')</script>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def written_downloads(home):
    return [os.path.join(root, name) for root, _, names in os.walk(home) for name in names if "evil" in name]


def position(window):
    info = x("xwininfo", "-id", str(window))
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
foreign = "http://127.0.0.1:%d" % server.server_address[1]
home = tempfile.TemporaryDirectory(prefix="orvane-native-", ignore_cleanup_errors=True)
opened = install_fake_browser(home.name)
script = probe_script(home.name, "user_choice_probe.js", {"FOREIGN": foreign})
shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script, home=home,
              extra_env={"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html")})
page = {"step": "ready", "origin": "orvane://localhost", "bridge": "object"}
try:
    def ready(taken):
        got = shell.report(where=lambda r: r.get("step") in ("ready", "away", "foreign-shown"))
        assert got == dict(page, taken=taken), got
        return got

    ready(0)
    # The script's own download is refused (and not written).
    wait_until(lambda: written_downloads(home.name) or any(REFUSED in line for line in shell.stderr),
               "the script's download refused or written")
    assert written_downloads(home.name) == [], written_downloads(home.name)
    window = find_window("Kelvra Orvane")
    left, top = position(window)
    clicked = [foreign + "/clicked-open-%d" % i for i in range(3)] + [foreign + "/clicked-away"]
    for taken, address in enumerate(clicked):
        x("xdotool", "mousemove", str(left + 300), str(top + 300), "click", "1")
        ready(taken + 1)
        wait_until(lambda: address in lines_of(opened), "%s in the browser (it got %s)" % (address, lines_of(opened)))
    refusals = sum(REFUSED in line for line in shell.stderr)
    x("xdotool", "mousemove", str(left + 300), str(top + 300), "click", "1")
    ready(len(clicked) + 1)
    wait_until(lambda: written_downloads(home.name) or sum(REFUSED in line for line in shell.stderr) > refusals,
               "the clicked download refused or written")
    assert written_downloads(home.name) == [], written_downloads(home.name)
    # A last open the user asked for: whatever the script's own steps would have
    # opened would have reached the browser before it.
    x("xdotool", "mousemove", str(left + 300), str(top + 300), "click", "1")
    ready(len(clicked) + 2)
    wait_until(lambda: foreign + "/last" in lines_of(opened), "the last address in the browser")
    assert lines_of(opened) == clicked + [foreign + "/last"], lines_of(opened)
    found = x("xdotool", "search", "--onlyvisible", "--pid", str(shell.proc.pid)).split()
    assert len(found) == 1, "windows of the shell: %s" % found
    print("ok")
finally:
    shell.close()
    home.cleanup()
    server.shutdown()
