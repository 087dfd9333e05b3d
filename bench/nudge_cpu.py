#!/usr/bin/env python3
"""The application's processor time per arrow-key nudge, through the real window, rendering included.

Starts an X server of its own (Xvfb, 1600x1000, software rendering: Mesa's llvmpipe unless the
environment says otherwise) and, for each plan size, writes a project file of that many blocks
(Axis 1 and the gripper in turns, a block every 0.6 s), starts the application on it, selects the
first block by clicking its card, and sends N arrow-key presses with xdotool, Right and Left in
turns so that the block ends where it began, with a pause after each so that every press is
shown before the next. The cost of one nudge is the process's processor time (user + system, from
/proc/PID/stat) over the N presses, divided by N. This is measured twice per plan: with the
pointer away from the blocks (on the palette's empty right part) and with it resting on a
timeline block: the second Axis 1 block, which does not move, and the nudged block itself. The
block's tip, shown while the pointer rests on it, closes by itself after 8 s, so with the default
100 presses 0.15 s apart it is up for about the first half of them. Every run gets its own data, config
and cache folders, so no recovery copy or setting reaches the user's.

    bench/nudge_cpu.py [-n 100] [--pause 0.15] [--blocks 5,256] [APP ...]

An APP is the path of an `orvane` executable (build/launcher/orvane when none is given),
optionally labelled: `before=/tmp/before/orvane`. The positions clicked are those of the
window's default layout (1480x920) on a 1600x1000 screen; pass --shots DIR to keep a screenshot of each run's
window, to check where the pointer was.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from projectfiles import block, project


def plan(count):
    """A valid plan of `count` blocks: Axis 1 swinging between 45 and 135 degrees, one second
    a block, and the gripper closing and opening in between on its own lane."""
    blocks = []
    for i in range(count):
        start = (i // 2) * 1.2 + (0.1 if i % 2 else 0)
        if i % 2 == 0:
            joint, command, angle = "axis1", "", 45 if i % 4 == 0 else 135
        else:
            grip = i % 4 == 1
            joint, command, angle = "gripper", "grip" if grip else "release", 0 if grip else 90
        blocks.append(block(i + 1, joint, round(start, 3), 1, angle, command))
    return project(blocks, "Written by bench/nudge_cpu.py")


def cpu_seconds(pid):
    """User + system processor time of the process so far, in seconds."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # Fields 14 and 15 of stat(5), counted after the command name's closing parenthesis.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def settle(pid, quiet=0.3, timeout=30):
    """Waits until the process has used no processor time for `quiet` seconds."""
    deadline = time.monotonic() + timeout
    last = cpu_seconds(pid)
    while time.monotonic() < deadline:
        time.sleep(quiet)
        now = cpu_seconds(pid)
        if now - last < 0.005:
            return
        last = now


class Display:
    def __init__(self, number):
        self.name = f":{number}"
        self.server = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(["xdotool", "getmouselocation"], env=self.env(),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        raise RuntimeError("Xvfb did not start")

    def env(self):
        return dict(os.environ, DISPLAY=self.name)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env(), check=True)

    def close(self):
        self.server.terminate()
        self.server.wait()


def launch(display, program, path, root, extra_env=None, stderr=subprocess.DEVNULL):
    """Starts the application on the project at `path` with data, config and cache folders of
    its own under `root` (and `extra_env` besides), its window at the screen's top left, and
    waits until it is idle. Returns the process and its environment."""
    home = tempfile.mkdtemp(dir=root)
    env = display.env()
    env.update(QT_QPA_PLATFORM="xcb", HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    env.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
    env.update(extra_env or {})
    process = subprocess.Popen([program, path], env=env, stdout=subprocess.DEVNULL,
                               stderr=stderr)
    try:
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                 str(process.pid)], env=env, check=True, capture_output=True,
                                text=True).stdout.split()[0]
        display.xdotool("windowmove", window, 0, 0)
        time.sleep(1.5)
        settle(process.pid)
    except BaseException:
        stop(process)
        raise
    return process, env


