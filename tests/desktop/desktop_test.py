"""The real player among other desktop programs on a private desktop: a desktop manager
drawing its own desktop window (pcmanfm), window managers (openbox, xfwm4, none), windows
that cover the wallpaper, and several monitors.

Run: python3 desktop_test.py PLAYER SCENE_TOOL SCENES_DIR [unittest arguments]"""

import os
import subprocess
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


YELLOW = ("yellow", "srgb(255,255,0)")
GREEN = ("lime", "srgb(0,255,0)")
RED = ("red", "srgb(255,0,0)")


class Monitors(PlayerSession):
    """Two RandR monitors side by side, the primary one on the right. The red test picture
    with its yellow (top left) and green (top right) corner marks is stretched over what
    each mode draws."""

    width, height = 640, 240

    def setUp(self):
        super().setUp()
        self.session.run(["xrandr", "--setmonitor", "left", "320/80x240/60+0+0", "screen"])
        self.session.run(["xrandr", "--setmonitor", "*right", "320/80x240/60+320+0", "none"])

    def colours(self, points):
        shot = os.path.join(self.session.home, "monitors.png")
        self.session.screenshot(shot)
        return [pixel(self.session, shot, x, y) for x, y in points]

    def play(self, mode):
        write_settings(self.session, {"Show dialog": 0, "PicPos": 0, "Monitors": mode})
        player = self.start_player("--scene", os.path.join(player_test.SCENES, "fit.dds"))
        window = self.wait_for_wallpaper()
        self.wait_running()
        time.sleep(0.5)
        return player, window

    def test_each_mode_on_two_monitors(self):
        corners = [(3, 3), (316, 3), (323, 3), (636, 3)]
        for mode, expected in ((0, (YELLOW, RED, RED, GREEN)),      # span
                               (1, (YELLOW, GREEN, YELLOW, GREEN)),  # duplicate
                               (2, (None, None, YELLOW, GREEN))):    # primary only
            with self.subTest(mode=mode):
                player, window = self.play(mode)
                for got, want in zip(self.colours(corners), expected):
                    if want is not None:
                        self.assertIn(got, want)
                info = self.session.window_info(window)
                self.assertIn("Width: %d" % (320 if mode == 2 else 640), info)
                self.assertIn("Absolute upper-left X:  %d" % (320 if mode == 2 else 0), info)
                self.quit_player(player)

    def test_a_monitor_removed_while_playing(self):
        player, window = self.play(1)
        self.session.run(["xrandr", "--delmonitor", "right"])
        self.session.wait_for(lambda: "Width: 320" in self.session.window_info(window),
                              "the window to leave the removed monitor")
        frames = self.status()[1]
        self.session.wait_for(lambda: self.status()[1] > frames + 5, "frames on one monitor")
        self.assertIn(self.colours([(3, 3)])[0], YELLOW)
        self.quit_player(player)


XFCE4_PANEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""


