"""What the shell holds while a page keeps many HTTP bridge exchanges open and
after that page reloads: threads, open descriptors and resident memory of the
shell process, and the connections the server still sees.

The page (tests/native/http_exchanges_probe.js) asks for EXCHANGES answers of
8 MiB and never reads them, plus twenty that are never answered, then reloads.
Each shell given (a test-hooks build, tests/native/orvane_testhooks) runs in
turn for every round, so that the machine's load falls on all alike.

  xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/http_exchanges.py SHELL [SHELL ...]
      [--rounds N] [--exchanges N]
"""
import argparse
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NATIVE = os.path.join(HERE, "..", "tests", "native")
sys.path.insert(0, NATIVE)
from exchange_server import ExchangeServer, process_figures  # noqa: E402
from shell import Shell, probe_script  # noqa: E402

SETTLE_SECONDS = 30  # how long to wait for the connections to close after the reload


def one_run(binary, exchanges):
    server = ExchangeServer()
    folder = tempfile.TemporaryDirectory(prefix="orvane-bench-")
    script = probe_script(folder.name, "http_exchanges_probe.js", {"HTTP_BASE": server.base, "EXCHANGES": exchanges})
    shell = Shell(binary, script=script, extra_env={"ORVANE_TEST_PAGE": os.path.join(NATIVE, "bridge_page.html"),
                                                    "ORVANE_TEST_HTTP_SCOPE": server.base + "/api/*"})
    result = {}
    try:
        shell.report(where=lambda r: r.get("step") == "ready")
        result["start"] = process_figures(shell.proc.pid)
        server.release("flood")
        held = shell.report(timeout=600, where=lambda r: r.get("step") == "held")
        time.sleep(2)  # let the admitted transfers fill what they may buffer
        result["held"] = dict(process_figures(shell.proc.pid), connections=server.open_connections(),
                              admitted=held["answers"].get("ok", 0))
        server.release("reload")
        shell.report(timeout=300, where=lambda r: r.get("step") == "reloaded")
        deadline = time.monotonic() + SETTLE_SECONDS
        while server.open_connections() and time.monotonic() < deadline:
            time.sleep(0.1)
        result["reloaded"] = dict(process_figures(shell.proc.pid), connections=server.open_connections())
    except (AssertionError, FileNotFoundError, ProcessLookupError) as error:
        result["failed"] = "exit %s: %s" % (shell.proc.poll(), str(error).splitlines()[0])
    finally:
        shell.close()
        server.close()
        folder.cleanup()
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("shells", nargs="+")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--exchanges", type=int, default=1000)
    args = parser.parse_args()
    runs = {binary: [] for binary in args.shells}
    loads = []
    for _ in range(args.rounds):
        for binary in args.shells:
            loads.append(os.getloadavg()[0])
            runs[binary].append(one_run(binary, args.exchanges))
    print("page asks for %d unread 8 MiB answers + 20 never answered, then reloads; %d rounds; "
          "load average (1 min) during the runs: %.1f-%.1f on %d CPUs"
          % (args.exchanges, args.rounds, min(loads), max(loads), os.cpu_count()))
    for binary, results in runs.items():
        print("\n%s" % binary)
        failed = [r["failed"] for r in results if "failed" in r]
        if failed:
            print("  failed runs: %d of %d (%s)" % (len(failed), len(results), "; ".join(failed)))
        ok = [r for r in results if "failed" not in r]
        if not ok:
            continue
        for step in ("start", "held", "reloaded"):
            figures = [r[step] for r in ok]
            median = lambda key: statistics.median(f[key] for f in figures)  # noqa: E731
            line = "  %-9s threads %5.0f   fds %5.0f   RSS %7.1f MiB" % (
                step, median("threads"), median("fds"), median("rss_kib") / 1024)
            if "connections" in figures[0]:
                line += "   server connections %5.0f" % median("connections")
            if "admitted" in figures[0]:
                line += "   exchanges admitted %5.0f" % median("admitted")
            print(line)


if __name__ == "__main__":
    main()
