#!/usr/bin/env python3
"""The application's processor time per edit, through the real window, rendering included.

Like bench/nudge_cpu.py (whose X server, plans and processor-time reading it shares), for each
plan size and each build it starts the application on a project of that many blocks, selects the
first block by clicking its card, and then makes N edits of each kind with real input, in turns
that bring the block back where it began, with a pause after each so that every edit is shown
before the next:

    nudge      the Right and Left arrow keys
    move       a drag of the first Axis 1 block by 0.2 s on its lane, then back
    resize     a drag of its right edge by 0.2 s, then back
    inspector  a target angle typed into the inspector's field and confirmed with Return
    undo       Ctrl+Z, after the inspector edits
    redo       Ctrl+Shift+Z, after the undos
    clear      Ctrl+A and Delete on the timeline, then Ctrl+Z (the pair counts as one edit)

The pointer rests on the palette's empty right part between edits, away from every block. The
cost of an edit is the process's processor time (user + system) over the N edits, divided by N.

    bench/edit_cpu.py [-n 20] [--pause 0.3] [--blocks 5,255] [--edits nudge,move,…] [--frames]
                      [APP ...]

With --frames it also counts the frames the window renders per edit (Qt's render loop log), which
tells more frames from dearer ones.

An APP is the path of an `orvane` executable (build/launcher/orvane when none is given),
optionally labelled: `before=/tmp/before/orvane`. The positions are those of the window's default
layout (1480x920) on a 1600x1000 screen; --shots DIR keeps a screenshot after each kind of edit.
"""

import argparse
import os
import subprocess
import sys
import time

from nudge_cpu import (Display, cpu_seconds, labelled_programs, launch, measure_plans, point,
                       settle, stop)

EDITS = ("nudge", "move", "resize", "inspector", "undo", "redo", "clear")


def drag(display, start, dx, steps=6):
    x, y = start
    display.xdotool("mousemove", x, y, "mousedown", 1)
    for step in range(1, steps + 1):
        display.xdotool("mousemove", x + round(dx * step / steps), y)
        time.sleep(0.02)
    display.xdotool("mouseup", 1)


def edit(display, kind, i, args):
    """Makes the i-th edit of a kind; even and odd ones undo each other."""
    forward = i % 2 == 0
    if kind == "nudge":
        display.xdotool("key", "Right" if forward else "Left")
    elif kind == "move":
        start = args.block if forward else (args.block[0] + args.step, args.block[1])
        drag(display, start, args.step if forward else -args.step)
    elif kind == "resize":
        start = args.edge if forward else (args.edge[0] + args.step, args.edge[1])
        drag(display, start, args.step if forward else -args.step)
    elif kind == "inspector":
        display.xdotool("mousemove", *args.angle, "click", 1)
        display.xdotool("key", "ctrl+a")
        display.xdotool("type", "50" if forward else "45")
        display.xdotool("key", "Return")
    elif kind == "undo":
        display.xdotool("key", "ctrl+z")
    elif kind == "redo":
        display.xdotool("key", "ctrl+shift+z")
    elif kind == "clear":
        display.xdotool("mousemove", *args.lane, "click", 1)
        display.xdotool("key", "ctrl+a", "Delete")
        time.sleep(args.pause)
        display.xdotool("key", "ctrl+z")
    if kind in ("move", "resize", "inspector", "clear"):
        display.xdotool("mousemove", *args.away)


