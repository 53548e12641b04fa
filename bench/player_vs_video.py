#!/usr/bin/env python3
"""The player's whole cost next to a video player's: on one private Xvfb
(1920 x 1080, Mesa's software OpenGL for both), the player with the scene
for 20 s, then mpv playing a 1920 x 1080, 30 fps video made from the
scene's own frames in a window of the same size for 20 s. Reports process
CPU time per second and per frame, and the largest resident memory.

usage: bench/player_vs_video.py PLAYER SCENE_TOOL SCENE_DOCUMENT
(the built-in scene is build/release/src/app/builtin_scene.dds)
Needs mpv and ffmpeg (apt install mpv ffmpeg)."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktop"))
from desktop_session import DesktopSession, cpu_seconds  # noqa: E402

WIDTH, HEIGHT, SECONDS = 1920, 1080, 20


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def measure(process, frames_now):
    time.sleep(2)  # start-up is not steady state
    cpu0, frames0, t0 = cpu_seconds(process.pid), frames_now(), time.monotonic()
    peak = 0
    while time.monotonic() - t0 < SECONDS:
        time.sleep(0.5)
        peak = max(peak, rss_kib(process.pid))
    elapsed = time.monotonic() - t0
    cpu = cpu_seconds(process.pid) - cpu0
    frames = frames_now() - frames0
    return {"cpu_per_s": cpu / elapsed, "fps": frames / elapsed,
            "cpu_ms_per_frame": 1000 * cpu / max(frames, 1), "rss_mib": peak / 1024}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    player, tool, scene = (os.path.abspath(a) for a in sys.argv[1:])
    for program in ("mpv", "ffmpeg"):
        if not shutil.which(program):
            sys.exit("%s is missing: apt install mpv ffmpeg" % program)
    work = tempfile.mkdtemp(prefix="lumivane-bench-")
    try:
        frames = os.path.join(work, "frames")
        subprocess.run([tool, "render", scene, "--size", "%dx%d" % (WIDTH, HEIGHT), "--frames", "90",
                        "--step", "0.0333", "--picpos", "2", "--out", frames], check=True)
        video = os.path.join(work, "scene.mp4")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-framerate", "30", "-i",
                        os.path.join(frames, "frame-%04d.png"), "-c:v", "libx264", "-pix_fmt",
                        "yuv420p", video], check=True)

        session = DesktopSession(WIDTH, HEIGHT)
        try:
            config = os.path.join(session.env["XDG_CONFIG_HOME"], "Vellorim", "Tessaloom")
            os.makedirs(config)
            with open(os.path.join(config, "settings.ini"), "w") as f:
                f.write("[Settings]\nShow dialog=0\n")

            def player_frames():
                out = session.run([player, "--status"])
                return int(out.split("frames: ")[1].split()[0]) if "frames: " in out else 0

            process = session.start([player, "--scene", scene])
            session.wait_for(player_frames, "the player's first frames")
            lumivane = measure(process, player_frames)
            session.run([player, "--quit"])
            process.wait(timeout=10)

            mpv = session.start(["mpv", "--no-config", "--no-audio", "--loop-file=inf",
                                 "--geometry=%dx%d+0+0" % (WIDTH, HEIGHT), "--no-border",
                                 "--really-quiet", video])
            # mpv shows the video's 30 frames a second; its frames are counted so.
            video_result = measure(mpv, lambda: 30 * time.monotonic())
            mpv.terminate()
            mpv.wait(timeout=10)
        finally:
            session.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("%-10s %10s %8s %14s %9s" % ("", "CPU/s", "fps", "CPU ms/frame", "RSS MiB"))
    for name, r in (("lumivane", lumivane), ("mpv", video_result)):
        print("%-10s %9.1f%% %8.1f %14.2f %9.1f" % (name, 100 * r["cpu_per_s"], r["fps"],
                                                   r["cpu_ms_per_frame"], r["rss_mib"]))
    print("ratio lumivane / mpv: CPU per second %.2f, memory %.2f" % (
        lumivane["cpu_per_s"] / video_result["cpu_per_s"], lumivane["rss_mib"] / video_result["rss_mib"]))


if __name__ == "__main__":
    main()
