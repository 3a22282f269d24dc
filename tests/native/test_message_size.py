"""The page refuses a bridge message larger than the limit in UTF-8 bytes
itself, whatever characters it holds, without handing it to the shell; one at
the limit goes through to the shell."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from shell import Shell, probe_script  # noqa: E402

HERE = os.path.dirname(__file__)
SHELL_FULL = "IPC call refused: the page already waits for 256 answers"  # it reached the shell
TOO_LARGE = "IPC call refused: the message is larger than 1 MiB"

folder = os.path.join(os.environ.get("TMPDIR", "/tmp"), "orvane-size-%d" % os.getpid())
os.makedirs(folder)
shell = Shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=probe_script(folder, "message_size_probe.js", {}),
              extra_env={"ORVANE_TEST_PAGE": os.path.join(HERE, "bridge_page.html")})
try:
    got = shell.report(where=lambda r: r.get("step") == "sizes")["got"]
    expected = {}
    for name in ("ascii", "han", "emoji"):
        expected[name + " at the limit"] = SHELL_FULL
        expected[name + " one byte over"] = TOO_LARGE
    expected["1048376 han"] = TOO_LARGE
    assert got == expected, got
    print("ok")
finally:
    shell.close()
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))
    os.rmdir(folder)
