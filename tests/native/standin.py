"""The stand-in service and its demo accounts for the native end-to-end tests."""
import json
import os
import re
import subprocess
import time
import urllib.parse
import urllib.request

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
    deadline = time.monotonic() + 60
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


def stop_standin(proc, *folders):
    """Stops the stand-in and removes the test's temporary folders."""
    proc.terminate()
    proc.wait(timeout=10)
    for folder in folders:
        folder.cleanup()


def call(api_base, path, body=None, token=None):
    """One JSON request (a POST when it has a body); answers the decoded answer."""
    request = urllib.request.Request(api_base + path, data=json.dumps(body).encode() if body is not None else None,
                                     headers={"Content-Type": "application/json"})
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=10) as answer:
        return json.load(answer)


def sign_in(api_base, who):
    """The access token of an account from `account`."""
    return call(api_base, "/auth/login", {"login": who["user_code"], "password": who["password"]})["access_token"]