def stop(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def measure(display, program, path, root, args, label):
    process, env = launch(display, program, path, root)
    results = {}
    try:
        # The Blocks page, the first block's card, then the pointer away from every block.
        display.xdotool("mousemove", *args.page, "click", 1)
        time.sleep(1.0)
        settle(process.pid)
        display.xdotool("mousemove", *args.card, "click", 1)
        time.sleep(0.5)
        for where, point in (("away", args.away), ("on a block", args.block),
                             ("on the nudged block", args.nudged)):
            display.xdotool("mousemove", *point)
            time.sleep(1.0)
            settle(process.pid)
            if args.shots:
                subprocess.run(["import", "-window", "root",
                                os.path.join(args.shots, f"{label}-{where.replace(' ', '-')}.png")],
                               env=env, check=True)
                settle(process.pid)
            before = cpu_seconds(process.pid)
            for i in range(args.presses):
                display.xdotool("key", "Right" if i % 2 == 0 else "Left")
                time.sleep(args.pause)
            settle(process.pid)
            results[where] = (cpu_seconds(process.pid) - before) / args.presses * 1000
    finally:
        stop(process)
    return results


def point(text):
    x, y = text.split(",")
    return int(x), int(y)


def labelled_programs(apps):
    """The programs to measure, as (label, path): each APP is a path, optionally `label=path`;
    the build's own program when none is given."""
    here = os.path.dirname(os.path.abspath(__file__))
    programs = []
    for app in apps or [os.path.join(here, "..", "build", "launcher", "orvane")]:
        label, _, path = app.rpartition("=")
        programs.append((label or path, path))
    return programs


def measure_plans(args, programs, measure, name):
    """Runs measure(display, program, path, root, args, label) for every plan size of
    args.blocks and every program, on an X server of its own (args.display), each size's plan
    written into a folder that goes afterwards. Returns (label, blocks, result) per run."""
    root = tempfile.mkdtemp(prefix=f"orvane-{name}-")
    display = Display(args.display)
    try:
        rows = []
        for count in (int(size) for size in args.blocks.split(",")):
            path = os.path.join(root, f"plan-{count}.orvane")
            with open(path, "w", encoding="utf-8") as out:
                json.dump(plan(count), out)
            for index, (label, program) in enumerate(programs):
                rows.append((label, count,
                             measure(display, program, path, root, args, f"{index}-{count}")))
        return rows
    finally:
        display.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", "--presses", type=int, default=100)
    parser.add_argument("--pause", type=float, default=0.15,
                        help="seconds after each press, so that it is shown before the next")
    parser.add_argument("--blocks", default="5,256", help="plan sizes, comma-separated")
    parser.add_argument("--display", type=int, default=97, help="the X display number to use")
    parser.add_argument("--page", type=point, default=(46, 170),
                        help="X,Y of the Blocks page's navigation button")
    parser.add_argument("--card", type=point, default=(184, 202), help="X,Y of the first card")
    parser.add_argument("--block", type=point, default=(346, 685),
                        help="X,Y inside the second Axis 1 block on the timeline")
    parser.add_argument("--nudged", type=point, default=(262, 685),
                        help="X,Y inside the first Axis 1 block, the one nudged")
    parser.add_argument("--away", type=point, default=(1037, 32),
                        help="X,Y away from every block (the palette's empty right part)")
    parser.add_argument("--shots", help="a folder for a screenshot of each run")
    parser.add_argument("apps", nargs="*", metavar="APP")
    args = parser.parse_args()
    programs = labelled_programs(args.apps)
    rows = [(label, count, result["away"], result["on a block"], result["on the nudged block"])
            for label, count, result in measure_plans(args, programs, measure, "nudgecpu")]

    print(f"Processor time per arrow-key nudge, {args.presses} presses, {args.pause:g} s apart")
    width = max(len("build"), *(len(label) for label, _ in programs))
    print(f"{'build':<{width}}  {'blocks':>6}  {'pointer away':>12}  {'on a block':>10}"
          f"  {'on the nudged block':>19}")
    for label, count, away, on, nudged in rows:
        print(f"{label:<{width}}  {count:>6}  {away:>9.1f} ms  {on:>7.1f} ms  {nudged:>16.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
