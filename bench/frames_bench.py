"""Frame rate of the shell, the floor (the minimal WebKitGTK program under the shell's
switches), the minimal program built on GTK 4 composited with WebKit's CPU renderer (under
GTK's cairo and GL renderers, as in the tour bench) and Chromium's --app window on the same
built front end and stand-in, at 1280x800: panning the goal map with 5 goals (the demo account)
and with 300 (the administrator's account, grown to 300 goals first), scrolling the
"我的" page's plans tab, the analytics page, the goal page's list view (the 300 goals)
and the administrators' template table (grown to 60 rows), and opening and closing the home
page's check-in sheet, one step per animation frame (bench/frames.js). Prints the
frames per second and the 95th-percentile frame time of each, median over the
rounds, their ratios to Chromium, and the load average. Configurations take turns
within each round, each run with a fresh profile.

BENCH_SCENARIOS (default "pan5,pan300,plans,analytics,goallist,admin,sheet") picks scenarios;
BENCH_STRIP ("shadows,filters,gradients,svg,text,radii,dimming,dots,edges") runs each scenario
again with that paint cost removed ("layers": with the map's viewport and the content area on
layers of their own instead; "shadowswap": with the other look's shadows, the shell's sharp rings
in the others and the browsers' blurs in the shell); BENCH_SHELL_VARIANTS / BENCH_OTHER_SHELLS /
BENCH_GTK4_VARIANTS add configurations as in the tour bench; BENCH_SKIP="chromium,shell" leaves
configurations out; BENCH_SHOTS=<folder> saves a picture of each scenario's page
as the run enters it. Run through bench/frames_bench.sh."""
import json
import mmap
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "native"))
from standin import account, call, sign_in, start_standin_at  # noqa: E402
from shell_startup import cpu_seconds, descendants, shell_configurations, with_fresh_profile  # noqa: E402
from tour_bench import Run, floor_configurations, serve_dist, start_accessibility_bus  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "3"))
FRAMES = int(os.environ.get("BENCH_FRAMES", "120"))
WIDTH, HEIGHT = 1280, 800
BIG_MAP_GOALS = 300
TEMPLATE_ROWS = 60
SCENARIOS = os.environ.get("BENCH_SCENARIOS", "pan5,pan300,plans,analytics,goallist,admin,sheet").split(",")
STRIP = [s for s in os.environ.get("BENCH_STRIP", "").split(",") if s]
SHOTS = os.environ.get("BENCH_SHOTS")  # a folder: a picture of each scenario's page before it runs
# Which account each scenario runs under, and its name in the page script.
ACCOUNT_OF = {"pan5": "demo_user", "pan300": "demo_admin", "goallist": "demo_admin", "admin": "demo_admin"}
PAGE_SCENARIO = {"pan5": "pan", "pan300": "pan"}


def grow_map(api_base, who, goals):
    """Root goals with nine sub-goals each under the account until it has `goals`."""
    token = sign_in(api_base, who)
    have = call(api_base, "/goals", token=token)["total_count"]
    while have < goals:
        root = call(api_base, "/goals", {"title": "根目标 %d" % have, "goal_type": "rollup", "parent_id": None},
                    token)
        have += 1
        for sub in range(min(9, goals - have)):
            call(api_base, "/goals", {"title": "子目标 %d-%d" % (have, sub + 1), "goal_type": "rollup",
                                      "parent_id": root["id"]}, token)
            have += 1


def grow_templates(api_base, who, rows):
    """Habit templates in the library until it has `rows`, for a table taller than the window."""
    token = sign_in(api_base, who)
    have = len(call(api_base, "/admin/templates", token=token))
    for n in range(have, rows):
        call(api_base, "/admin/templates", {"name": "模板 %d" % n, "category": "测试", "icon": "⭐",
                                            "frequency_type": "daily", "target_count": 1, "sort_order": n,
                                            "is_preset": n % 2 == 0}, token)


def page_script(folder, who, scenarios):
    with open(os.path.join(HERE, "frames.js"), encoding="utf-8") as f:
        source = f.read()
    settings = {"BENCH_ACCOUNT": account(who), "BENCH_SCENARIOS": scenarios, "BENCH_STRIP": STRIP,
                "BENCH_FRAMES": FRAMES, "BENCH_WIDTH": WIDTH, "BENCH_HEIGHT": HEIGHT, "BENCH_SHOTS": bool(SHOTS)}
    path = os.path.join(folder, "frames-%s.js" % who)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join("window.%s = %s;\n" % (k, json.dumps(v)) for k, v in settings.items()) + source)
    return path


def size_window(pid, width, height):
    """Resizes the run's top-level window to width x height (xdotool, by process)."""
    for candidate in [pid] + [int(p) for p in subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                                                              text=True).stdout.split()]:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(candidate)],
                               capture_output=True, text=True).stdout.split()
        for window in found:
            subprocess.run(["xdotool", "windowmove", window, "0", "0", "windowsize", window, str(width),
                            str(height)], check=False)
        if found:
            return
    raise RuntimeError("no window of %d to size" % pid)


