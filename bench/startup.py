#!/usr/bin/env python3
"""Start-up time to the first shown frame, against a bare Qt Quick window in the same run.

Starts each program N times, in turns (bare window, then each application build), so that a
change in the machine's load touches all of them alike, and reports the median time from starting
the process to its "first frame" line on standard output, and the median of its peak resident
memory up to that frame, which the program reports on the next line as it shows the frame (work
queued behind the frame, such as the parts made in the background once it is out, runs before
the program gets to quit, and would count otherwise). Two kinds of start are measured:
"warm", the usual one, with Qt's caches (the QML disk cache, the shader cache) kept from earlier
starts, and "cold", the first start on a machine, with an empty cache folder for every run. The application prints that line and
quits when ORVANE_EXIT_AFTER_FIRST_FRAME is set (launcher/main.cpp); the bare window always does
(startup_window.cpp).

    bench/startup.py [-n 30] [--bare build/bench/startup_window] APP [APP ...]

An APP is the path of an `orvane` executable, optionally labelled: `before=/tmp/before/orvane`.
Runs under whatever QT_QPA_PLATFORM the environment sets (offscreen when it sets none); for a real
X server start it under `xvfb-run -s '-screen 0 1600x1000x24'`.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def peak_memory(process, usage):
    """The peak resident memory in MiB up to the first frame, as the program said it on the line
    after "first frame" ("peak memory N kB"), else the process's peak over its whole life."""
    words = process.stdout.readline().split()
    if len(words) == 4 and words[:2] == [b"peak", b"memory"]:
        return int(words[2]) / 1024
    return usage.ru_maxrss / 1024


def first_frame(program, env, timeout):
    """The seconds to the first frame and the peak resident memory in MiB."""
    started = time.perf_counter()
    process = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    watchdog = threading.Timer(timeout, process.kill)
    watchdog.start()
    try:
        line = process.stdout.readline()
        elapsed = time.perf_counter() - started
        # The process's own resource use, peak memory included, comes with its exit status.
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        if line.strip() != b"first frame":
            raise RuntimeError(f"{program} ended without showing a frame")
    finally:
        watchdog.cancel()
        if process.returncode is None:
            process.kill()
            process.wait()
    return elapsed, peak_memory(process, usage)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", "--runs", type=int, default=30)
    parser.add_argument("--bare", default=os.path.join(here, "..", "build", "bench", "startup_window"))
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("apps", nargs="+", metavar="APP")
    args = parser.parse_args()

    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env["ORVANE_EXIT_AFTER_FIRST_FRAME"] = "1"

    programs = [("bare window", args.bare)]
    for app in args.apps:
        label, _, path = app.rpartition("=")
        programs.append((label or path, path))

    root = tempfile.mkdtemp(prefix="orvane-startup-")
    # Settings and data folders of their own, empty, as on a first start: a recovery copy or a recent
    # list of the user's would change what the first frame shows.
    env["XDG_CONFIG_HOME"] = os.path.join(root, "config")
    env["XDG_DATA_HOME"] = os.path.join(root, "data")
    try:
        # Each program keeps its own warm cache folder; one run of each first, not counted, fills
        # it and the file system cache.
        warm = {label: os.path.join(root, f"warm{i}") for i, (label, _) in enumerate(programs)}
        for label, path in programs:
            first_frame(path, dict(env, XDG_CACHE_HOME=warm[label]), args.timeout)
        times = {(kind, label): [] for kind in ("warm", "cold") for label, _ in programs}
        memory = {key: [] for key in times}
        for run in range(args.runs):
            for label, path in programs:
                cold = os.path.join(root, f"cold{run}")
                for kind, cache in (("warm", warm[label]), ("cold", cold)):
                    elapsed, rss = first_frame(path, dict(env, XDG_CACHE_HOME=cache), args.timeout)
                    times[kind, label].append(elapsed)
                    memory[kind, label].append(rss)
                shutil.rmtree(cold, ignore_errors=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    print(f"platform {env['QT_QPA_PLATFORM']}, {args.runs} runs each, median time to the first frame"
          " and median peak resident memory")
    for kind in ("warm", "cold"):
        bare = statistics.median(times[kind, "bare window"])
        bare_rss = statistics.median(memory[kind, "bare window"])
        print(f"{kind} start")
        for label, _ in programs:
            runs = times[kind, label]
            median = statistics.median(runs)
            spread = f"{min(runs) * 1000:.0f}–{max(runs) * 1000:.0f}"
            rss = statistics.median(memory[kind, label])
            print(f"  {label:<24} {median * 1000:7.1f} ms  ({spread} ms)  {median / bare:5.2f} × bare"
                  f"   {rss:6.1f} MiB  {rss / bare_rss:5.2f} × bare")
    return 0


if __name__ == "__main__":
    sys.exit(main())
