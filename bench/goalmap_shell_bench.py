"""The goal map with 100, 300 and 1000 goals in the shell (WebKit): for each size a
fresh stand-in on the address the front end was built with gets rollup roots with
9 sub-goals each on top of the demo tree; then, round by round, a shell opens the
map through the side bar and times its phases (bench/goalmap_shell.js), and a
shell makes the same requests from the signed-in page without the map (the floor).
Prints medians: time until every card is placed, its ratio to the goal and to the
floor, and the longest stall of the main thread (the longest gap between animation
frames) in each phase: first open, three "缩小" (zoom out) steps, "适应视图" (fit view), the list
view and a re-open (with the time until its cards are drawn). Also the load.

Each open also gives its breakdown from the click on the side bar: when GET /goals was
asked for and answered, when the last goal detail was answered (with the details in
flight at most, a detail's own time and the phase's time per detail; the floor's too), when the last layered
request went to the layout worker and when it was answered (and when the engine
answered its registration and its warm-up at its start), and the layered requests
of the first open and of the re-open.

Run through bench/goalmap_shell_bench.sh (it builds, makes a private network and a
D-Bus session, and starts Xvfb). BENCH_RUNS rounds (default 3), BENCH_GOALS sizes
(default "100,300,1000"); BENCH_BASELINE: another build's test-hooks shell
(build/tests/native/orvane_testhooks), which takes turns with this one round by round,
so that both see the same load. BENCH_STRIP (names from bench/goalmap_shell.js, e.g.
"shadows,radii,barclip,gradients,plandashes,edgedashes,opacity,handles,text,markers,edges,cards,all")
ends each open by fitting the view again and repainting it in whole, frame after frame, as it
is and with each of those paint costs taken out, and prints the median and longest frame
of each.

BENCH_PROFILE=1 tells each phase's longest gap between frames apart into the page's own script and
the rest (style, layout, paint); "layout" also forces a layout after each task of the page, timed
apart."""
import json
import os
import statistics
import sys
import tempfile
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "native"))
from standin import account, start_standin_at  # noqa: E402
from tour_bench import Run, start_accessibility_bus  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "3"))
SIZES = [int(size) for size in os.environ.get("BENCH_GOALS", "100,300,1000").split(",")]
SUBGOALS = 9
PAGE_SCRIPT = os.path.join(HERE, "goalmap_shell.js")
FLOOR_RATIO_GOAL = 1.3
STRIP = [name for name in os.environ.get("BENCH_STRIP", "").split(",") if name]
PROFILE = os.environ.get("BENCH_PROFILE", "")


def goals_for(size):
    """Time until placed and longest stall allowed at this size (the 300-goal ones up to 600, the 1000-goal ones above), in ms."""
    return (3000, 200) if size > 600 else (1500, 100)


def call(api, method, route, token=None, body=None):
    request = urllib.request.Request(api + route, method=method, data=None if body is None else json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json",
                                              **({"Authorization": "Bearer " + token} if token else {})})
    with urllib.request.urlopen(request) as answer:
        return json.loads(answer.read() or b"null")


def grow(api, size):
    """Adds roots with sub-goals to the demo account until it has about `size` goals; answers the count."""
    user = account()
    token = call(api, "POST", "/auth/login", body={"login": user["user_code"], "password": user["password"]})["access_token"]
    goal = lambda title, parent: {"title": title, "note": None, "goal_type": "rollup", "color": None, "parent_id": parent}
    demo = call(api, "GET", "/goals", token)["total_count"]
    for root in range(1, max(0, round((size - demo) / (SUBGOALS + 1))) + 1):
        created = call(api, "POST", "/goals", token, goal("根目标 %d" % root, None))
        for sub in range(1, SUBGOALS + 1):
            call(api, "POST", "/goals", token, goal("子目标 %d-%d" % (root, sub), created["id"]))
    return call(api, "GET", "/goals", token)["total_count"]