def is_page_process(pid):
    """A process that lays out and paints the page: WebKit's web process or a Chromium renderer."""
    try:
        with open("/proc/%d/cmdline" % pid) as f:
            command = f.read()  # Chromium's children rewrite theirs as one string
    except OSError:
        return False
    return os.path.basename(command.split("\0")[0]) == "WebKitWebProcess" or " --type=renderer" in \
        command.replace("\0", " ")


def cpu_parts(pid):
    """Processor time so far of the program's page processes, of the rest of its tree and of
    its X server, in seconds."""
    tree = descendants(pid)
    page = [p for p in tree if is_page_process(p)]
    return {"page": cpu_seconds(page), "rest": cpu_seconds([p for p in tree if p not in page]),
            "x": cpu_seconds(x_server_pids())}


def x_server_pids():
    found = subprocess.run(["pgrep", "-x", "Xvfb"], capture_output=True, text=True).stdout.split()
    display = os.environ.get("DISPLAY", "")
    mine = []
    for pid in found:  # the server of this run: the one with our display number
        try:
            with open("/proc/%s/cmdline" % pid) as f:
                if display in f.read().split("\0"):
                    mine.append(int(pid))
        except OSError:
            pass
    return mine


def take_shot(file_name):
    """The top left WIDTH x HEIGHT of the screen into the BENCH_SHOTS folder; later rounds get a number."""
    path = os.path.join(SHOTS, file_name)
    for round_ in range(2, 100):
        if not os.path.exists(path):
            break
        path = os.path.join(SHOTS, "%s-%d.png" % (file_name[:-4], round_))
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+0+0" % (WIDTH, HEIGHT), path], check=True)


def measure(name, argv, env):
    run = Run(argv, env)
    try:
        run.wait(lambda e: e["event"] == "signed-in")
        # The window's own frame (Chromium draws one) takes from the page's size:
        # grow the window by what the page is short of, until it has the size.
        width, height = WIDTH, HEIGHT
        handled = set()
        size_window(run.proc.pid, width, height)
        while True:
            event = run.wait(lambda e: e["event"] in ("size", "sized") and id(e) not in handled)
            handled.add(id(event))
            if event["event"] == "sized":
                break
            width, height = width + WIDTH - event["width"], height + HEIGHT - event["height"]
            size_window(run.proc.pid, width, height)
        # Processor time of the program's process tree and the X server over each
        # measured stretch: the page idles a second on either side of it, so the
        # moment the mark is read matters little.
        marks = {}
        while True:
            event = run.wait(lambda e: e["event"] in ("begin", "end", "done", "shot") and id(e) not in handled,
                             timeout=900)
            handled.add(id(event))
            if event["event"] == "done":
                break
            if event["event"] == "shot":
                take_shot("%s-%s.png" % (name, event["scenario"]))
                continue
            marks.setdefault(event["event"], []).append(cpu_parts(run.proc.pid))
        frames = [e for e in run.events if e["event"] == "frames"]
        for event, begin, end in zip(frames, marks["begin"], marks["end"]):
            parts = {part: (end[part] - begin[part]) * 1000 / FRAMES for part in end}
            event["cpu"] = sum(parts.values())
            event["cpu_parts"] = parts
        return frames
    finally:
        run.stop()


