#!/usr/bin/env python3
"""Time to the first shown frame and peak memory of the application opening long plans.

Writes three project files, a 10-second plan, a 10-hour plan and a plan of 5 000 blocks, and
starts each given application build on each of them N times, in turns, so that a change in the
machine's load touches all of them alike. Reports the median time from starting the process to
its "first frame" line on standard output and the median peak resident memory, and the memory
against that of the 10-second plan of the same build. The application opens the project given
as its first argument, prints "first frame" and quits when ORVANE_EXIT_AFTER_FIRST_FRAME is set
(launcher/main.cpp).

    bench/longplans.py [-n 5] APP [APP ...]

An APP is the path of an `orvane` executable, optionally labelled: `before=/tmp/before/orvane`.
Runs under whatever QT_QPA_PLATFORM the environment sets (offscreen when it sets none); for a real
X server start it under `xvfb-run -s '-screen 0 1600x1000x24'`. Every run gets its own data,
config and cache folders, so no recovery copy or setting reaches the user's.
"""

import argparse
import json
import math
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from projectfiles import block, project
from startup import peak_memory


def plans():
    """The plans, by name, Axis 1 swinging and the gripper closing and opening: the first two
    valid, the 5 000 blocks more than the board's flash holds."""
    short = [block(1, "axis1", 0, 2, 45), block(2, "gripper", 3, 1, 0, "grip"),
             block(3, "axis1", 5, 2, 135), block(4, "gripper", 8, 1, 90, "release")]
    hours = []
    # One swing every ten minutes for ten hours.
    for i in range(61):
        hours.append(block(i + 1, "axis1", i * 600.0, 2, 45 if i % 2 == 0 else 135))
    many = []
    for i in range(5000):
        if i % 2 == 0:
            many.append(block(i + 1, "axis1", (i // 2) * 1.2, 1, 45 if i % 4 == 0 else 135))
        else:
            grip = i % 4 == 1
            many.append(block(i + 1, "gripper", (i // 2) * 1.2 + 0.1, 1, 0 if grip else 90,
                              "grip" if grip else "release"))
    note = "Written by bench/longplans.py"
    return {"10 s": project(short, note), "10 h": project(hours, note),
            "5000 blocks": project(many, note)}


def first_frame(program, path, env, timeout):
    """Seconds to the "first frame" line (infinite past the timeout, when the program is ended)
    and the peak resident memory in MiB."""
    started = time.perf_counter()
    process = subprocess.Popen([program, path], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=env)
    try:
        ready, _, _ = select.select([process.stdout], [], [], timeout)
        if ready:
            line = process.stdout.readline()
            elapsed = time.perf_counter() - started
            if line.strip() != b"first frame":
                raise RuntimeError(f"{program} ended without showing a frame")
        else:
            elapsed = math.inf
            process.kill()
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    except BaseException:
        if process.returncode is None:
            process.kill()
            process.wait()
        raise
    return elapsed, peak_memory(process, usage) if math.isfinite(elapsed) else usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", "--runs", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=120,
                        help="seconds after which a start counts as failed and is ended")
    parser.add_argument("apps", nargs="+", metavar="APP")
    args = parser.parse_args()

    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env["ORVANE_EXIT_AFTER_FIRST_FRAME"] = "1"
    programs = []
    for app in args.apps:
        label, _, path = app.rpartition("=")
        programs.append((label or path, path))

    root = tempfile.mkdtemp(prefix="orvane-longplans-")
    try:
        files = {}
        for name, content in plans().items():
            files[name] = os.path.join(root, name.replace(" ", "-") + ".orvane")
            with open(files[name], "w", encoding="utf-8") as out:
                json.dump(content, out)
        results = {(label, name): [] for label, _ in programs for name in files}

        def environment(i):
            home = os.path.join(root, f"home{i}")
            return dict(env, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"))

        # One run of each build first, not counted, fills its cache folder and the file system
        # cache.
        for i, (label, program) in enumerate(programs):
            first_frame(program, files["10 s"], environment(i), args.timeout)
        for run in range(args.runs):
            for name, path in files.items():
                for i, (label, program) in enumerate(programs):
                    results[label, name].append(
                        first_frame(program, path, environment(i), args.timeout))
    finally:
        shutil.rmtree(root, ignore_errors=True)

    print(f"{'build':<12} {'plan':<12} {'first frame':>12} {'peak RSS':>10} {'vs 10 s':>8}"
          f"   (median of {args.runs}, {env['QT_QPA_PLATFORM']})")
    for label, _ in programs:
        base = statistics.median(rss for _, rss in results[label, "10 s"])
        for name in files:
            seconds = statistics.median(s for s, _ in results[label, name])
            rss = statistics.median(r for _, r in results[label, name])
            shown = f"{seconds * 1000:>9.0f} ms" if math.isfinite(seconds) \
                else f"> {args.timeout:.0f} s".rjust(12)
            print(f"{label:<12} {name:<12} {shown} {rss:>7.0f} MiB {rss / base:>7.2f}×")
    return 0


if __name__ == "__main__":
    sys.exit(main())
