"""The real player on a private Wayland desktop (sway, headless): the wallpaper
on the background layer of every output, behind windows, on an output added
while it plays; the control commands; a full-screen window stopping frames, of
its own output only and only while its workspace is shown; a lost compositor.
On a desktop without layer-shell (weston, headless): a clear message and no
files left.

Run: python3 wayland_test.py PLAYER SCENE_TOOL SCENES_DIR [unittest arguments]"""

import os
import subprocess
import sys
import time
import unittest

import player_test
from desktop_session import cpu_seconds
from player_test import music_scene, write_settings
from wayland_session import TEST_WINDOW, WaylandSession, WestonSession

PLAYER = ""


def measure(session, path, crop=None, what="mean"):
    """The mean brightness or its standard deviation over a picture (or a crop "WxH+X+Y" of
    it), 0 to 1."""
    args = ["convert", path] + (["-crop", crop] if crop else []) + [
        "-format", "%%[fx:%s]" % what, "info:"]
    return float(session.run(args).strip() or "nan")


def pixel(session, path, x, y):
    return session.run(["convert", path, "-format", "%%[pixel:p{%d,%d}]" % (x, y),
                        "info:"]).strip()


class WaylandPlayer(unittest.TestCase):
    def open_session(self, **options):
        self.session = WaylandSession(**options)
        self.addCleanup(self.session.close)
        write_settings(self.session, {"Show dialog": 0})
        self.shots = os.path.join(self.session.home, "shots")
        os.makedirs(self.shots)

    def status(self):
        out = self.session.run([PLAYER, "--status"])
        values = dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)
        return values.get("state"), int(values.get("frames", "-1"))

    def start_player(self, *args):
        """The player, its standard error going to a file that log() reads."""
        self.log_path = os.path.join(self.session.home, "player.log")
        with open(self.log_path, "w") as log:
            player = self.session.start([PLAYER] + list(args), stderr=log)
        self.session.wait_for(lambda: self.status()[1] > 2 or player.poll() is not None,
                              "the first frames")
        self.assertIsNone(player.poll(), self.log())
        return player

    def log(self):
        with open(self.log_path) as f:
            return f.read()

    def wait_for_log(self, line, count=1):
        """Until the player's diagnostics hold `line` `count` times."""
        self.session.wait_for(lambda: self.log().count(line) >= count,
                              '"%s" in the diagnostics' % line)

    def shot(self, output, name):
        return self.session.screenshot(os.path.join(self.shots, name + ".png"), output)

    def assert_scene_plays(self, output, crop=None):
        """Two screenshots of the output a moment apart show a picture that moves."""
        first = self.shot(output, output + "-a")
        self.assertGreater(measure(self.session, first, crop), 0.05, "nothing drawn on " + output)

        def moved():
            second = self.shot(output, output + "-b")
            with open(first, "rb") as a, open(second, "rb") as b:
                return a.read() != b.read()

        self.session.wait_for(moved, "the scene to move on " + output)

    def wait_frames_advance(self):
        before = self.status()[1]
        self.session.wait_for(lambda: self.status()[1] > before + 3, "frames to advance")

    def test_every_output_behind_windows_and_one_added_while_playing(self):
        self.open_session()
        player = self.start_player()
        self.session.open_window()
        self.assert_scene_plays("HEADLESS-1", crop="200x100+240+150")
        shot = self.shot("HEADLESS-1", "behind-window")
        self.assertEqual(pixel(self.session, shot, 100, 65), "srgb(255,0,0)",
                         "the window is drawn over the wallpaper")

        self.session.add_output("HEADLESS-2", 320, 180, 480)
        self.assert_scene_plays("HEADLESS-2")
        self.assert_scene_plays("HEADLESS-1", crop="200x100+240+150")

        # The control interface as on X11.
        self.session.run([PLAYER, "--suspend"])
        self.session.wait_for(lambda: self.status()[0] == "suspended", "suspended")
        # Sway's own background: one grey.
        hidden = self.shot("HEADLESS-2", "suspended")
        self.assertLess(measure(self.session, hidden, what="standard_deviation"), 0.01,
                        "the wallpaper stays after --suspend")
        self.session.run([PLAYER, "--resume"])
        self.session.wait_for(lambda: self.status()[0] == "running", "running again")
        self.wait_frames_advance()
        self.assert_scene_plays("HEADLESS-2")
        self.session.run([PLAYER, "--settings"])
        self.session.wait_for(lambda: any(v.get("pid") == player.pid for v in self.session.views()),
                              "the settings dialog")
        self.session.run([PLAYER, "--quit"])
        self.assertEqual(player.wait(timeout=15), 0, self.log())

    def test_a_full_screen_window_stops_the_frames(self):
        self.open_session()
        player = self.start_player()
        self.session.open_window()
        self.session.swaymsg('[title="%s"]' % TEST_WINDOW, "fullscreen", "enable")
        # Frames stop once the compositor stops asking for them (or says the output is covered).
        def still():
            before = self.status()[1]
            time.sleep(1.0)
            return self.status()[1] == before
        self.session.wait_for(still, "frames to stop under a full-screen window")
        used = cpu_seconds(player.pid)
        time.sleep(3.0)
        self.assertLess(cpu_seconds(player.pid) - used, 0.03, "over 1 % of a core while covered")
        self.session.swaymsg('[title="%s"]' % TEST_WINDOW, "fullscreen", "disable")
        self.wait_frames_advance()

    def test_two_outputs_a_full_screen_window_on_one_and_the_other_unplugged(self):
        self.open_session(nested_outputs=2)
        player = self.start_player("--verbose")
        self.session.swaymsg("focus", "output", "WL-1")
        self.session.open_window()
        self.session.swaymsg('[title="%s"]' % TEST_WINDOW, "fullscreen", "enable")
        self.wait_for_log("WL-1 is covered by a full-screen window; no frames there")
        self.wait_frames_advance()
        self.assert_scene_plays("WL-2")
        # Its workspace hidden, the window covers nothing: the wallpaper plays there again.
        self.session.swaymsg("workspace", "3")
        self.wait_for_log("WL-1 shows the wallpaper", count=2)
        self.assert_scene_plays("WL-1")
        # An output unplugged while playing: the other plays on.
        self.session.unplug("WL-2")
        self.wait_for_log("WL-2 went away")
        self.wait_frames_advance()
        self.assert_scene_plays("WL-1")
        # The full-screen window's workspace shown again: nothing left to draw on.
        self.session.swaymsg("workspace", "1")
        self.wait_for_log("WL-1 is covered by a full-screen window", count=2)
        # Without a StatusNotifierWatcher the tray waits quietly: no XEmbed icon, which GTK
        # cannot make on Wayland.
        self.wait_for_log("no tray on this desktop yet")
        self.assertNotIn("assertion", self.log())
        self.session.run([PLAYER, "--quit"])
        self.assertEqual(player.wait(timeout=15), 0, self.log())

    def test_a_lost_compositor_ends_the_player_cleanly(self):
        self.open_session()
        temp = os.path.join(self.session.home, "tmp")
        os.makedirs(temp)
        self.session.env["TMPDIR"] = temp
        player = self.start_player("--scene", music_scene(self.session))
        self.session.wait_for(lambda: os.listdir(temp), "the music's temporary folder")
        self.session.sway.kill()
        self.session.sway.wait()
        self.assertEqual(player.wait(timeout=15), 1)
        self.assertIn("connection to the Wayland compositor", self.log())
        self.assertEqual(os.listdir(temp), [])


class WaylandWithoutLayerShell(unittest.TestCase):
    def test_the_player_says_why_and_leaves_nothing_behind(self):
        session = WestonSession()
        self.addCleanup(session.close)
        temp = os.path.join(session.home, "tmp")
        os.makedirs(temp)
        session.env["TMPDIR"] = temp
        scene = music_scene(session)
        before = sorted(os.listdir(session.home))
        result = subprocess.run([PLAYER, "--scene", scene], env=session.env,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("this Wayland desktop has no background layer for a wallpaper",
                      result.stderr)
        self.assertIn('choose "GNOME on Xorg"', result.stderr)
        self.assertEqual(os.listdir(temp), [])
        self.assertEqual(sorted(os.listdir(session.home)), before)


if __name__ == "__main__":
    PLAYER, player_test.TOOL, player_test.SCENES = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
