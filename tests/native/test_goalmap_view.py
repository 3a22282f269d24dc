"""The goal map's first view in WebKit cuts no card at the canvas's edge, nor does
the view "适应视图" moves to: in the real shell against the stand-in, with the demo
tree and 100 more goals (20 roots of 4 sub-goals), too many to show whole."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import probe_script  # noqa: E402
from standin import account, call, sign_in, standin_run  # noqa: E402

api = os.environ["ORVANE_API_BASE"]
with standin_run("orvane-goalmap-view-", api) as run:
    token = sign_in(api, account())
    for root in range(1, 21):
        parent = call(api, "/goals", {"title": "根目标 %d" % root, "note": None, "goal_type": "rollup", "color": None,
                                      "parent_id": None}, token=token)["id"]
        for sub in range(1, 5):
            call(api, "/goals", {"title": "子目标 %d-%d" % (root, sub), "note": None, "goal_type": "rollup", "color": None,
                                 "parent_id": parent}, token=token)
    script = probe_script(run.folder, "goalmap_view_probe.js", {"ORVANE_SIGNIN_ACCOUNT": account()})
    shell = run.shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script)
    result = shell.report(where=lambda r: "first" in r or "error" in r)
    print(result)
    assert "error" not in result, result
    for name in ("first", "fitted"):
        assert result[name]["cut"] == [], (name, result)
        assert result[name]["whole"] > 0, (name, result)
    print("ok")