def page_script(folder, mode, goals, api_base):
    with open(PAGE_SCRIPT, encoding="utf-8") as f:
        source = f.read()
    globals_ = {"BENCH_ACCOUNT": account(), "BENCH_MODE": mode, "BENCH_GOALS": goals, "BENCH_API_BASE": api_base,
                **({"BENCH_STRIP": STRIP} if STRIP else {}),
                **({"BENCH_PROFILE": PROFILE} if mode == "map" and PROFILE else {})}
    path = os.path.join(folder, "goalmap_%s.js" % mode)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join("window.%s = %s;\n" % (name, json.dumps(value)) for name, value in globals_.items()) + source)
    return path


def one(shell, script, event):
    """One shell with a fresh profile, until the page reports `event`."""
    with tempfile.TemporaryDirectory(prefix="orvane-goalmap-home-", ignore_cleanup_errors=True) as home:
        env = dict(os.environ, NO_AT_BRIDGE="1", ORVANE_TEST_SCRIPT=script, HOME=home, XDG_DATA_HOME=home + "/data",
                   XDG_CACHE_HOME=home + "/cache", XDG_CONFIG_HOME=home + "/config")
        run = Run([shell], env)
        try:
            return run.wait(lambda e: e["event"] == event, timeout=600)
        finally:
            run.stop()


def line(name, goals, round_, m, floor, load):
    return ("%-9s %4d goals round %d: placed %5.0f ms (%s; floor %s); list asked %4.0f, answered %4.0f, links %5.0f, "
            "engine registered %5.0f, warm-up answered %5.0f, layered sent %5.0f, answered %5.0f (%s request(s)); stalls: first %4.0f, zoom %4.0f, fit %4.0f, list %4.0f, "
            "re-open %4.0f; re-open drawn %4.0f ms, placed %5.0f ms, %d layered request(s), overlay %s; load %.1f"
            % (name, goals, round_ + 1, m["placed"], per_detail(m), floor_text(floor), m["listAsked"], m["listAnswered"], m["links"], m["registered"], m["warmed"],
               m["sent"], m["answer"], m["layouts"], m["first"], m["zoom"], m["fit"], m["list"], m["reopenStall"], m["redrawn"], m["reopen"],
               m["reopenLayouts"], "shown" if m["overlay"] else "none", load)) + profile_text(m)


def profile_text(m):
    """With BENCH_PROFILE: each phase's longest gap between frames split into the page's script (of it, layout reads) and the rest."""
    if not m.get("profiles"):
        return ""
    profiles = m["profiles"]
    parts = []
    for name, p in profiles.items():
        w = p["worst"]
        parts.append("%s: longest gap %4.0f = script %4.0f (layout reads %3.0f, %d tasks) + rest %4.0f; in all %d frames, script %5.0f, reads %4.0f"
                     % (name, w["gap"], w["js"], w["reads"], w["tasks"], w["gap"] - w["js"], p["frames"], p["js"], p["reads"]))
        if name == "fit":
            parts.append("fit frames (gap/script/forced layout, * the view moved): " + " ".join("%d/%d/%d%s" % (f[0], f[1], f[2], "*" if f[3] else "") for f in p["each"]))
    return "\n            " + "\n            ".join(parts)


def repaint_lines(maps):
    """The fitted view's whole repaint as it is and with each paint cost out: medians over the rounds (ms)."""
    if not maps[0].get("repaint"):
        return ""
    rows = ["            fitted view: %s" % maps[0]["repaint"]["fitted"]]
    whole = statistics.median(m["repaint"]["frames"]["none"]["median"] for m in maps)
    for strip in maps[0]["repaint"]["frames"]:
        med = statistics.median(m["repaint"]["frames"][strip]["median"] for m in maps)
        top = statistics.median(m["repaint"]["frames"][strip]["max"] for m in maps)
        rows.append("            repaint of the fitted view, %-10s out: frame median %5.1f ms, longest %5.1f ms, saves %5.1f ms"
                    % (strip, med, top, whole - med))
    return "\n" + "\n".join(rows)


