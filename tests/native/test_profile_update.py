"""The update card of the "我的" page in the real shell against the stand-in: a
published version whose installer is missing fails with the shell's HTTP error and
offers a retry; the next published version downloads from the stand-in's
/releases/ with progress shown on the card, its installer starts and the shell
exits with code 0."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from shell import HANG_S, probe_script, wait_until  # noqa: E402
from standin import account, call, sign_in, standin_run  # noqa: E402

# 32 MB, so the download arrives in many pieces and the card renders some of them; the
# script leaves a marker in $HOME.
INSTALLER = ("#!/bin/sh\necho installed > \"$HOME/installer-ran\"\nexit 0\n" + ("#" * 1023 + "\n") * 32768).encode()


def releases_folder(folder):
    """Where the stand-in serves installers from: /releases/ of the service."""
    os.mkdir(os.path.join(folder, "releases"))
    return os.path.join(folder, "releases")


api = os.environ["ORVANE_API_BASE"]
with standin_run("orvane-update-", api, lambda folder: ("--releases", releases_folder(folder))) as run:
    releases = os.path.join(run.folder, "releases")
    admin = sign_in(api, account("demo_admin"))
    call(api, "/admin/app/updates", {"version": "9.9.9", "notes": "先发布，安装包稍后上传"}, admin)
    probe = probe_script(run.folder, "profile_update_probe.js", {"ORVANE_UPDATE_TOKEN": sign_in(api, account())})
    shell = run.shell(os.environ["ORVANE_TESTHOOKS_BIN"], script=probe)

    steps = ("offer", "failed", "update-failed")
    offer = shell.report(where=lambda r: r.get("step") in steps)
    assert offer["step"] == "offer", offer
    assert "将下载安装包并启动安装向导" in offer["card"], offer
    failed = shell.report(where=lambda r: r.get("step") in steps)
    assert failed["step"] == "failed", failed
    assert "下载失败：安装包不存在（404）" in failed["card"] and "立即更新" in failed["card"], failed

    with open(os.path.join(releases, "Orvane_9.9.10_x64-setup.exe"), "wb") as f:
        f.write(INSTALLER)
    call(api, "/admin/app/updates", {"version": "9.9.10", "notes": "带安装包"}, admin)

    progress = []
    deadline = time.monotonic() + HANG_S
    while shell.proc.poll() is None and time.monotonic() < deadline:
        try:
            report = shell.report(timeout=1, where=lambda r: r.get("step") in ("progress", "update-failed"))
        except AssertionError:
            continue
        assert report["step"] == "progress", report
        progress.append(report["pct"])
    code = shell.wait_exit()
    assert code == 0, "exit code %d; stderr: %s" % (code, shell.stderr[-20:])
    # The shell may end before the card renders later events (on a fast machine the whole
    # download can land between two renders): the percentages seen start at 0 and only
    # grow. The events' own sequence up to 100 is the updater tests' to check.
    assert progress and progress[0] == 0 and progress == sorted(progress), progress
    marker = os.path.join(shell.home.name, "installer-ran")
    wait_until(lambda: os.path.exists(marker), "run of the installer")
    with open(os.path.join(shell.data_dir, "update-setup.exe"), "rb") as f:
        assert f.read() == INSTALLER
    print("ok", progress)
