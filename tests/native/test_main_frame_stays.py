"""The main frame stays on the application's origin: a page that sends it to
about:blank gets the application's page back, with its bridge."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell  # noqa: E402

HERE = os.path.dirname(__file__)

shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=os.path.join(HERE, "navigation_probe.js"),
              extra_env={"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html")})
try:
    for done in range(3):
        page = shell.report(where=lambda r: r.get("step") == "page")
        assert page == {"step": "page", "done": done, "origin": "orvane://localhost", "bridge": "object"}, page
    answers = shell.report(where=lambda r: r.get("step") == "answers")
    assert answers["answer"] == {"ok": "windows"}, answers
    print("ok")
finally:
    shell.close()
