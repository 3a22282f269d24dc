"""Without a display the shell exits with 101 and one line on stderr."""
import os
import subprocess

env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
result = subprocess.run([os.environ["ORVANE_BIN"]], env=env, capture_output=True, text=True)
assert result.returncode == 101, (result.returncode, result.stderr)
lines = result.stderr.splitlines()
assert len(lines) == 1 and "display" in lines[0], lines
print("ok")
