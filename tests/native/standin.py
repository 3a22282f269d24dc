"""The stand-in service and its demo accounts for the native end-to-end tests."""
import contextlib
import json
import os
import re
import subprocess
import tempfile
import time
import urllib.parse
import urllib.request

from shell import HANG_S, Handshake, Shell

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def account(name="demo_user"):
    """An account of the stand-in's example settings: demo_user or demo_admin."""
    with open(os.path.join(ROOT, "service", "settings.example.json"), encoding="utf-8") as f:
        return json.load(f)[name]


def start_standin(folder, host="127.0.0.1", port=0, extra_args=()):
    """The stand-in on host:port (port 0: a free one), its database and log in folder.
    Answers the process and its API base once it listens."""
    log_path = os.path.join(folder, "standin.log")
    with open(log_path, "w") as log:
        proc = subprocess.Popen([os.environ["ORVANE_STANDIN_BIN"], "--host", host, "--port", str(port),
                                 "--db", os.path.join(folder, "standin.sqlite3"), *extra_args],
                                stdout=log, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + HANG_S
    while time.monotonic() < deadline:
        with open(log_path, encoding="utf-8") as f:
            found = re.search(r"listening on (http://\S+)", f.read())
        if found:
            return proc, found.group(1) + "/api/v1"
        if proc.poll() is not None:
            break
        time.sleep(0.1)
    proc.kill()
    proc.wait()
    with open(log_path, encoding="utf-8") as f:
        raise AssertionError("the stand-in did not start on %s:%s (is it in use?):\n%s" % (host, port, f.read()))


def start_standin_at(api_base, folder, extra_args=()):
    """The stand-in on the address the embedded front end was built with."""
    url = urllib.parse.urlsplit(api_base)
    proc, _ = start_standin(folder, url.hostname, url.port, extra_args)
    return proc


class StandinRun:
    """A test's folder, its stand-in (`proc` at `api_base`) and what the test starts
    through it; `standin_run` ends them all."""

    def __init__(self, folder, stack):
        self.folder = folder
        self._stack = stack
        self.proc = None
        self.api_base = None

    def shell(self, *args, **kwargs):
        """A shell (the arguments of `Shell`), closed at the end of the run if it still runs."""
        started = Shell(*args, **kwargs)
        self._stack.callback(started.close)
        return started

    def handshake(self):
        """A `Handshake` for the run's probes, closed at the end of the run."""
        started = Handshake()
        self._stack.callback(started.close)
        return started

    def home(self):
        """A home folder that several shells of the run share, removed at its end."""
        home = tempfile.TemporaryDirectory(prefix="orvane-native-", ignore_cleanup_errors=True)
        self._stack.callback(home.cleanup)
        return home


@contextlib.contextmanager
def standin_run(prefix, api_base=None, extra_args=()):
    """A temporary folder and the stand-in with its data in it, on api_base (the address
    the embedded front end was built with) or else on a free port. `extra_args` may be a
    function of the folder's path. On leaving, whatever happened: the run's shells are
    closed, the stand-in is stopped and the folders are removed, in that order."""
    with contextlib.ExitStack() as stack:
        folder = stack.enter_context(tempfile.TemporaryDirectory(prefix=prefix, ignore_cleanup_errors=True))
        run = StandinRun(folder, stack)
        args = extra_args(folder) if callable(extra_args) else extra_args
        if api_base:
            run.proc, run.api_base = start_standin_at(api_base, folder, args), api_base
        else:
            run.proc, run.api_base = start_standin(folder, extra_args=args)
        stack.callback(_stop, run.proc)
        yield run


def _stop(proc):
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def call(api_base, path, body=None, token=None):
    """One JSON request (a POST when it has a body); answers the decoded answer."""
    request = urllib.request.Request(api_base + path, data=json.dumps(body).encode() if body is not None else None,
                                     headers={"Content-Type": "application/json"})
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=HANG_S) as answer:
        return json.load(answer)


def sign_in(api_base, who):
    """The access token of an account from `account`."""
    return call(api_base, "/auth/login", {"login": who["user_code"], "password": who["password"]})["access_token"]
