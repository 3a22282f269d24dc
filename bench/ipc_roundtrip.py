"""IPC round trip (invoke of platform_os) against a fetch of a small embedded
file, both timed inside the page of the real shell. Prints the ratio.

Run through bench/shell_bench.sh (it builds and starts Xvfb)."""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "..", "tests", "native", "bridge_page.html")


def main():
    shell = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="orvane-bench-", ignore_cleanup_errors=True) as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   ORVANE_TEST_SCRIPT=os.path.join(HERE, "ipc_probe.js"), ORVANE_TEST_PAGE=PAGE, NO_AT_BRIDGE="1")
        proc = subprocess.Popen([shell], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            for line in proc.stdout:
                if "ORVANE-BENCH " in line:
                    result = json.loads(line.split("ORVANE-BENCH ", 1)[1])
                    break
            else:
                sys.exit("the shell ended without figures")
        finally:
            proc.kill()
            proc.wait()
    for name in ("invoke", "fetch"):
        r = result[name]
        print("%-7s median %.3f ms   p99 %.3f ms (batch means)   %8.0f calls/s" % (name, r["median"], r["p99"], r["perSecond"]))
    print("ratio  invoke/fetch median %.2fx   (goal: invoke median under 0.2 ms)"
          % (result["invoke"]["median"] / result["fetch"]["median"]))


if __name__ == "__main__":
    main()