def configurations(shell, floor_bin, server):
    configs = shell_configurations(shell)
    # The minimal program as it is composites through GL on the processor, far below the rest.
    configs[1:1] = [c for c in floor_configurations(floor_bin, server["dist"]) if c[0] != "minimal"]
    chromium = shutil.which("chromium")
    if chromium:
        flags = ["--app=" + server["url"], "--window-size=%d,%d" % (WIDTH, HEIGHT), "--no-first-run",
                 "--no-default-browser-check", "--password-store=basic", "--enable-logging=stderr", "--v=0"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        configs.append(("chromium", [chromium, *flags], {}))
    skipped = os.environ.get("BENCH_SKIP", "").split(",")
    return [c for c in configs if c[0] not in skipped]


def one(name, argv, env, script):
    with tempfile.TemporaryDirectory(prefix="orvane-frames-home-", ignore_cleanup_errors=True) as home:
        argv, env = with_fresh_profile(argv, dict(env, NO_AT_BRIDGE="1", ORVANE_TEST_SCRIPT=script,
                                                  BENCH_SCRIPT=script), home)
        return measure(name, argv, env)


def main():
    shell, floor_bin, dist = sys.argv[1:4]
    folder = tempfile.TemporaryDirectory(prefix="orvane-frames-")
    api_base = os.environ["ORVANE_API_BASE"]
    standin = start_standin_at(api_base, folder.name)
    groups = {}  # account -> page scenarios, in the asked order
    for scenario in SCENARIOS:
        who = ACCOUNT_OF.get(scenario, "demo_user")
        groups.setdefault(who, []).append(PAGE_SCENARIO.get(scenario, scenario))
    if "demo_admin" in groups:
        grow_map(api_base, account("demo_admin"), BIG_MAP_GOALS)
    if "admin" in SCENARIOS:
        grow_templates(api_base, account("demo_admin"), TEMPLATE_ROWS)
    scripts = {who: page_script(folder.name, who, names) for who, names in groups.items()}
    # Chromium gets the page over HTTP with the script of its run added; one server per account.
    servers = {who: serve_dist(dist, script) for who, script in scripts.items()}
    start_accessibility_bus()
    results = {}
    loads = [os.getloadavg()[0]]
    try:
        for round_ in range(RUNS):
            for who, script in scripts.items():
                server = {"dist": dist, "url": "http://127.0.0.1:%d/" % servers[who].server_address[1]}
                for name, argv, extra in configurations(shell, floor_bin, server):
                    for event in one(name, argv, {**os.environ, **extra}, script):
                        scenario = "pan%d" % (5 if who == "demo_user" else BIG_MAP_GOALS) \
                            if event["scenario"] == "pan" else event["scenario"]
                        results.setdefault((scenario, event["strip"]), {}).setdefault(name, []).append(event)
                        print("  %s %s %s: %.1f fps, p95 %.0f ms, cpu %.0f ms a frame (%s), load %.1f" % (
                            name, scenario, event["strip"], event["fps"], event["p95"], event["cpu"],
                            describe_parts(event["cpu_parts"]),
                            os.getloadavg()[0]),
                            file=sys.stderr, flush=True)
                    loads.append(os.getloadavg()[0])
            print("round %d of %d done, load %.1f" % (round_ + 1, RUNS, loads[-1]), file=sys.stderr, flush=True)
    finally:
        for server in servers.values():
            server.shutdown()
        standin.terminate()
        standin.wait(timeout=10)
        folder.cleanup()
    report(results, loads)


def shared_bitmap_fill_ms(fresh, rounds=20):
    """Milliseconds to fill a page-sized (WIDTH x HEIGHT x 4 bytes) shared bitmap, a fresh one
    each time (mapped and faulted in anew, as a frame drawn without compositing is) or one
    kept across fills. On a virtual machine whose page faults are dear the two lie far apart."""
    size = WIDTH * HEIGHT * 4
    pixels = b"\xff" * size
    kept = None
    started = time.perf_counter()
    for _ in range(rounds):
        if fresh or kept is None:
            fd = os.memfd_create("frame")
            os.ftruncate(fd, size)
            kept = mmap.mmap(fd, size)
            os.close(fd)
        kept[:] = pixels
        if fresh:
            kept.close()
    return (time.perf_counter() - started) * 1000 / rounds


def describe_parts(parts):
    return "page %.0f, rest %.0f, X %.0f" % (parts["page"], parts["rest"], parts["x"])


def report(results, loads):
    print("runs: %d of each, interleaved, %d frames each, %dx%d; load average (1 min) during the runs: "
          "min %.1f, median %.1f, max %.1f; %d cores"
          % (RUNS, FRAMES, WIDTH, HEIGHT, min(loads), statistics.median(loads), max(loads), os.cpu_count()))
    print("this machine fills a fresh %dx%d shared bitmap in %.1f ms, a kept one in %.1f ms"
          % (WIDTH, HEIGHT, shared_bitmap_fill_ms(fresh=True), shared_bitmap_fill_ms(fresh=False)))
    print("processor time a frame: the page's processes (WebKit's web process, Chromium's renderers), the rest of "
          "the program's tree, the X server")
    print("%-10s %-10s %-24s %7s %8s %10s %12s  %-26s  %s" % (
        "scenario", "removed", "configuration", "fps", "p95 ms", "x chromium", "cpu ms/frame", "of which",
        "each run (fps)"))
    for (scenario, strip), by_config in results.items():
        chromium = by_config.get("chromium")
        base = statistics.median(e["fps"] for e in chromium) if chromium else None
        for name, events in by_config.items():
            fps = statistics.median(e["fps"] for e in events)
            p95 = statistics.median(e["p95"] for e in events)
            cpu = statistics.median(e["cpu"] for e in events)
            parts = {part: statistics.median(e["cpu_parts"][part] for e in events) for part in events[0]["cpu_parts"]}
            ratio = "%10.2f" % (fps / base) if base else "%10s" % "-"
            print("%-10s %-10s %-24s %7.1f %8.1f %s %12.0f  %-26s  %s" % (
                scenario, strip, name, fps, p95, ratio, cpu, describe_parts(parts),
                " ".join("%.0f" % e["fps"] for e in events)))
    for scenario in ("pan5", "pan300", "plans", "analytics", "sheet"):
        shell = results.get((scenario, "none"), {}).get("shell")
        chromium = results.get((scenario, "none"), {}).get("chromium")
        if shell and chromium:
            fps = statistics.median(e["fps"] for e in shell)
            base = statistics.median(e["fps"] for e in chromium)
            print("%s: shell %.1f fps, chromium %.1f fps, %.2fx (goal >= 0.8)" % (scenario, fps, base, fps / base))


if __name__ == "__main__":
    main()
