"""The real player among other desktop programs on a private desktop: a desktop manager
drawing its own desktop window (pcmanfm), window managers (openbox, xfwm4, none), windows
that cover the wallpaper, and several monitors.

Run: python3 desktop_test.py PLAYER SCENE_TOOL SCENES_DIR [unittest arguments]"""

import os
import sys
import time
import unittest

import player_test
from desktop_session import DesktopSession, cpu_seconds
from player_test import PlayerSession, pixel, write_settings


def screenshot_bytes(session, name):
    path = os.path.join(session.home, name)
    session.screenshot(path)
    with open(path, "rb") as f:
        return f.read()


class DesktopManager(PlayerSession):
    """pcmanfm --desktop maps a full-screen window of desktop type; the wallpaper stays above
    it whether the desktop manager starts before or after the player."""

    def start_desktop_manager(self):
        desktop = self.session.start(["pcmanfm", "--desktop"])
        self.session.wait_for(self.desktop_window, "pcmanfm's desktop window")
        return desktop

    def desktop_window(self):
        for line in self.session.run(["xwininfo", "-root", "-tree"]).splitlines():
            line = line.strip()
            if line.startswith("0x") and '"pcmanfm"' in line and "%dx%d" % (
                    self.width, self.height) in line:
                return line.split()[0]
        return None

    def assert_scene_shows(self):
        # The animated scene, not the desktop manager's still picture, fills the screen.
        self.wait_running()
        time.sleep(1)
        first = screenshot_bytes(self.session, "first.png")
        self.session.wait_for(lambda: screenshot_bytes(self.session, "next.png") != first,
                              "the scene to move on screen")

    def check(self, window_manager):
        self.session.close()
        self.session = DesktopSession(self.width, self.height, window_manager)
        self.addCleanup(self.session.close)
        write_settings(self.session, {"Show dialog": 0})
        os.makedirs(os.path.join(self.session.home, "Desktop"))
        desktop = self.start_desktop_manager()
        player = self.start_player()
        self.assert_scene_shows()
        # The desktop manager restarts after the player.
        desktop.terminate()
        desktop.wait()
        self.session.wait_for(lambda: not self.desktop_window(), "pcmanfm to go")
        self.start_desktop_manager()
        time.sleep(1)
        self.assert_scene_shows()
        self.quit_player(player)

    def test_openbox(self):
        self.check("openbox")

    def test_xfwm4(self):
        self.check("xfwm4")

    def test_no_window_manager(self):
        self.check(False)


class Covered(PlayerSession):
    """Frames stop while windows hide the whole wallpaper, and come back when it shows."""

    def frames_advance(self, seconds=1.0):
        before = self.status()[1]
        time.sleep(seconds)
        return self.status()[1] > before

    def test_a_maximised_window_pauses_the_frames(self):
        player = self.start_player()
        self.wait_running()
        self.session.start(["xmessage", "-name", "cover", "-geometry", "80x60+20+20", "cover"])
        self.session.wait_for(lambda: self.session.window("cover"), "the small window")
        self.assertTrue(self.frames_advance(), "a small window does not pause")

        self.session.run(["wmctrl", "-r", "cover", "-b", "add,maximized_vert,maximized_horz"])
        # Within a second of the window covering the screen, no more frames.
        self.session.wait_for(lambda: "Width: %d" % self.width in self.session.window_info(
            self.session.window("cover")), "the window to be maximised")
        time.sleep(1)
        frames, cpu = self.status()[1], cpu_seconds(player.pid)
        time.sleep(3)
        self.assertEqual(self.status()[1], frames, "frames while covered")
        self.assertLess(cpu_seconds(player.pid) - cpu, 0.03, "under 1 % of a core over 3 s")

        # Unmapped (iconified), the wallpaper shows again and frames come back.
        self.session.run(["xdotool", "search", "--name", "^cover$", "windowminimize"])
        self.session.wait_for(lambda: self.status()[1] > frames, "frames after unmapping")
        self.quit_player(player)


if __name__ == "__main__":
    player_test.PLAYER, player_test.TOOL, player_test.SCENES = (
        os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