class Tray(PlayerSession):
    """The tray icon in an XEmbed tray (trayer) and in a StatusNotifierItem host (xfce4-panel's
    status tray): its pixels are painted and a click opens the menu."""

    width, height = 320, 240

    def region_colours(self, shot, geometry):
        return int(self.session.run(["convert", shot, "-crop", geometry, "+repage", "-format",
                                     "%k", "info:"]).strip() or 0)

    def assert_icon_and_menu(self, tray, registered=None):
        """`tray`: the tray's strip at the top of the screen, as WxH+X+Y; `registered`: tells
        that the tray holds the player's icon, where the tray can say so."""
        # A still scene, so that only the tray and the menu change on screen.
        player = self.start_player("--scene", os.path.join(player_test.SCENES, "fit.dds"))
        self.wait_running()
        if registered:
            self.session.wait_for(registered, "the tray to hold the player's icon")
        shot = os.path.join(self.session.home, "tray.png")

        def painted():
            self.session.screenshot(shot)
            return self.region_colours(shot, tray) > 8
        self.session.wait_for(painted, "the icon's pixels in the tray")

        # A click on the icon's painted pixels opens the menu below it, over the one-colour
        # scene.
        left = int(tray.split("+")[1])
        trimmed = self.session.run(["convert", shot, "-crop", tray, "+repage", "-trim",
                                    "-format", "%w %h %X %Y", "info:"]).split()
        w, h, x, y = (int(v) for v in trimmed)
        below = "%dx%d+0+40" % (self.width, self.height - 40)
        self.assertEqual(self.region_colours(shot, below), 1, "the still scene under the tray")
        self.session.run(["xdotool", "mousemove", str(left + x + w // 2), str(y + h // 2),
                          "click", "1"])

        def menu_shows():
            self.session.screenshot(shot)
            return self.region_colours(shot, below) > 8
        self.session.wait_for(menu_shows, "the menu to open")
        self.session.run(["xdotool", "key", "Escape"])
        self.quit_player(player)

    def test_xembed_tray_shows_the_icon_and_its_menu(self):
        self.session.start(["trayer", "--edge", "top", "--align", "right", "--widthtype",
                            "pixel", "--width", "60", "--heighttype", "pixel", "--height", "30",
                            "--transparent", "false", "--tint", "0x000000", "--SetDockType",
                            "true"])
        self.assert_icon_and_menu("60x30+260+0")

    def test_status_notifier_host_shows_the_icon_and_its_menu(self):
        # xfce4-panel with only its status tray, along the top; its settings come from xfconfd,
        # which the private session bus starts.
        config = os.path.join(self.session.env["XDG_CONFIG_HOME"], "xfce4", "xfconf",
                              "xfce-perchannel-xml")
        os.makedirs(config)
        with open(os.path.join(config, "xfce4-panel.xml"), "w") as f:
            f.write(XFCE4_PANEL)
        self.session.start(["xfce4-panel", "--disable-wm-check"],
                           env=dict(self.session.env, NO_AT_BRIDGE="1"))
        watcher = ["dbus-send", "--session", "--print-reply",
                   "--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                   "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                   "string:RegisteredStatusNotifierItems"]
        self.session.wait_for(lambda: "array" in self.session.run(watcher),
                              "the panel's StatusNotifierWatcher")
        # The player's item is listed by the panel's watcher: shown as a StatusNotifierItem,
        # not through the XEmbed fallback the panel's tray would embed too.
        self.assert_icon_and_menu("%dx30+0+0" % self.width, lambda: "NotificationItem/lumivane"
                                  in self.session.run(watcher))


class BusyDialog(PlayerSession):
    """With every frame late (Mesa's slow software rasteriser on a larger screen), the
    settings dialog still repaints when a control changes, at each "Sleep time"."""

    width, height = 800, 600

    def test_dialog_repaints_while_frames_run_late(self):
        for sleep_time, interval in ((0, 10), (1, 30), (2, 60)):
            with self.subTest(sleep_time=sleep_time):
                # No CPU limit: it would space the frames out so that none runs late.
                write_settings(self.session,
                               {"Show dialog": 1, "Sleep time": sleep_time, "CPU limit": 0})
                env = dict(self.session.env, GALLIUM_DRIVER="softpipe", LIBGL_ALWAYS_SOFTWARE="1")
                player = self.session.start([player_test.PLAYER], env=env)
                dialog = self.session.wait_for(lambda: self.session.window("Settings"),
                                               "the settings dialog")
                self.wait_running()
                frames, start = self.status()[1], time.monotonic()
                time.sleep(2)
                rate = (self.status()[1] - frames) / (time.monotonic() - start)
                self.assertLess(rate, 0.8 * 1000 / interval, "frames should run late")

                shot = os.path.join(self.session.home, "dialog.png")

                def dialog_pixels():
                    subprocess.run(["import", "-window", dialog, shot], env=self.session.env,
                                   check=True, capture_output=True, timeout=30)
                    with open(shot, "rb") as f:
                        return f.read()
                self.session.run(["xdotool", "windowactivate", "--sync", dialog])
                before = dialog_pixels()
                # The keyboard focus moves to the next control, which GTK draws anew.
                self.session.run(["xdotool", "key", "--window", dialog, "Tab"])
                self.session.wait_for(lambda: dialog_pixels() != before, "the dialog to repaint",
                                      timeout=10)
                self.quit_player(player)


class SessionServices(PlayerSession):
    """A locked session, an active screen saver (freedesktop's or GNOME's), a blanked screen and
    the battery pause the frames; a service that leaves the bus lets them play again."""

    def setUp(self):
        super().setUp()
        write_settings(self.session, {"Show dialog": 0, "On battery": 2})
        system = self.session.start(["dbus-daemon", "--session", "--nofork",
                                     "--print-address=1"])
        self.session.env["DBUS_SYSTEM_BUS_ADDRESS"] = system.stdout.readline().strip()
        # Debian's Python, which has the GIO bindings.
        self.fake = self.session.start(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__),
                                              "fake_session_services.py")],
            stdin=subprocess.PIPE)
        self.assertEqual(self.fake.stdout.readline().strip(), "ready")

    def say(self, line):
        self.fake.stdin.write(line + "\n")
        self.fake.stdin.flush()
        self.assertEqual(self.fake.stdout.readline().strip(), "done")

    def assert_paused(self):
        def still():
            frames = self.status()[1]
            time.sleep(0.5)
            return self.status()[1] == frames
        self.session.wait_for(still, "frames to stop")

    def assert_playing(self):
        frames = self.status()[1]
        self.session.wait_for(lambda: self.status()[1] > frames + 3, "frames to come back")

    def test_unseen_and_battery_pause_and_resume(self):
        player = self.start_player()
        self.wait_running()
        # logind's lock, the freedesktop and the GNOME screen savers, UPower's battery.
        for name in ("lock", "saver", "gnome", "battery"):
            with self.subTest(name):
                self.say(name + " 1")
                self.assert_paused()
                self.say(name + " 0")
                self.assert_playing()
        # The X server's own screen saver blanks the screen.
        self.session.run(["xset", "s", "activate"])
        self.assert_paused()
        self.session.run(["xset", "s", "reset"])
        self.assert_playing()
        # On battery, then UPower goes away: playing again.
        self.say("battery 1")
        self.assert_paused()
        self.say("drop upower")
        self.assert_playing()
        self.quit_player(player)


if __name__ == "__main__":
    player_test.PLAYER, player_test.TOOL, player_test.SCENES = (
        os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