def floor_text(floor):
    return "%5.0f (%s)" % (floor["ms"], per_detail(floor))


def per_detail(m):
    """Detail requests in flight at most, a request's own time and the phase's time per request."""
    return "%d in flight, each %3.0f ms, %4.1f ms per detail" % (m["inFlight"], m["network"], m["each"])


def summarise(name, goals, maps, floors):
    med = lambda key: statistics.median(m[key] for m in maps)
    floor_med = lambda key: statistics.median(f[key] for f in floors)
    floor = floor_med("ms")
    placed_goal, stall_goal = goals_for(goals)
    longest = max(med(key) for key in ("first", "zoom", "fit", "list", "reopenStall"))
    return ("%-9s %4d goals: placed %5.0f ms (ratio to goal %.2f; to the floor %5.0f ms: %.2f, goal %.1f)\n"
            "            floor: each %3.0f ms, %4.1f ms per detail\n"
            "            list asked %4.0f, answered %4.0f, links %5.0f (%2.0f in flight, each %3.0f ms, %4.1f ms per detail),\n"
            "            engine registered %5.0f, warm-up answered %5.0f, layered sent %5.0f, answered %5.0f\n"
            "            longest stall %4.0f ms (ratio to goal %.2f): first open %4.0f, zoom out %4.0f, fit view %4.0f, list %4.0f, re-open %4.0f\n"
            "            re-open drawn after %4.0f ms, placed after %5.0f ms, %s layered request(s)"
            % (name, goals, med("placed"), med("placed") / placed_goal, floor, med("placed") / floor, FLOOR_RATIO_GOAL,
               floor_med("network"), floor_med("each"),
               med("listAsked"), med("listAnswered"), med("links"), med("inFlight"), med("network"), med("each"), med("registered"), med("warmed"), med("sent"), med("answer"),
               longest, longest / stall_goal, med("first"), med("zoom"), med("fit"), med("list"), med("reopenStall"),
               med("redrawn"), med("reopen"), med("reopenLayouts"))) + repaint_lines(maps)


def main():
    shells = {"this": sys.argv[1]}
    if os.environ.get("BENCH_BASELINE"):
        shells = {"baseline": os.environ["BENCH_BASELINE"], **shells}
    api_base = os.environ["ORVANE_API_BASE"]
    start_accessibility_bus()
    loads = [os.getloadavg()[0]]
    summaries = []
    for size in SIZES:
        folder = tempfile.TemporaryDirectory(prefix="orvane-goalmap-shell-")
        standin = start_standin_at(api_base, folder.name)
        try:
            goals = grow(api_base, size)
            map_script = page_script(folder.name, "map", goals, api_base)
            floor_script = page_script(folder.name, "floor", goals, api_base)
            maps = {name: [] for name in shells}
            floors = {name: [] for name in shells}
            for round_ in range(RUNS):
                for name, shell in shells.items():
                    maps[name].append(one(shell, map_script, "map"))
                    floors[name].append(one(shell, floor_script, "floor"))
                    loads.append(os.getloadavg()[0])
                    print(line(name, goals, round_, maps[name][-1], floors[name][-1], loads[-1]), flush=True)
        finally:
            standin.terminate()
            standin.wait(timeout=10)
            folder.cleanup()
        summaries += [summarise(name, goals, maps[name], floors[name]) for name in shells]
    print("\nshell (WebKit), medians over %d rounds; load average (1 min) during the runs: min %.1f, median %.1f, max %.1f; %d cores"
          % (RUNS, min(loads), statistics.median(loads), max(loads), os.cpu_count()))
    print("goals: placed <= 1500 ms at 300 goals, <= 3000 ms at 1000, <= %.1fx the floor; longest stall <= 100 ms at 300, <= 200 ms at 1000"
          % FLOOR_RATIO_GOAL)
    for summary in summaries:
        print(summary)


if __name__ == "__main__":
    main()