def measure(display, program, path, root, args, label):
    log = None
    extra = {}
    if args.frames:
        extra["QT_LOGGING_RULES"] = "qt.scenegraph.time.renderloop=true"
        log = open(os.path.join(root, f"render-{label}.log"), "w+", encoding="utf-8",
                   errors="replace")

    def frames():
        if log is None:
            return 0
        log.flush()
        with open(log.name, encoding="utf-8", errors="replace") as text:
            return sum("frame rendered" in line for line in text)

    process, env = launch(display, program, path, root, extra, log or subprocess.DEVNULL)
    results = {}
    try:
        display.xdotool("mousemove", *args.page, "click", 1)
        time.sleep(1.0)
        settle(process.pid)
        for kind in args.edits:
            # Undo and redo work on the steps the edits before them made; every other kind
            # starts from the first block selected through its card.
            if kind not in ("undo", "redo"):
                display.xdotool("mousemove", *args.card, "click", 1)
            display.xdotool("mousemove", *args.away)
            time.sleep(0.5)
            settle(process.pid)
            before = cpu_seconds(process.pid)
            framesBefore = frames()
            for i in range(args.edits_per_kind):
                edit(display, kind, i, args)
                time.sleep(args.pause)
            settle(process.pid)
            results[kind] = (cpu_seconds(process.pid) - before) / args.edits_per_kind * 1000
            results[kind + ":frames"] = (frames() - framesBefore) / args.edits_per_kind
            if args.shots:
                subprocess.run(["import", "-window", "root",
                                os.path.join(args.shots, f"{label}-{kind}.png")],
                               env=env, check=True)
    finally:
        stop(process)
        if log is not None:
            log.close()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", "--edits-per-kind", type=int, default=20)
    parser.add_argument("--pause", type=float, default=0.3,
                        help="seconds after each edit, so that it is shown before the next")
    parser.add_argument("--blocks", default="5,255", help="plan sizes, comma-separated")
    parser.add_argument("--edits", default=",".join(EDITS),
                        type=lambda text: [kind for kind in text.split(",") if kind])
    parser.add_argument("--display", type=int, default=96, help="the X display number to use")
    parser.add_argument("--page", type=point, default=(46, 170),
                        help="X,Y of the Blocks page's navigation button")
    parser.add_argument("--card", type=point, default=(184, 202), help="X,Y of the first card")
    parser.add_argument("--block", type=point, default=(250, 685),
                        help="X,Y inside the first Axis 1 block, where a move grabs it")
    parser.add_argument("--edge", type=point, default=(298, 685),
                        help="X,Y on that block's right edge, where a resize grabs it")
    parser.add_argument("--step", type=int, default=14, help="pixels per move or resize (0.2 s)")
    parser.add_argument("--angle", type=point, default=(805, 271),
                        help="X,Y of the inspector's target angle field")
    parser.add_argument("--lane", type=point, default=(700, 770),
                        help="X,Y on an empty part of the timeline (the Axis 3 lane)")
    parser.add_argument("--away", type=point, default=(1037, 32),
                        help="X,Y away from every block (the palette's empty right part)")
    parser.add_argument("--frames", action="store_true",
                        help="also count the frames rendered per edit")
    parser.add_argument("--shots", help="a folder for a screenshot after each kind of edit")
    parser.add_argument("apps", nargs="*", metavar="APP")
    args = parser.parse_args()
    for kind in args.edits:
        if kind not in EDITS:
            parser.error(f"unknown edit {kind!r}; known: {', '.join(EDITS)}")
    programs = labelled_programs(args.apps)
    rows = measure_plans(args, programs, measure, "editcpu")

    print(f"Processor time per edit, ms ({args.edits_per_kind} edits of each kind, "
          f"{args.pause:g} s apart; clear = select all, delete and undo)")
    width = max(len("build"), *(len(label) for label, _ in programs))
    print(f"{'build':<{width}}  {'blocks':>6}" + "".join(f"  {kind:>9}" for kind in args.edits))
    for label, count, result in rows:
        print(f"{label:<{width}}  {count:>6}"
              + "".join(f"  {result[kind]:>9.1f}" for kind in args.edits))
    if args.frames:
        print("Frames rendered per edit")
        print(f"{'build':<{width}}  {'blocks':>6}"
              + "".join(f"  {kind:>9}" for kind in args.edits))
        for label, count, result in rows:
            print(f"{label:<{width}}  {count:>6}"
                  + "".join(f"  {result[kind + ':frames']:>9.1f}" for kind in args.edits))
    return 0


if __name__ == "__main__":
    sys.exit(main())
