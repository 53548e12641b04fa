"""`lumivane-scene preview` on a private X server: it plays the scene in a
window, shows an edit of the JSON or of a picture it names within a second or
so, keeps playing the last good scene through a broken edit, and ends on
SIGTERM with status 0.

Run: python3 preview_test.py TOOL [unittest arguments]"""

import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from desktop_session import DesktopSession  # noqa: E402

TOOL = ""
RED, BLUE, GREEN = (230, 20, 20), (20, 20, 230), (20, 230, 20)


def write_png(path, colour, size=32):
    """A picture of one colour."""
    row = b"\0" + bytes(colour) * size
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data))
    with open(path + ".part", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(row * size)))
        f.write(chunk(b"IEND", b""))
    os.replace(path + ".part", path)  # as editors save: the file whole at once


def replace_text(path, text):
    with open(path + ".part", "w") as f:
        f.write(text)
    os.replace(path + ".part", path)


class Preview(unittest.TestCase):
    def setUp(self):
        self.session = DesktopSession(320, 240, window_manager=False, bus=False)
        self.addCleanup(self.session.close)
        self.dir = tempfile.mkdtemp(dir=self.session.home)
        for name, colour in (("red.png", RED), ("blue.png", BLUE)):
            write_png(os.path.join(self.dir, name), colour)
        self.scene = os.path.join(self.dir, "scene.json")
        made = subprocess.run([TOOL, "new", os.path.join(self.dir, "red.png"), "-o", self.scene],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(made.returncode, 0, made.stderr)
        with open(self.scene) as f:
            self.text = f.read()

    def start(self, *args):
        self.out = os.path.join(self.session.home, "out.txt")
        self.err = os.path.join(self.session.home, "err.txt")
        with open(self.out, "w") as out, open(self.err, "w") as err:
            process = subprocess.Popen([TOOL, "preview", self.scene, "--size", "160x120"] +
                                       list(args), env=self.session.env, stdout=out, stderr=err)
        self.session.processes.append(process)
        return process

    def read(self, path):
        with open(path) as f:
            return f.read()

    def centre(self):
        """The colour in the middle of the window, which sits at the top left."""
        text = self.session.run(["import", "-window", "root", "-crop", "1x1+80+60", "-depth", "8",
                                 "txt:-"])
        found = re.search(r"\((\d+),(\d+),(\d+)", text)
        return tuple(int(v) for v in found.groups()) if found else None

    def wait_for_colour(self, colour, process, what):
        def shows():
            self.assertIsNone(process.poll(), self.read(self.err))
            seen = self.centre()
            return seen is not None and all(abs(a - b) <= 24 for a, b in zip(seen, colour))
        self.session.wait_for(shows, what, timeout=60)

    def test_an_edit_shows_at_once_and_a_broken_one_keeps_the_last_good_scene(self):
        process = self.start()
        self.wait_for_colour(RED, process, "the red picture")
        self.assertIn("playing " + self.scene + ": 1 slide", self.read(self.out))

        # The JSON names another picture.
        began = time.monotonic()
        replace_text(self.scene, self.text.replace("red.png", "blue.png"))
        self.wait_for_colour(BLUE, process, "the blue picture after the edit")
        print("reloaded and shown after %.2f s" % (time.monotonic() - began), file=sys.stderr)
        self.assertIn("reloaded " + self.scene, self.read(self.out))

        # A broken edit is reported; the last good scene plays on.
        replace_text(self.scene, '{"root": {"slides": [ oops')
        self.session.wait_for(lambda: "last good scene plays on" in self.read(self.err),
                              "the broken edit to be reported", timeout=60)
        self.assertIn(self.scene + ": not JSON", self.read(self.err))
        self.wait_for_colour(BLUE, process, "the last good scene")

        # The picture itself changes under a scene that builds again.
        replace_text(self.scene, self.text.replace("red.png", "blue.png"))
        write_png(os.path.join(self.dir, "blue.png"), GREEN)
        self.wait_for_colour(GREEN, process, "the picture's new colours")

        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=30), 0, self.read(self.err))

    def test_what_cannot_be_previewed_is_refused_with_a_message(self):
        cases = (
            ([self.scene, "--slide", "2"], "--slide 2: " + self.scene + " has 1 slide"),
            ([os.path.join(self.dir, "missing.json")], "cannot read"),
            ([self.scene, "--time", "soon"], "--time wants seconds"),
        )
        for args, message in cases:
            with self.subTest(args=args):
                result = subprocess.run([TOOL, "preview"] + args, capture_output=True, text=True,
                                        env=self.session.env, timeout=60)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)
        env = dict(self.session.env)
        env.pop("DISPLAY")
        result = subprocess.run([TOOL, "preview", self.scene], capture_output=True, text=True,
                                env=env, timeout=60)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertIn("DISPLAY is not set", result.stderr)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
