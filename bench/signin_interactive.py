"""Time from starting the shell until the sign-in card is interactive (the
rendered card with its inputs), under Xvfb, with a fresh profile each run.
Not a test: prints the median and the share spent before the page's own code
ran. usage: xvfb-run -a python3 bench/signin_interactive.py [testhooks binary]"""
import os
import statistics
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "native"))
from shell import Shell  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "7"))
PROBE = """
(() => {
  const check = () => {
    if (document.getElementById('login-account')) {
      console.log('ORVANE-TEST ' + JSON.stringify({ interactive: performance.now() }));
    } else {
      requestAnimationFrame(check);
    }
  };
  check();
})();
"""

binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tests", "native", "orvane_testhooks")
with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False) as probe:
    probe.write(PROBE)
wall, in_page = [], []
try:
    for _ in range(RUNS):
        started = time.monotonic()
        shell = Shell(binary, script=probe.name)
        try:
            report = shell.report(timeout=60, where=lambda r: "interactive" in r)
            wall.append((time.monotonic() - started) * 1000)
            in_page.append(report["interactive"])
        finally:
            shell.close()
finally:
    os.unlink(probe.name)

total = statistics.median(wall)
page = statistics.median(in_page)
print("sign-in interactive after start: median %.0f ms over %d runs" % (total, RUNS))
print("of it since the page's navigation started: %.0f ms (ratio %.2f)" % (page, page / total))
