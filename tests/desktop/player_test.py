"""The real player on a private desktop (Xvfb, a D-Bus session bus, openbox):
the wallpaper window, taking over from a running copy, the control commands,
frame pacing, the start-up delay, a damaged scene, and the first-start
settings.

Run: python3 player_test.py PLAYER SCENE_TOOL SCENES_DIR [unittest arguments]"""

import base64
import configparser
import io
import json
import os
import signal
import subprocess
import sys
import time
import unittest
import wave

from desktop_session import DesktopSession, cpu_seconds

PLAYER = ""
SCENES = ""
TOOL = ""


def settings_path(session):
    return os.path.join(session.env["XDG_CONFIG_HOME"], "Vellorim", "Tessaloom", "settings.ini")


def write_settings(session, values):
    path = settings_path(session)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("[Settings]\n")
        for name, value in values.items():
            f.write("%s=%d\n" % (name, value))


def read_settings(session):
    parser = configparser.ConfigParser()
    parser.optionxform = str
    parser.read(settings_path(session))
    return dict(parser["Settings"]) if parser.has_section("Settings") else {}


class PlayerSession(unittest.TestCase):
    width, height = 320, 240
    window_manager = True

    def setUp(self):
        self.session = DesktopSession(self.width, self.height, self.window_manager)
        self.addCleanup(self.session.close)
        # Settings dialogs stay closed in these tests.
        write_settings(self.session, {"Show dialog": 0})

    def start_player(self, *args):
        return self.session.start([PLAYER] + list(args))

    def wait_for_wallpaper(self, timeout=20.0):
        return self.session.wait_for(lambda: self.session.window("CorvexManager"),
                                     "the wallpaper window", timeout)

    def status_values(self):
        out = self.session.run([PLAYER, "--status"])
        return dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)

    def status(self):
        values = self.status_values()
        return values.get("state"), int(values.get("frames", "-1"))

    def wait_running(self, timeout=None):
        self.wait_for_wallpaper(timeout)
        return self.session.wait_for(lambda: self.status()[1] > 0, "the first frames", timeout)

    def quit_player(self, player):
        self.session.run([PLAYER, "--quit"])
        # Generous: under the sanitizers the leak check at exit takes seconds on a busy machine.
        self.assertEqual(player.wait(timeout=60), 0, player.stderr.read())


class WallpaperWindow(PlayerSession):
    def test_desktop_window_below_everything_on_every_desktop(self):
        player = self.start_player("--scene", os.path.join(SCENES, "camera.dds"))
        window = self.wait_for_wallpaper()
        self.assertIn("_NET_WM_WINDOW_TYPE_DESKTOP", self.session.prop(window, "_NET_WM_WINDOW_TYPE"))
        state = self.session.prop(window, "_NET_WM_STATE")
        for flag in ("BELOW", "SKIP_TASKBAR", "SKIP_PAGER"):
            self.assertIn("_NET_WM_STATE_" + flag, state)
        # On every desktop (openbox has no sticky state; the desktop number says it).
        self.assertIn("4294967295", self.session.prop(window, "_NET_WM_DESKTOP"))
        info = self.session.window_info(window)
        self.assertIn("Width: %d" % self.width, info)
        self.assertIn("Height: %d" % self.height, info)
        self.assertIn("Absolute upper-left X:  0", info)

        # A normal window opened later stays above the wallpaper.
        self.session.start(["xmessage", "-name", "above", "-geometry", "+10+10", "a normal window"])
        normal = self.session.wait_for(lambda: self.session.window("above"), "the normal window")

        def stacking():
            out = self.session.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
            ids = [int(x, 16) for x in out.split("#")[1].replace(",", " ").split()] if "#" in out else []
            return ids if int(normal, 16) in ids and int(window, 16) in ids else None

        ids = self.session.wait_for(stacking, "the window manager to list both windows")
        self.assertLess(ids.index(int(window, 16)), ids.index(int(normal, 16)))

        # The scene shows, and moves from one second to the next.
        self.wait_running()
        shots = []
        for i in range(3):
            path = os.path.join(self.session.home, "shot%d.png" % i)
            self.session.screenshot(path)
            with open(path, "rb") as f:
                shots.append(f.read())
            time.sleep(1)
        self.assertNotEqual(shots[0], shots[2])
        self.quit_player(player)


class SingleInstance(PlayerSession):
    def test_second_copy_takes_over(self):
        first = self.start_player()
        self.wait_running()
        second = self.start_player()
        self.assertEqual(first.wait(timeout=15), 0, first.stderr.read())
        self.session.wait_for(lambda: self.status()[1] > 0, "the second copy's frames")
        self.assertIsNone(second.poll())
        self.quit_player(second)


