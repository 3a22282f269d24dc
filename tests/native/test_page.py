"""The page comes from the embedded files and runs its module script, also
after a reload on a client route; closing the window exits 0; local storage
survives a restart."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, close_window, find_window  # noqa: E402

PROBE = os.path.join(os.path.dirname(__file__), "page_probe.js")
home = tempfile.TemporaryDirectory(prefix="orvane-native-", ignore_cleanup_errors=True)
shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=PROBE, home=home)
try:
    first = shell.report()
    assert first["rendered"] and first["stored"] is None, first
    assert first["title"] == "Kelvra · Orvane" and first["lang"] == "zh-CN", first
    assert first["types"] == {"page": "text/html", "route": "text/html", "script": "text/javascript"}, first
    assert first["origin"] == "orvane://localhost" and first["path"] in ("/", "/index.html"), first
    again = shell.report()
    assert again["rendered"] and again["path"] == "/goal-map" and again["search"] == "?q=1", again
    close_window(find_window("Kelvra Orvane"))
    code = shell.wait_exit()
    assert code == 0, "exit code %d; stderr: %s" % (code, shell.stderr)

    shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=PROBE, home=home)
    restarted = shell.report()
    assert restarted["stored"] == "kept", restarted
    print("ok")
finally:
    shell.close()
    home.cleanup()
