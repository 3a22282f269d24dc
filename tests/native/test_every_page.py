"""Every page of the frame in WebKit itself: in the real shell against the
stand-in, the demo user and then the administrator sign in and open every
route in turn; each page shows its own content, its first chart, map or list
draws, and no uncaught error or unhandled rejection reaches the console. The
page's font stack draws the mood faces in colour and digits with the text font."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import probe_script  # noqa: E402
from standin import account, call, sign_in, standin_run  # noqa: E402

PROFILE_TABS = ["wish", "goal", "habit", "plan", "note", "countdown", "category"]
USER_ROUTES = ["/", "/goal-map", "/profile"] + ["/profile?tab=" + tab for tab in PROFILE_TABS] + \
    ["/analytics", "/emotion", "/routes", "/account"]
ADMIN_ROUTES = USER_ROUTES + ["/admin"]
# A route from the stand-in's share-link fixtures, so that the routes page has a map to offer.
LAKE_WALK = "https://surl.amap.com/2wXhLakeWalk"


def tour(who, routes, run):
    script = probe_script(run.folder, "every_page_probe.js", {"ORVANE_SIGNIN_ACCOUNT": who, "ORVANE_ROUTES": routes})
    shell = run.shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script)
    result = shell.report(where=lambda r: "tour" in r)
    shell.close()
    # WebKit logs every uncaught error and unhandled rejection of the page
    # so, from the document's start (console.error of the page is "CONSOLE ERROR").
    return result, [line for line in shell.stderr if "CONSOLE JS ERROR" in line]


api = os.environ["ORVANE_API_BASE"]
with standin_run("orvane-routes-", api) as run:
    call(api, "/routes/import", {"share_url": LAKE_WALK}, token=sign_in(api, account("demo_user")))
    problems = []
    for name, routes in (("demo_user", USER_ROUTES), ("demo_admin", ADMIN_ROUTES)):
        result, uncaught = tour(account(name), routes, run)
        for visit in result["tour"]:
            print("%s %s" % (name, visit))
            drawn = visit["drawn"]
            # The demo user's pages all have data; the administrator's may show their own empty state.
            drew = drawn is True or (isinstance(drawn, str) and (drawn.startswith("offline map") or
                                                                  (name == "demo_admin" and drawn == "empty")))
            if not visit["content"] or not drew or visit["failed"] or visit["errors"]:
                problems.append((name, visit))
        problems += [(name, line) for line in uncaught]
        if result["fonts"] != {"colourMoods": 5, "digitsAsText": True}:
            problems.append((name, "font stack", result["fonts"]))
    assert not problems, "\n".join(map(str, problems))
    print("ok")
