#!/usr/bin/env python3
"""Start to first frame: on a private Xvfb desktop (1920 x 1080, a window
manager, a session bus, Mesa's software OpenGL), starts the player with
--verbose several times and takes the time from just before the process is
started to the first frame it presents (the monotonic time the player
prints in its "first frame at" line). Prints each run, the median and where
the median run's time went, step by step.

usage: bench/start_bench.py PLAYER [SCENE_DOCUMENT] [--runs N] [--size WxH]
(without a document the player plays its built-in scene)"""

import argparse
import os
import re
import select
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktop"))
from desktop_session import DesktopSession  # noqa: E402

FIRST_FRAME = re.compile(r"first frame at ([0-9.]+) s, (\d+) ms after entry: (.*)")


def first_frame_line(process, timeout=60.0):
    """The player's "first frame at" line, read from its standard error."""
    end = time.monotonic() + timeout
    pending = ""
    while time.monotonic() < end:
        ready, _, _ = select.select([process.stderr], [], [], 0.5)
        if not ready:
            if process.poll() is not None:
                break
            continue
        chunk = os.read(process.stderr.fileno(), 65536).decode(errors="replace")
        if not chunk:
            break
        pending += chunk
        for line in pending.splitlines():
            match = FIRST_FRAME.search(line)
            if match:
                return match
    raise RuntimeError("the player showed no first frame; it said:\n" + pending)


def one_run(session, argv):
    before = time.monotonic()
    process = session.start(argv)
    try:
        match = first_frame_line(process)
    finally:
        session.run([argv[0], "--quit"])
        try:
            process.wait(timeout=20)
        except Exception:
            process.kill()
            process.wait()
    total_ms = 1000.0 * (float(match.group(1)) - before)
    entry_ms = float(match.group(2))
    return total_ms, entry_ms, match.group(3)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("player")
    parser.add_argument("scene", nargs="?")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--size", default="1920x1080")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    player = os.path.abspath(args.player)
    argv = [player, "--verbose"] + (["--scene", os.path.abspath(args.scene)] if args.scene else [])

    session = DesktopSession(width, height)
    try:
        config = os.path.join(session.env["XDG_CONFIG_HOME"], "Vellorim", "Tessaloom")
        os.makedirs(config)
        with open(os.path.join(config, "settings.ini"), "w") as f:
            f.write("[Settings]\nShow dialog=0\n")
        one_run(session, argv)  # the first start fills the file and shader caches
        runs = []
        for i in range(args.runs):
            total, entry, steps = one_run(session, argv)
            print("run %d: %6.0f ms to the first frame (%4.0f ms before main)" % (
                i + 1, total, total - entry))
            runs.append((total, entry, steps))
    finally:
        session.close()
    runs.sort()
    total, entry, steps = runs[len(runs) // 2]
    print("median: %.0f ms from process start to the first frame at %dx%d" % (
        statistics.median(r[0] for r in runs), width, height))
    print("  before main: %.0f ms" % (total - entry))
    for step in steps.split(", "):
        print("  " + step)


if __name__ == "__main__":
    main()
