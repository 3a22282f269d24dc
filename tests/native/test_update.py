"""A page downloads an installer (a small script) from a loopback server through
the real shell, sees the progress events in order, and starts it; the script
runs and the shell exits with code 0. A path that was not downloaded is refused
and the shell keeps running."""
import http.server
import os
import stat
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, wait_until  # noqa: E402

HERE = os.path.dirname(__file__)
# Large enough to arrive in several pieces; the script writes a marker into $HOME.
INSTALLER = "#!/bin/sh\necho installed > \"$HOME/installer-ran\"\nexit 0\n" + ("#" * 99 + "\n") * 2000
INSTALLER = INSTALLER.encode()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path != "/download/setup.exe":
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(INSTALLER)))
        self.end_headers()
        self.wfile.write(INSTALLER)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = "http://127.0.0.1:%d/download/setup.exe" % server.server_port

probe = tempfile.NamedTemporaryFile("w", suffix=".js", delete=False)
with open(os.path.join(HERE, "update_probe.js")) as f:
    probe.write(f.read().replace("__INSTALLER_URL__", url))
probe.close()

shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=probe.name,
              extra_env={"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html")})
try:
    result = shell.report(where=lambda r: r.get("step") == "downloaded")
    assert result["refused"] == {"error": "启动安装程序失败：只能启动最近一次下载完成的安装程序"}, result["refused"]
    target = os.path.join(shell.data_dir, "update-setup.exe")
    assert result["download"] == {"ok": target}, result["download"]
    with open(target, "rb") as f:
        assert f.read() == INSTALLER
    assert stat.S_IMODE(os.stat(target).st_mode) == 0o700

    events = result["events"]
    total = len(INSTALLER)
    assert len(events) >= 3, events
    assert all(list(e) == ["downloaded", "pct", "total"] and e["total"] == total for e in events), events
    progress = [e["downloaded"] for e in events[:-1]]
    assert progress == sorted(set(progress)), "downloaded must grow piece by piece: %s" % progress
    assert [e["pct"] for e in events] == sorted(e["pct"] for e in events), events
    assert events[-2] == events[-1] == {"downloaded": total, "pct": 100, "total": total}, events[-2:]

    code = shell.wait_exit()
    assert code == 0, "exit code %d; stderr: %s" % (code, shell.stderr[-20:])
    marker = os.path.join(shell.home.name, "installer-ran")
    wait_until(lambda: os.path.exists(marker), "run of the installer")
    print("ok")
finally:
    shell.close()
    server.shutdown()
    os.unlink(probe.name)
