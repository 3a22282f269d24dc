"""Start, memory and page changes of the shell, side by side with the minimal
WebKitGTK program and Chromium's --app window, on the same built front end and
the same tour against the stand-in service: sign-in -> "/" -> "/goal-map" ->
"/analytics" -> "/", five tours. The "floor" is the minimal program under the
switches the shell sets for itself without hardware GL: the least any program
showing this front end through WebKitGTK here needs; "gtk4-cairo" and "gtk4-gl" are the
minimal program built on GTK 4 + WebKitGTK 6.0, composited with WebKit's CPU renderer under
GTK's cairo and GL renderers. Configurations take turns within each round,
each run with a fresh profile. Prints medians, ratios and the machine's load; first paint also as
the processor time the tree spent until then: what the start costs, apart from waiting for a processor.

Run through bench/tour_bench.sh (it builds, makes a private network and a D-Bus
session, and starts Xvfb). Extra shell configurations with WebKit's own environment switches:
BENCH_SHELL_VARIANTS="name:VAR=value,VAR=value;name:...", and shells built from
other commits: BENCH_OTHER_SHELLS="name=<test-hooks binary>;name=...";
BENCH_GTK4_VARIANTS="name:VAR=value,...;..." more of the GTK 4 program over its switches;
BENCH_SKIP="minimal,floor,chromium" leaves configurations out; BENCH_WARM="gtk4-gl,..." runs each
named configuration a second way, "<name> warm": with a Mesa shader cache that lasts across its runs,
filled by one unmeasured tour before the first round, as on a user's second start (the rest of the
profile stays fresh; without it every run is a first start); BENCH_BREAKDOWN=1 prints
each run's memory per process and kind of mapping after one and after five tours.
Besides the PSS it prints each tree's own pages (memory_breakdown.footprint_mib):
the PSS of a library's pages shrinks whenever another program on the machine maps
that library too (another helper's WebKit test, a second Chromium), the own pages
do not, so they compare runs made at different times."""
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "native"))
from standin import account, start_standin_at  # noqa: E402
from shell_startup import SOFTWARE_PATH_SWITCHES, cpu_seconds, descendants, shell_configurations, variants, \
    with_fresh_profile  # noqa: E402
from memory_breakdown import breakdown, footprint_mib, format_breakdown  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "3"))
TOURS = 5
MARK = "ORVANE-BENCH "
TOUR_SCRIPT = os.path.join(HERE, "tour.js")
BREAKDOWN = os.environ.get("BENCH_BREAKDOWN") == "1"
WARM = [name for name in os.environ.get("BENCH_WARM", "").split(",") if name]
# The minimal program built on GTK 4 + WebKitGTK 6.0 (bench/desktop_session_bench.sh sets it
# where those are installed), and the switches it runs under: WebKit's compositing with its
# CPU renderer, the page painted on the processor in four threads.
GTK4_FLOOR = os.environ.get("ORVANE_FLOOR_GTK4_BIN")
CPU_COMPOSITING = {"WEBKIT_SKIA_ENABLE_CPU_RENDERING": "1", "WEBKIT_SKIA_CPU_PAINTING_THREADS": "4"}


def pss_mib(pid, field="Pss:"):
    """Proportional set size of the process and all its descendants (field
    "Pss_Anon:": only its anonymous memory, which the kernel cannot drop and
    read back from the files as it does with libraries' pages)."""
    total = 0
    for p in descendants(pid):
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith(field))
        except OSError:
            pass
    return total / 1024


def page_script(folder):
    """The tour script with the account and tour count set before it."""
    with open(TOUR_SCRIPT, encoding="utf-8") as f:
        source = f.read()
    preamble = "window.BENCH_ACCOUNT = %s;\nwindow.BENCH_TOURS = %d;\n" % (json.dumps(account()), TOURS)
    path = os.path.join(folder, "tour.js")
    with open(path, "w", encoding="utf-8") as f:
        f.write(preamble + source)
    return path


