"""A page that opens a thousand HTTP bridge exchanges to 8 MiB answers and never
reads them, plus twenty that are never answered: the shell stays up and keeps
answering, holds neither a thread nor a connection per refused exchange, refuses
the ones beyond a page's share with a clear error, and when the page reloads
every one of its connections is closed."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from exchange_server import ExchangeServer, process_figures  # noqa: E402
from shell import Shell, probe_script  # noqa: E402

HERE = os.path.dirname(__file__)
EXCHANGES = 1000

server = ExchangeServer()
folder = tempfile.TemporaryDirectory(prefix="orvane-exchanges-")
script = probe_script(folder.name, "http_exchanges_probe.js", {"HTTP_BASE": server.base, "EXCHANGES": EXCHANGES})
shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=script,
              extra_env={"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html"),
                         "ORVANE_TEST_HTTP_SCOPE": server.base + "/api/*"})
try:
    shell.report(where=lambda r: r.get("step") == "ready")
    before = process_figures(shell.proc.pid)
    server.release("flood")

    held = shell.report(timeout=240, where=lambda r: r.get("step") == "held")
    during = process_figures(shell.proc.pid)
    assert held["os"] == {"ok": "windows"}, held
    answers = held["answers"]
    assert answers.get("ok", 0) > 0, answers
    refusals = {text: n for text, n in answers.items() if text != "ok"}
    assert refusals and all(text.startswith("too many open requests: a page may hold") for text in refusals), answers
    # Far fewer than one thread or one connection per exchange asked for.
    assert during["threads"] - before["threads"] < 32, (before, during)
    assert during["fds"] - before["fds"] < EXCHANGES // 4, (before, during)
    assert server.open_connections() < EXCHANGES // 4, server.open_connections()

    server.release("reload")
    reloaded = shell.report(timeout=120, where=lambda r: r.get("step") == "reloaded")
    assert reloaded["body"] == "hello" and reloaded["os"] == {"ok": "windows"}, reloaded
    # Every connection of the old page closes (the new page's one has ended too).
    while server.open_connections() != 0:
        assert shell.proc.poll() is None, "the shell ended"
        time.sleep(0.05)
    assert shell.proc.poll() is None, "the shell ended"
finally:
    shell.close()
    server.close()
    folder.cleanup()
