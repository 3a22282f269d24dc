"""The front end's date and parsing tables hold inside the shell's own engine
(JavaScriptCore in WebKitGTK), not only under Node: the tables are bundled,
injected into the page and run in two time zones."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell  # noqa: E402

WEB = os.path.join(os.path.dirname(__file__), "..", "..", "web")
ZONES = ("Asia/Shanghai", "America/Sao_Paulo")

with tempfile.TemporaryDirectory(prefix="orvane-probe-") as folder:
    probe = os.path.join(folder, "probe.js")
    subprocess.run(["npx", "--no-install", "rolldown", "testing/webkitProbe.ts", "--format", "iife",
                    "--platform", "browser", "-o", probe], cwd=WEB, check=True, capture_output=True)
    for zone in ZONES:
        shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=probe, extra_env={"TZ": zone})
        try:
            result = shell.report(where=lambda value: value.get("probe") == "date-tables")
        finally:
            shell.close()
        assert result["zone"] == zone, result
        assert result["failures"] == [], "%s:\n%s" % (zone, "\n".join(result["failures"]))
        print("ok", zone)
