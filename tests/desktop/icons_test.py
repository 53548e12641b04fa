"""The desktop folder's icons over the scene, on a private desktop (Xvfb, a D-Bus session bus
with GIO's metadata service, openbox): drawn only where the icons are, opened with the default
application, moved and kept across a restart, following the folder as it changes, renamed and
trashed from their menu, paths and files through the clipboard, icons arranged, and files
dropped on them from another program.

The scene is a red picture (small coloured corners) stretched over the screen, so in the cells
every pixel that is not red belongs to an icon. Cells are 96 x 100 pixels from (8, 8), filled
column by column.

Run: python3 icons_test.py PLAYER SCENE_TOOL SCENES_DIR [unittest arguments]"""

import os
import select
import subprocess
import sys
import time
import unittest
import urllib.parse

from desktop_session import DesktopSession
from player_test import write_settings

PLAYER = ""
SCENES = ""
HERE = os.path.dirname(os.path.abspath(__file__))
CELL_W, CELL_H, MARGIN = 96, 100, 8


def cell_box(column, row):
    return (MARGIN + column * CELL_W, MARGIN + row * CELL_H, CELL_W, CELL_H)


class IconSession(unittest.TestCase):
    width, height = 640, 480

    def setUp(self):
        self.session = DesktopSession(self.width, self.height)
        self.addCleanup(self.session.close)
        self.desktop = os.path.join(self.session.home, "Desktop")
        os.makedirs(self.desktop)

    def start_player(self, icons=1):
        write_settings(self.session, {"Show dialog": 0, "PicPos": 0, "Desktop icons": icons})
        player = self.session.start([PLAYER, "--scene", os.path.join(SCENES, "fit.dds")])
        self.session.wait_for(lambda: self.session.window("CorvexManager"), "the wallpaper")
        self.session.wait_for(lambda: self.frames() > 2, "the first frames")
        return player

    def frames(self):
        out = self.session.run([PLAYER, "--status"])
        for line in out.splitlines():
            if line.startswith("frames: "):
                return int(line.split(": ")[1])
        return -1

    def quit_player(self, player):
        self.session.run([PLAYER, "--quit"])
        self.assertEqual(player.wait(timeout=20), 0, player.stderr.read())

    def pixels(self):
        """The screen as rows of (r, g, b)."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=self.session.env,
                              capture_output=True, check=True, timeout=30).stdout
        return data

    def not_red(self, data, box):
        x0, y0, w, h = box
        count = 0
        for y in range(y0, y0 + h):
            row = (y * self.width + x0) * 3
            for i in range(row, row + w * 3, 3):
                if data[i] < 200 or data[i + 1] > 60 or data[i + 2] > 60:
                    count += 1
        return count

    def has_icon(self, column, row, data=None):
        return self.not_red(data or self.pixels(), cell_box(column, row)) > 200

    def wait_icon(self, column, row, present=True, what="the icon"):
        start = time.monotonic()
        self.session.wait_for(lambda: self.has_icon(column, row) == present, what, 20.0)
        return time.monotonic() - start

    def read_line(self, process, what, timeout=30.0):
        ready, _, _ = select.select([process.stdout], [], [], timeout)
        if not ready:
            raise AssertionError("timed out waiting for " + what)
        return process.stdout.readline().strip()

    def menu_on(self, column, row, key):
        """Opens the menu on a cell (its icon's, or the desktop's when it is empty) with the
        right button and picks an entry by its underlined key."""
        x, y, w, h = cell_box(column, row)
        px, py = x + w // 2, y + 30
        # The menu opens down and right of the pointer, over the red next to the cell.
        beside = (x + w + 6, py + 6, 30, 16)
        self.assertEqual(self.not_red(self.pixels(), beside), 0)
        self.session.run(["xdotool", "mousemove", str(px), str(py), "click", "3"])
        self.session.wait_for(lambda: self.not_red(self.pixels(), beside) > 300, "the menu")
        self.session.run(["xdotool", "key", key])

    def touch(self, name, content=b"x"):
        with open(os.path.join(self.desktop, name), "wb") as f:
            f.write(content)


class IconView(IconSession):
    def test_icons_show_over_the_scene_and_only_where_they_are(self):
        for name in ("alpha.txt", "beta.txt", "gamma.txt"):
            self.touch(name)
        player = self.start_player(icons=1)
        self.wait_icon(0, 2)
        shown = self.pixels()
        self.quit_player(player)
        player = self.start_player(icons=0)
        hidden = self.pixels()
        self.quit_player(player)
        # The two screens differ in the first column's three cells and nowhere else.
        for row in range(3):
            self.assertTrue(self.has_icon(0, row, shown), row)
            self.assertFalse(self.has_icon(0, row, hidden), row)
        outside = [i // 3 for i in range(0, len(shown), 3)
                   if shown[i:i + 3] != hidden[i:i + 3]
                   and not (i // 3 % self.width < MARGIN + CELL_W
                            and i // 3 // self.width < MARGIN + 3 * CELL_H)]
        self.assertEqual(outside, [])

    def test_double_click_opens_with_the_default_application(self):
        home = self.session.home
        log = os.path.join(home, "opened.log")
        opener = os.path.join(home, "opener.sh")
        with open(opener, "w") as f:
            f.write("#!/bin/sh\necho \"$1\" >> '%s'\n" % log)
        os.chmod(opener, 0o755)
        share = os.path.join(home, ".local", "share")
        os.makedirs(os.path.join(share, "mime", "packages"))
        with open(os.path.join(share, "mime", "packages", "lumivane-test.xml"), "w") as f:
            f.write('<?xml version="1.0"?>\n<mime-info xmlns='
                    '"http://www.freedesktop.org/standards/shared-mime-info">\n'
                    '<mime-type type="application/x-lumivane-test"><glob pattern="*.lvtest"/>'
                    '</mime-type>\n</mime-info>\n')
        subprocess.run(["update-mime-database", os.path.join(share, "mime")], check=True,
                       capture_output=True, timeout=60)
        os.makedirs(os.path.join(share, "applications"))
        with open(os.path.join(share, "applications", "lumivane-test-opener.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test opener\nExec=%s %%f\n"
                    "MimeType=application/x-lumivane-test;\n" % opener)
        config = self.session.env["XDG_CONFIG_HOME"]
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n"
                    "application/x-lumivane-test=lumivane-test-opener.desktop\n")
        self.touch("report.lvtest")
        player = self.start_player()
        self.wait_icon(0, 0)
        x, y, w, h = cell_box(0, 0)
        self.session.run(["xdotool", "mousemove", str(x + w // 2), str(y + 30),
                          "click", "--repeat", "2", "--delay", "120", "1"])
        self.session.wait_for(lambda: os.path.exists(log), "the test opener to run")
        with open(log) as f:
            self.assertEqual(f.read().strip(), os.path.join(self.desktop, "report.lvtest"))
        self.quit_player(player)

    def test_a_dragged_icon_stays_where_it_was_put_after_a_restart(self):
        self.touch("moved.txt")
        player = self.start_player()
        self.wait_icon(0, 0)
        x, y, w, h = cell_box(0, 0)
        tx, ty, _, _ = cell_box(3, 2)
        self.session.run(["xdotool", "mousemove", str(x + w // 2), str(y + 30), "mousedown", "1"])
        for step in range(1, 6):
            self.session.run(["xdotool", "mousemove",
                              str(x + w // 2 + (tx - x) * step // 5),
                              str(y + 30 + (ty - y) * step // 5)])
            time.sleep(0.05)
        self.session.run(["xdotool", "mouseup", "1"])
        self.wait_icon(3, 2, what="the icon in its new cell")
        self.assertFalse(self.has_icon(0, 0))
        self.quit_player(player)
        player = self.start_player()
        self.wait_icon(3, 2, what="the icon in its kept cell")
        self.assertFalse(self.has_icon(0, 0))
        self.quit_player(player)

    def test_the_view_follows_files_created_renamed_and_deleted(self):
        self.touch("first.txt")
        player = self.start_player()
        self.wait_icon(0, 0)
        self.touch("second.txt")
        appeared = self.wait_icon(0, 1, what="a new file's icon")
        before = self.pixels()
        os.rename(os.path.join(self.desktop, "second.txt"),
                  os.path.join(self.desktop, "second renamed to a longer name.txt"))
        start = time.monotonic()
        box = cell_box(0, 1)
        self.session.wait_for(
            lambda: self.not_red(self.pixels(), box) != self.not_red(before, box),
            "the renamed label")
        renamed = time.monotonic() - start
        os.remove(os.path.join(self.desktop, "second renamed to a longer name.txt"))
        vanished = self.wait_icon(0, 1, present=False, what="the deleted file's icon to go")
        print("\nseen after: created %.2f s, renamed %.2f s, deleted %.2f s"
              % (appeared, renamed, vanished), file=sys.stderr)
        self.quit_player(player)

    def test_the_menus_rename_trash_and_make_a_folder(self):
        self.touch("draft.txt", b"kept")
        player = self.start_player()
        self.wait_icon(0, 0)
        self.menu_on(0, 0, "r")
        dialog = self.session.wait_for(lambda: self.session.window("Rename"), "the rename dialog")
        self.session.run(["xdotool", "windowactivate", "--sync", dialog])
        # The name without its extension is selected: typing replaces just that.
        self.session.run(["xdotool", "type", "--delay", "30", "final"])
        self.session.run(["xdotool", "key", "Return"])
        renamed = os.path.join(self.desktop, "final.txt")
        self.session.wait_for(lambda: os.path.exists(renamed), "the renamed file")
        self.assertEqual(os.listdir(self.desktop), ["final.txt"])
        self.session.wait_for(lambda: self.session.window("Rename") is None, "the dialog to close")

        # The icon keeps its cell under the new name; its menu moves it to the trash.
        self.wait_icon(0, 0)
        self.menu_on(0, 0, "t")
        trashed = os.path.join(self.session.home, ".local", "share", "Trash", "files",
                               "final.txt")
        self.session.wait_for(lambda: os.path.exists(trashed), "the file in the trash")
        self.assertEqual(os.listdir(self.desktop), [])
        with open(trashed, "rb") as f:
            self.assertEqual(f.read(), b"kept")
        self.wait_icon(0, 0, present=False, what="the trashed file's icon to go")

        # On the empty desktop: New folder.
        self.menu_on(0, 0, "f")
        self.session.wait_for(lambda: os.path.isdir(os.path.join(self.desktop, "Untitled Folder")),
                              "the new folder")
        self.wait_icon(0, 0, what="the new folder's icon")
        self.quit_player(player)


def gtk_python():
    """A Python with python3-gi and GTK 3 for the drag source (the system's, when the one
    running the tests has no gi), or None."""
    for python in ("/usr/bin/python3", sys.executable):
        probe = subprocess.run([python, "-c", "import gi; gi.require_version('Gtk', '3.0')"],
                               capture_output=True)
        if probe.returncode == 0:
            return python
    return None


class IconDrops(IconSession):
    """Files dragged from another program's window (GTK 3, real XDND) onto the wallpaper."""

    def drag(self, paths, actions, to):
        """Drags `paths` from a GTK window onto the wallpaper at `to` and returns how the
        source saw the drag end ("finished copy", "finished move", ...)."""
        python = gtk_python()
        if python is None:
            self.skipTest("no Python with python3-gi and GTK 3 for the drag source")
        # URIs from the paths' bytes, so names that are not UTF-8 come through unchanged.
        uris = ["file://" + urllib.parse.quote(os.fsencode(path)) for path in paths]
        source = self.session.start([python, os.path.join(HERE, "drag_source.py"), "420", "320",
                                     actions] + uris)
        self.assertEqual(self.read_line(source, "the drag source's window"), "ready",
                         source.stderr.read() if source.poll() is not None else "")
        window = self.session.wait_for(lambda: self.session.window("Drag source"),
                                       "the drag source's window")
        geometry = dict(line.split("=") for line in self.session.run(
            ["xdotool", "getwindowgeometry", "--shell", window]).split())
        x0 = int(geometry["X"]) + int(geometry["WIDTH"]) // 2
        y0 = int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2
        self.session.run(["xdotool", "mousemove", str(x0), str(y0), "mousedown", "1"])
        # Past GTK's drag threshold, then over the wallpaper in steps, as a hand would.
        for step in range(1, 11):
            self.session.run(["xdotool", "mousemove", str(x0 + (to[0] - x0) * step // 10),
                              str(y0 + (to[1] - y0) * step // 10)])
            time.sleep(0.1)
        time.sleep(0.3)
        self.session.run(["xdotool", "mouseup", "1"])
        ended = self.read_line(source, "the drag to end")
        if ended.startswith("failed"):
            ended = self.read_line(source, "the drag to end")
        source.wait(timeout=20)
        return ended

    def test_files_dropped_from_another_window_are_copied_or_moved_in(self):
        outside = os.path.join(self.session.home, "outside")
        os.makedirs(outside)
        # (action the source offers, files, what the source hears, whether they stay there)
        cases = [
            ("copy", [b"letter.txt", b"caf\xe9 \xff.txt"], "finished copy", True),
            ("move", [b"moved.txt"], "finished move", False),
        ]
        player = self.start_player()
        x, y, w, h = cell_box(3, 1)
        for actions, names, heard, kept in cases:
            with self.subTest(actions):
                paths = []
                for name in names:
                    path = os.path.join(os.fsencode(outside), name)
                    with open(path, "wb") as f:
                        f.write(b"content of " + name)
                    paths.append(os.fsdecode(path))
                self.assertEqual(self.drag(paths, actions, (x + w // 2, y + 30)), heard)
                for name in names:
                    landed = os.path.join(os.fsencode(self.desktop), name)
                    self.session.wait_for(lambda: os.path.exists(landed), "the dropped file")
                    with open(landed, "rb") as f:
                        self.assertEqual(f.read(), b"content of " + name)
                    self.assertEqual(os.path.exists(os.path.join(os.fsencode(outside), name)), kept)
        # The first file dropped takes the cell under the pointer.
        self.wait_icon(3, 1, what="the dropped file's icon where it was dropped")
        self.quit_player(player)


class IconMenus(IconSession):
    """The menus' commands that work with other programs: Copy Path puts the path on the
    clipboard, Paste takes files from it (as file managers offer them, or as a plain URI list),
    Arrange Icons puts every icon back in grid order."""

    def clipboard(self, *argv):
        python = gtk_python()
        if python is None:
            self.skipTest("no Python with python3-gi and GTK 3 for the clipboard's other side")
        return [python, os.path.join(HERE, "clipboard.py")] + list(argv)

    def test_copy_path_paste_and_arrange(self):
        self.touch("notes.txt")
        player = self.start_player()
        self.wait_icon(0, 0)

        self.menu_on(0, 0, "c")
        path = os.path.join(self.desktop, "notes.txt")
        self.session.wait_for(lambda: self.session.run(self.clipboard("read")) == path,
                              "the path on the clipboard")

        outside = os.path.join(self.session.home, "outside")
        os.makedirs(outside)
        # (clipboard target, its text for a file, whether the file stays where it was)
        cases = [
            ("x-special/gnome-copied-files", "copy\n%s", True),
            ("x-special/gnome-copied-files", "cut\n%s", False),
            ("text/uri-list", "%s\r\n", True),
        ]
        for column, (target, text, kept) in enumerate(cases, start=2):
            with self.subTest(target=target, text=text):
                name = "pasted %d.txt" % column
                source = os.path.join(outside, name)
                with open(source, "w") as f:
                    f.write(name)
                owner = self.session.start(self.clipboard(
                    "offer", target, text % ("file://" + urllib.parse.quote(source))))
                self.assertEqual(self.read_line(owner, "the clipboard's owner"), "ready")
                # Pasted on an empty cell: the file's icon starts there.
                self.menu_on(column, 1, "p")
                landed = os.path.join(self.desktop, name)
                self.session.wait_for(lambda: os.path.exists(landed), "the pasted file")
                with open(landed) as f:
                    self.assertEqual(f.read(), name)
                self.assertEqual(os.path.exists(source), kept)
                self.wait_icon(column, 1, what="the pasted file's icon where it was pasted")
                owner.terminate()
                owner.wait(timeout=10)

        # Arrange Icons: grid order again, folders first then by name, down the first column.
        self.menu_on(4, 2, "a")
        for row in range(4):
            self.wait_icon(0, row, what="the arranged icons down the first column")
        for column in range(2, 5):
            self.wait_icon(column, 1, present=False, what="the pasted icons to leave their cells")
        self.quit_player(player)


if __name__ == "__main__":
    PLAYER, TOOL, SCENES = (os.path.abspath(a) for a in sys.argv[1:4])
    import player_test
    player_test.PLAYER, player_test.TOOL, player_test.SCENES = PLAYER, TOOL, SCENES
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