def serve_dist(dist, script):
    """The built front end over HTTP for Chromium, the tour script added to the page."""
    with open(script, encoding="utf-8") as f:
        injected = "<script>%s</script></body>" % f.read()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=dist, **kwargs)

        def log_message(self, *args):
            pass

        def do_GET(self):
            path = self.path.split("?")[0]
            if "." in os.path.basename(path) and os.path.isfile(os.path.join(dist, path.lstrip("/"))):
                return super().do_GET()
            with open(os.path.join(dist, "index.html"), encoding="utf-8") as f:
                body = f.read().replace("</body>", injected).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Run:
    """One configuration started with a fresh profile, followed through the tour."""

    def __init__(self, argv, env):
        self.events = []
        self.cond = threading.Condition()
        self.started = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     errors="replace")
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for line in self.proc.stdout:
            at = line.find(MARK)
            if at < 0:
                continue
            text = line[at + len(MARK):].strip()
            # Chromium adds the message's source after it.
            event = json.JSONDecoder().raw_decode(text)[0]
            event["wall"] = time.monotonic() - self.started
            with self.cond:
                self.events.append(event)
                self.cond.notify_all()

    def wait(self, predicate, timeout=180):
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for event in self.events:
                    if event["event"] == "error":
                        raise RuntimeError("%s: %s" % (self.proc.args[0], event["message"]))
                    if predicate(event):
                        return event
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    raise RuntimeError("no %s in time" % predicate)
                self.cond.wait(left)

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def measure(name, argv, env):
    run = Run(argv, env)
    try:
        painted = run.wait(lambda e: e["event"] == "painted")["wall"]
        # Processor time of the tree until then: what the start costs, apart from waiting for a
        # processor on a busy machine.
        paint_cpu = cpu_seconds(descendants(run.proc.pid))
        memory, anon, footprint = {}, {}, {}
        for tour in (1, TOURS):
            run.wait(lambda e, t=tour: e["event"] == "tour" and e["tour"] == t)
            memory[tour] = pss_mib(run.proc.pid)
            anon[tour] = pss_mib(run.proc.pid, "Pss_Anon:")
            footprint[tour] = footprint_mib(run.proc.pid)
            if BREAKDOWN:
                print(format_breakdown("%s tour %d" % (name, tour), breakdown(run.proc.pid)),
                      flush=True)
        fitted = next((e["wall"] for e in run.events if e["event"] == "fitted"), None)
        repeat, first = {}, {}
        for e in run.events:
            if e["event"] == "page" and e["tour"] > 1:
                repeat.setdefault(e["path"], []).append(e["ms"])
            elif e["event"] == "page":
                first[e["path"]] = e["ms"]
        return {"paint": painted, "paint_cpu": paint_cpu, "fitted": fitted, "pss1": memory[1], "pss5": memory[TOURS],
                "anon1": anon[1], "anon5": anon[TOURS], "own1": footprint[1], "own5": footprint[TOURS],
                "pages": {path: statistics.median(ms) for path, ms in repeat.items()}, "first": first}
    finally:
        run.stop()


def floor_configurations(floor_bin, dist):
    """The minimal program as it is; the floor: the same program under the switches the shell
    picks here; the GTK 4 program composited with WebKit's CPU renderer under GTK's cairo and
    GL renderers, and under the switches of BENCH_GTK4_VARIANTS ("name:VAR=value,...;...")."""
    configs = [("minimal", [floor_bin, dist], {}), ("floor", [floor_bin, dist], SOFTWARE_PATH_SWITCHES)]
    if GTK4_FLOOR:
        for renderer in ("cairo", "gl"):
            configs.append(("gtk4-" + renderer, [GTK4_FLOOR, dist], dict(CPU_COMPOSITING, GSK_RENDERER=renderer)))
        for name, switches in variants("BENCH_GTK4_VARIANTS"):
            configs.append((name, [GTK4_FLOOR, dist], dict(CPU_COMPOSITING, **switches)))
    return configs