class Control(PlayerSession):
    def test_suspend_hides_and_idles_then_resume_plays_again(self):
        player = self.start_player()
        window = self.wait_for_wallpaper()
        self.wait_running()
        self.session.run([PLAYER, "--suspend"])
        self.session.wait_for(lambda: "IsUnMapped" in self.session.window_info(window) or
                              "IsUnviewable" in self.session.window_info(window), "the window to hide")
        self.assertEqual(self.status()[0], "suspended")
        before = cpu_seconds(player.pid)
        time.sleep(3)
        self.assertLess(cpu_seconds(player.pid) - before, 0.15, "CPU while suspended")
        frames = self.status()[1]
        self.session.run([PLAYER, "--resume"])
        self.session.wait_for(lambda: "IsViewable" in self.session.window_info(window), "the window to show")
        self.session.wait_for(lambda: self.status()[1] > frames + 5, "frames after resuming")
        self.assertEqual(self.status()[0], "running")
        self.quit_player(player)

    def test_commands_without_a_running_player(self):
        result = subprocess.run([PLAYER, "--status"], env=self.session.env, capture_output=True,
                                text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertIn("not running", result.stderr)


class FramePacing(PlayerSession):
    width, height = 160, 120

    def rate(self, settings):
        # No CPU limit: the rates asked for must come even where frames cost much.
        write_settings(self.session, dict(settings, **{"Show dialog": 0, "CPU limit": 0}))
        player = self.start_player()
        self.wait_running()
        start_frames, start = self.status()[1], time.monotonic()
        time.sleep(3)
        frames, end = self.status()[1], time.monotonic()
        self.quit_player(player)
        return (frames - start_frames) / (end - start)

    def test_sleep_time_sets_the_frame_rate(self):
        # 30 and 60 ms frames (a missing value is 30 ms) never come faster than their rate.
        # How close to it they come depends on the machine (a loaded one, or a sanitizer
        # build, gives fewer), so below it only a wide margin and the order are checked.
        rates = {}
        for settings, nominal in (({"Sleep time": 1}, 33.3), ({"Sleep time": 2}, 16.7),
                                  ({}, 33.3)):
            with self.subTest(settings=settings):
                rates[settings.get("Sleep time")] = rate = self.rate(settings)
                self.assertGreater(rate, 0.5 * nominal)
                self.assertLess(rate, 1.08 * nominal)
        self.assertGreater(rates[1], 1.25 * rates[2], "Sleep time 1 against Sleep time 2")
        # 10 ms frames: how many come depends on the machine, so only what the setting
        # promises is checked: no more than 100 a second, and not held to a slower pace (such
        # as the display's 60 Hz): clearly more than with 30 ms frames.
        rate = self.rate({"Sleep time": 0})
        self.assertLess(rate, 110)
        self.assertGreater(rate, 1.25 * rates[1], "Sleep time 0 against Sleep time 1")


class CpuLimit(PlayerSession):
    # Frames of this size on the software rasteriser, asked for every 10 ms,
    # would take more than a core.
    width, height = 1280, 720

    def test_frames_come_less_often_to_keep_within_the_limit(self):
        write_settings(self.session, {"Show dialog": 0, "Sleep time": 0, "CPU limit": 1})
        player = self.start_player()
        self.wait_running()
        time.sleep(4)  # start-up, and a few seconds' measurements to settle
        cpu, start = cpu_seconds(player.pid), time.monotonic()
        time.sleep(6)
        share = (cpu_seconds(player.pid) - cpu) / (time.monotonic() - start)
        values = self.status_values()
        self.quit_player(player)
        self.assertLess(share, 0.25 * 1.2, "a quarter of a core, with a little measuring slack")
        self.assertGreater(float(values["frame rate"].split()[0]), 0)
        self.assertLess(float(values["frame rate"].split()[0]), 90)
        self.assertGreater(float(values["cost per frame"].split()[0]), 0)


class StartUp(PlayerSession):
    def test_login_delay_only_for_a_lone_dash_d(self):
        start = time.monotonic()
        player = self.start_player("-d")
        time.sleep(3.5)
        self.assertIsNone(self.session.window("CorvexManager"), "started before 5 s")
        self.wait_for_wallpaper()
        self.assertGreater(time.monotonic() - start, 5.0)
        self.quit_player(player)
        # Any other form is refused at once with the usage.
        for args in (["-d "], ["-d", "-d"]):
            start = time.monotonic()
            result = subprocess.run([PLAYER] + args, env=self.session.env, capture_output=True,
                                    text=True, timeout=30)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn("usage: lumivane", result.stderr)
            self.assertLess(time.monotonic() - start, 4.9, args)

    def test_a_file_named_alone_is_the_scene(self):
        write_settings(self.session, {"Show dialog": 0, "PicPos": 0})
        player = self.start_player(os.path.join(SCENES, "fit.dds"))
        self.wait_running()
        shot = os.path.join(self.session.home, "named.png")
        self.session.screenshot(shot)
        self.assertIn(pixel(self.session, shot, 160, 120), ("red", "srgb(255,0,0)"))
        self.quit_player(player)

    def test_damaged_scene_shows_the_message_and_exits_1(self):
        damaged = os.path.join(self.session.home, "damaged.dds")
        with open(os.path.join(SCENES, "fit.dds"), "rb") as f:
            data = f.read()
        with open(damaged, "wb") as f:
            f.write(data[: len(data) // 2])
        player = self.start_player("--scene", damaged)
        dialog = self.session.wait_for(lambda: self.session.window("Brevanta"), "the message box")
        self.assertIsNotNone(dialog)
        # Closed as a user would; the window manager may not manage it yet.
        def closed():
            self.session.run(["wmctrl", "-c", "Brevanta"])
            try:
                return player.wait(timeout=0.5) is not None
            except subprocess.TimeoutExpired:
                return False

        self.session.wait_for(closed, "the message box to close")
        self.assertEqual(player.returncode, 1)
        self.assertIn("Cannot open file: Wrong file format.", player.stderr.read())

    def test_first_start_settles_the_language(self):
        for lang, expected in (("fr_FR.UTF-8", "2"), ("de_DE.UTF-8", "1"), ("C.UTF-8", "0")):
            with self.subTest(lang=lang):
                write_settings(self.session, {"Show dialog": 0})
                env = dict(self.session.env, LANG=lang, LC_ALL="", LC_MESSAGES="", LANGUAGE="")
                player = self.session.start([PLAYER], env=env)
                self.wait_running()
                self.assertEqual(read_settings(self.session).get("Language"), expected)
                self.quit_player(player)


def pixel(session, path, x, y):
    """The colour of one pixel of a picture, as ImageMagick names it."""
    return session.run(["convert", path, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"]).strip()


class DisplayChange(PlayerSession):
    def test_window_and_frames_follow_a_smaller_screen(self):
        write_settings(self.session, {"Show dialog": 0, "PicPos": 0})
        player = self.start_player("--scene", os.path.join(SCENES, "fit.dds"))
        window = self.wait_for_wallpaper()
        self.wait_running()
        self.session.run(["xrandr", "--fb", "256x192"])
        self.session.wait_for(lambda: "Width: 256" in self.session.window_info(window),
                              "the window to follow the screen")
        frames = self.status()[1]
        self.session.wait_for(lambda: self.status()[1] > frames + 10, "frames at the new size")
        shot = os.path.join(self.session.home, "small.png")
        self.session.screenshot(shot)
        # Stretched over the whole screen: the red picture reaches the corners.
        for x, y in ((128, 96), (20, 20), (235, 171)):
            self.assertIn(pixel(self.session, shot, x, y), ("red", "srgb(255,0,0)"), (x, y))
        self.quit_player(player)


class Packing(PlayerSession):
    def test_packed_player_plays_its_own_scene(self):
        packed = os.path.join(self.session.home, "red-player")
        result = subprocess.run([TOOL, "pack", os.path.join(SCENES, "fit.dds"), "-o", packed,
                                 "--player", PLAYER], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        write_settings(self.session, {"Show dialog": 0, "PicPos": 1})
        player = self.session.start([packed])
        self.wait_running()
        shot = os.path.join(self.session.home, "packed.png")
        self.session.screenshot(shot)
        self.assertIn(pixel(self.session, shot, 160, 120), ("red", "srgb(255,0,0)"))
        self.quit_player(player)

    def test_damaged_document_is_not_packed(self):
        damaged = os.path.join(self.session.home, "damaged.dds")
        with open(damaged, "wb") as f:
            f.write(b"not a scene")
        result = subprocess.run([TOOL, "pack", damaged, "-o", damaged + ".player", "--player", PLAYER],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertFalse(os.path.exists(damaged + ".player"))


def music_scene(session):
    """The red `fit` scene with one embedded music file, which the player writes into its
    private temporary folder while it plays."""
    out = subprocess.run([TOOL, "dump", os.path.join(SCENES, "fit.dds")], capture_output=True,
                         text=True, timeout=60, check=True).stdout
    scene = json.loads(out)
    sound = io.BytesIO()
    with wave.open(sound, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\0\0" * 8000)
    data = sound.getvalue()
    scene["root"]["audioFiles"] = [{
        "class": "DS_AudioFile", "version": 1, "title": "Quiet",
        "file": {"name": "C:\\Music\\quiet.wav", "size": len(data),
                 "base64": base64.b64encode(data).decode()}}]
    source = os.path.join(session.home, "music.json")
    with open(source, "w") as f:
        json.dump(scene, f)
    document = os.path.join(session.home, "music.dds")
    subprocess.run([TOOL, "build", source, "-o", document], capture_output=True, timeout=60,
                   check=True)
    return document


class Leaving(PlayerSession):
    """Signals and a lost display end the player cleanly; a scene file that cannot be played
    leaves the running copy alone."""

    # Starting and ending players (GStreamer's first start in a fresh home, GTK, the leak
    # check at exit under the sanitizers) take many seconds on a busy machine; the waits end as
    # soon as their condition holds.
    deadline = 60.0

    def setUp(self):
        super().setUp()
        self.temp = os.path.join(self.session.home, "tmp")
        os.makedirs(self.temp)
        self.session.env["TMPDIR"] = self.temp
        self.scene = music_scene(self.session)

    def start_with_music(self):
        player = self.start_player("--scene", self.scene)
        self.wait_running(self.deadline)
        self.session.wait_for(lambda: os.listdir(self.temp), "the music's temporary folder",
                              self.deadline)
        return player

    def test_termination_signals_end_like_exit(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number):
                player = self.start_with_music()
                player.send_signal(number)
                self.assertEqual(player.wait(timeout=self.deadline), 0, player.stderr.read())
                self.assertEqual(os.listdir(self.temp), [])

    def test_a_lost_display_removes_the_temporary_folder(self):
        player = self.start_with_music()
        xvfb = self.session.processes[0]
        xvfb.kill()
        xvfb.wait()
        self.assertEqual(player.wait(timeout=self.deadline), 1)
        self.assertIn("connection to the X display", player.stderr.read())
        self.assertEqual(os.listdir(self.temp), [])

    def test_a_scene_that_cannot_play_leaves_the_running_player_alone(self):
        player = self.start_player()
        self.wait_running(self.deadline)
        missing = os.path.join(self.session.home, "missing.dds")
        damaged = os.path.join(self.session.home, "damaged.dds")
        with open(damaged, "wb") as f:
            f.write(b"not a scene")
        for path, reason in ((missing, "No such file or directory"),
                             (self.session.home, "not a regular file"),
                             (damaged, "is not a scene document")):
            with self.subTest(reason=reason):
                second = self.start_player("--scene", path)
                self.session.wait_for(lambda: self.session.window("Brevanta"), "the message box",
                                      self.deadline)
                self.session.wait_for(lambda: self.close_message(second), "the message to close",
                                      self.deadline)
                self.assertEqual(second.returncode, 1)
                self.assertIn(reason, second.stderr.read())
                self.assertIsNone(player.poll())
        frames = self.status()[1]
        self.session.wait_for(lambda: self.status()[1] > frames, "the first player's frames",
                              self.deadline)
        self.quit_player(player)

    def close_message(self, player):
        self.session.run(["wmctrl", "-c", "Brevanta"])
        try:
            return player.wait(timeout=0.5) is not None
        except subprocess.TimeoutExpired:
            return False


class NoBus(PlayerSession):
    def setUp(self):
        self.session = DesktopSession(self.width, self.height, window_manager=False, bus=False)
        self.addCleanup(self.session.close)

    def test_without_a_session_bus_the_player_says_so(self):
        result = subprocess.run([PLAYER], env=self.session.env, capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertIn("D-Bus", result.stderr)


    def test_a_command_without_a_bus_starts_no_bus_daemon(self):
        # No bus announced at all: GIO's last resort would start one through dbus-launch for
        # this display and leave it running.
        env = dict(self.session.env)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        result = subprocess.run([PLAYER, "--status"], env=env, capture_output=True, text=True,
                                timeout=30)
        left = bus_daemons_of(self.session.env["DISPLAY"])
        for pid in left:
            os.kill(pid, 15)
        self.assertEqual(result.returncode, 1)
        self.assertIn("D-Bus", result.stderr)
        self.assertEqual(left, [], "a bus daemon was left behind")
        self.assertFalse(os.path.exists(os.path.join(self.session.home, ".dbus")))


def bus_daemons_of(display):
    """The dbus-daemon processes started with DISPLAY=display in their environment."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().split(b"\0")[0]
            with open("/proc/%s/environ" % entry, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if command.endswith(b"dbus-daemon") and ("DISPLAY=" + display).encode() in environment:
            found.append(int(entry))
    return found


class NoDisplay(unittest.TestCase):
    def test_without_a_display_the_player_says_so(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        result = subprocess.run([PLAYER], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertIn("display", result.stderr)

    def test_a_wayland_display_that_cannot_be_reached_is_named(self):
        session = DesktopSession(window_manager=False)  # for its session bus
        self.addCleanup(session.close)
        env = dict(session.env, WAYLAND_DISPLAY="lumivane-no-such-display")
        env.pop("DISPLAY", None)
        result = subprocess.run([PLAYER], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Wayland compositor \"lumivane-no-such-display\"", result.stderr)


if __name__ == "__main__":
    PLAYER, TOOL, SCENES = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
