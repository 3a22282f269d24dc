"""The goal map's layered layout runs in WebKitGTK: the embedded ELK worker
script is served under /assets/, starts as a module worker and lays a goal and
a plan out left to right."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell  # noqa: E402

PROBE = os.path.join(os.path.dirname(__file__), "layout_worker_probe.js")
shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=PROBE)
try:
    result = shell.report(where=lambda value: value.get("probe") == "layout-worker")
    assert "error" not in result, result
    assert result["url"].startswith("/assets/elk-worker"), result
    # WebKit runs a module worker only from a script served under a JavaScript
    # type (the scheme's own table, covered by its unit test); the page's fetch
    # does not see that type among the response headers.
    assert result["status"] == 200, result
    goal_x, goal_y = result["at"]["goal"]
    plan_x, _ = result["at"]["plan"]
    assert (goal_x, plan_x) == (24, 24 + 200 + 110), result
    assert goal_y >= 24, result
    print("ok")
finally:
    shell.close()