def configurations(shell, floor_bin, dist, script, server):
    base = {"NO_AT_BRIDGE": "1", "ORVANE_TEST_SCRIPT": script, "BENCH_SCRIPT": script}
    configs = shell_configurations(shell)
    configs[1:1] = floor_configurations(floor_bin, dist)
    chromium = shutil.which("chromium")
    if chromium:
        url = "http://127.0.0.1:%d/" % server.server_address[1]
        flags = ["--app=" + url, "--window-size=800,600", "--no-first-run", "--no-default-browser-check",
                 "--password-store=basic", "--enable-logging=stderr", "--v=0"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        configs.append(("chromium", [chromium, *flags], {}))
    skipped = os.environ.get("BENCH_SKIP", "").split(",")
    return base, [config for config in configs if config[0] not in skipped]


def with_warm_shader_caches(configs, folder):
    """The configurations with, after each one BENCH_WARM names, "<name> warm": the same with a
    Mesa shader cache of its own in folder, kept across its runs."""
    found = []
    for name, argv, extra in configs:
        found.append((name, argv, extra))
        if name in WARM:
            cache = os.path.join(folder, "mesa-" + name)
            found.append((name + " warm", argv, dict(extra, MESA_SHADER_CACHE_DIR=cache)))
    return found


def start_accessibility_bus():
    """Starts the session's accessibility bus, as a desktop session does at login."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def one(name, argv, env, home):
    argv, env = with_fresh_profile(argv, env, home)
    return measure(name, argv, env)


def main():
    shell, floor_bin, dist = sys.argv[1:4]
    folder = tempfile.TemporaryDirectory(prefix="orvane-tour-")
    api_base = os.environ["ORVANE_API_BASE"]
    standin = start_standin_at(api_base, folder.name)
    script = page_script(folder.name)
    server = serve_dist(dist, script)
    base, configs = configurations(shell, floor_bin, dist, script, server)
    configs = with_warm_shader_caches(configs, folder.name)
    results = {name: [] for name, _, _ in configs}
    start_accessibility_bus()
    loads = [os.getloadavg()[0]]
    try:
        # The kept shader caches are filled first, by one unmeasured tour each.
        for name, argv, extra in configs:
            if "MESA_SHADER_CACHE_DIR" in extra:
                with tempfile.TemporaryDirectory(prefix="orvane-tour-home-", ignore_cleanup_errors=True) as home:
                    one(name, argv, {**os.environ, **base, **extra}, home)
        for round_ in range(RUNS):
            for name, argv, extra in configs:
                with tempfile.TemporaryDirectory(prefix="orvane-tour-home-", ignore_cleanup_errors=True) as home:
                    results[name].append(one(name, argv, {**os.environ, **base, **extra}, home))
                loads.append(os.getloadavg()[0])
            print("round %d of %d done, load %.1f" % (round_ + 1, RUNS, loads[-1]), file=sys.stderr)
    finally:
        server.shutdown()
        standin.terminate()
        standin.wait(timeout=10)
        folder.cleanup()
    report(results, loads)


def median_of(runs, pick):
    values = [v for v in (pick(r) for r in runs) if v is not None]
    return statistics.median(values) if values else None


def report(results, loads):
    print("runs: %d of each, interleaved; load average (1 min) during the runs: min %.1f, median %.1f, max %.1f; %d cores"
          % (RUNS, min(loads), statistics.median(loads), max(loads), os.cpu_count()))
    paths = ["/", "/goal-map", "/analytics"]
    print("%-22s %9s %9s %9s %9s %9s %7s  %s" % ("configuration", "paint ms", "CPU ms", "fitted ms", "PSS1 MiB",
                                                 "PSS5 MiB", "growth", "  ".join("%s ms" % p for p in paths)))
    med = {}
    for name, runs in results.items():
        m = {key: median_of(runs, lambda r, k=key: r[k]) for key in ("paint", "paint_cpu", "fitted", "pss1", "pss5", "anon1", "anon5", "own1", "own5")}
        m["growth"] = median_of(runs, lambda r: r["pss5"] / r["pss1"] - 1)
        m["own_growth"] = median_of(runs, lambda r: r["own5"] / r["own1"] - 1 if r["own1"] else None)
        m["pages"] = {p: median_of(runs, lambda r, p=p: r["pages"].get(p)) for p in paths}
        m["first"] = {p: median_of(runs, lambda r, p=p: r["first"].get(p)) for p in paths}
        med[name] = m
        fitted = "%9.0f" % (m["fitted"] * 1000) if m["fitted"] else "%9s" % "-"
        print("%-22s %9.0f %9.0f %s %9.0f %9.0f %6.1f%%  %s" % (
            name, m["paint"] * 1000, m["paint_cpu"] * 1000, fitted, m["pss1"], m["pss5"], m["growth"] * 100,
            "  ".join("%*.0f" % (len(p) + 3, m["pages"][p]) for p in paths)))
        print("%-22s   first visits (tour 1): %s" % ("", "  ".join(
            "%s %.0f ms" % (p, m["first"][p]) for p in paths if m["first"][p] is not None)))
        print("%-22s   anonymous memory (of the PSS): %.0f MiB after one tour, %.0f after %d" % (
            "", m["anon1"], m["anon5"], TOURS))
        if m["own1"] is not None:
            print("%-22s   own pages (the tree alone on the machine): %.0f MiB after one tour, %.0f after %d" % (
                "", m["own1"], m["own5"], TOURS))
        spread = "  ".join("%.0f/%.0f/%.0f/%.0f/%s" % (r["paint"] * 1000, r["paint_cpu"] * 1000, r["pss1"], r["pss5"],
                                                       "-" if r["own1"] is None else "%.0f" % r["own1"]) for r in runs)
        print("%-22s   each run (paint ms/CPU ms/PSS1/PSS5/own pages 1): %s" % ("", spread))
    if "shell" not in med:
        return
    shell = med["shell"]
    if "chromium" in med:
        c = med["chromium"]
        print("shell / chromium: first paint %.2fx (goal <= 0.6)   PSS after one tour %.2fx (goal <= 0.7)"
              % (shell["paint"] / c["paint"], shell["pss1"] / c["pss1"]))
        if shell["own1"] is not None and c["own1"] is not None:
            print("shell / chromium: own pages after one tour %.2fx, after %d tours %.2fx"
                  % (shell["own1"] / c["own1"], TOURS, shell["own5"] / c["own5"]))
    floor = med.get("floor")
    if floor and "chromium" in med and floor["own1"] is not None and med["chromium"]["own1"] is not None:
        print("floor / chromium: first paint %.2fx   own pages after one tour %.2fx (what the shell could reach at best)"
              % (floor["paint"] / med["chromium"]["paint"], floor["own1"] / med["chromium"]["own1"]))
    f = med.get("minimal")
    if f:
        print("shell / minimal:  first paint %.2fx (goal <= 1.0)   PSS after one tour %.2fx"
              % (shell["paint"] / f["paint"], shell["pss1"] / f["pss1"]))
    own = "" if shell["own_growth"] is None else ", own pages %.1f%%" % (shell["own_growth"] * 100)
    print("shell growth over %d tours: PSS %.1f%%%s (goal <= 10%%)" % (TOURS, shell["growth"] * 100, own))


if __name__ == "__main__":
    main()
