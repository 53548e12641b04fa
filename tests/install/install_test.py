"""Lumivane installed as a user installs it: `cmake --install` into a temporary
DESTDIR puts every piece in its place, the launcher and the AppStream file
validate, no installed file refers to the source or build tree, the help of
both programs follows their manual pages, and the installed player plays an
installed sample scene on a private desktop.

Run: python3 install_test.py BUILD_DIR SOURCE_DIR [unittest arguments]"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from desktop_session import DesktopSession  # noqa: E402

BUILD = ""
SOURCE = ""
APP_ID = "org.lumivane.Lumivane"


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="lumivane-install-")
        cls.prefix = os.path.join(cls.destdir, "usr")
        result = subprocess.run(["cmake", "--install", BUILD, "--prefix", "/usr"],
                                env=dict(os.environ, DESTDIR=cls.destdir), capture_output=True,
                                text=True, timeout=120)
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def installed_files(self):
        for folder, _, files in os.walk(self.destdir):
            for name in files:
                yield os.path.join(folder, name)

    def test_every_piece_is_in_its_place(self):
        expected = ["bin/lumivane", "bin/lumivane-scene",
                    "share/applications/%s.desktop" % APP_ID,
                    "share/metainfo/%s.metainfo.xml" % APP_ID,
                    "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
                    "share/man/man1/lumivane.1", "share/man/man1/lumivane-scene.1",
                    "share/doc/lumivane/faq.html", "share/doc/lumivane/scenes.html",
                    "share/doc/lumivane/scene-json.html", "share/doc/lumivane/effects.html",
                    "share/lumivane/scenes/default.dds",
                    "share/lumivane/scenes/default/scene.json"]
        expected += ["share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID)
                     for size in (16, 22, 24, 32, 48, 64, 128, 256)]
        for relative in expected:
            self.assertTrue(os.path.isfile(self.path(relative)), relative)
        for program in ("bin/lumivane", "bin/lumivane-scene"):
            self.assertTrue(os.access(self.path(program), os.X_OK), program)
        for name in os.listdir(self.path("share/lumivane/scenes")):
            self.assertFalse(name.endswith(".py"), "no build scripts among the scenes")
        with open(self.path("share/doc/lumivane/faq.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertTrue(page.startswith("<!DOCTYPE html>"))
        self.assertNotIn('.md"', page, "links point at the HTML pages")

    def test_launcher_and_appstream_file_validate(self):
        for command in (["desktop-file-validate",
                         self.path("share/applications/%s.desktop" % APP_ID)],
                        ["appstreamcli", "validate", "--no-net",
                         self.path("share/metainfo/%s.metainfo.xml" % APP_ID)]):
            with self.subTest(command=command[0]):
                result = subprocess.run(command, capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertNotIn("error", result.stdout.lower())

    def test_nothing_refers_to_the_source_or_build_tree(self):
        trees = [os.path.realpath(BUILD).encode(), os.path.realpath(SOURCE).encode()]
        # Debug and sanitizer builds carry their source paths in debug information and
        # sanitizer reports; only a release build's programs are what users install.
        with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
            cache = f.read()
        release = ("CMAKE_BUILD_TYPE:STRING=Release" in cache and
                   "LUMIVANE_SANITIZE:BOOL=ON" not in cache)
        for file in self.installed_files():
            with open(file, "rb") as f:
                data = f.read()
            if not release and data.startswith(b"\x7fELF"):
                continue
            for tree in trees:
                self.assertFalse(tree in data, "%s names %s" % (file, tree.decode()))

    def test_help_follows_the_manual_pages(self):
        for program, page in (("lumivane", "lumivane.1"), ("lumivane-scene", "lumivane-scene.1")):
            with self.subTest(program=program):
                with open(self.path("share/man/man1/" + page), encoding="utf-8") as f:
                    manual = re.sub(r"\\f[BIRP]", "", f.read()).replace("\\-", "-")
                usage = subprocess.run([self.path("bin/" + program), "--help"],
                                       capture_output=True, text=True, timeout=30)
                self.assertEqual(usage.returncode, 0)
                options = lambda text: set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text))
                self.assertEqual(options(usage.stdout), options(manual))
                version = subprocess.run([self.path("bin/" + program), "--version"],
                                         capture_output=True, text=True, timeout=30)
                self.assertEqual(version.returncode, 0)
                number = version.stdout.split()[-1]
                self.assertIn('"Lumivane %s"' % number, manual)
        with open(self.path("share/man/man1/lumivane-scene.1"), encoding="utf-8") as f:
            commands = set(re.findall(r'^\.BI? "?([a-z]+)[ "]', f.read(), re.M))
        usage = subprocess.run([self.path("bin/lumivane-scene"), "--help"], capture_output=True,
                               text=True, timeout=30).stdout
        self.assertEqual(set(re.findall(r"^  ([a-z]+) ", usage, re.M)), commands)

    def test_installed_tool_packs_the_installed_player(self):
        packed = os.path.join(self.destdir, "wallpaper")
        result = subprocess.run([self.path("bin/lumivane-scene"), "pack",
                                 self.path("share/lumivane/scenes/default.dds"), "-o", packed],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.access(packed, os.X_OK))
        os.remove(packed)

    def test_installed_player_plays_an_installed_sample_scene(self):
        session = DesktopSession(320, 240)
        self.addCleanup(session.close)
        settings = os.path.join(session.env["XDG_CONFIG_HOME"], "Vellorim", "Tessaloom")
        os.makedirs(settings)
        with open(os.path.join(settings, "settings.ini"), "w") as f:
            f.write("[Settings]\nShow dialog=0\n")
        player = self.path("bin/lumivane")
        process = session.start([player, self.path("share/lumivane/scenes/default.dds")])

        def frames():
            out = session.run([player, "--status"])
            match = re.search(r"^frames: (\d+)$", out, re.M)
            return match is not None and int(match.group(1)) > 0

        session.wait_for(lambda: session.window("CorvexManager"), "the wallpaper window", 30)
        session.wait_for(frames, "the first frames", 30)
        session.run([player, "--quit"])
        self.assertEqual(process.wait(timeout=20), 0, process.stderr.read())


if __name__ == "__main__":
    BUILD, SOURCE = (os.path.abspath(a) for a in sys.argv[1:3])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
