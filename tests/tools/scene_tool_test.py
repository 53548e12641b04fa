"""The scene tool as a user runs it: inputs that are not regular files of at
most 256 MiB are refused at once with a message (no memory eaten, no hang, no
abort), pack leaves nothing but its output behind, and each command has its
own help.

Run: python3 scene_tool_test.py TOOL PLAYER SAMPLE_DOC [unittest arguments]"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = ""
PLAYER = ""
SAMPLE = ""


def run(*args, timeout=60):
    return subprocess.run([TOOL] + list(args), capture_output=True, text=True, timeout=timeout)


class BadInputs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumivane-tool-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.out = os.path.join(self.dir, "out")
        os.mkdir(self.out)

    def inputs(self):
        fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(fifo)
        big = os.path.join(self.dir, "big.dds")
        with open(big, "wb") as f:
            f.truncate((256 << 20) + 1)  # sparse: costs no disk
        return {"/dev/zero": "not a regular file", self.dir: "not a regular file",
                fifo: "not a regular file", big: "larger than 256 MiB"}

    def test_only_regular_files_up_to_the_cap_are_read(self):
        for path, reason in self.inputs().items():
            commands = (
                ["dump", path],
                ["strings", path],
                ["build", path, "-o", os.path.join(self.out, "doc.dds")],
                ["pack", path, "-o", os.path.join(self.out, "player"), "--player", PLAYER],
                ["render", path, "--size", "8x8", "--frames", "1", "--step", "1", "--out",
                 os.path.join(self.out, "frames")],
            )
            for args in commands:
                with self.subTest(path=path, command=args[0]):
                    result = run(*args, timeout=30)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn("cannot read " + path + ": " + reason, result.stderr)
                    self.assertEqual(os.listdir(self.out), [], "nothing is written")

    def test_a_file_named_by_the_json_is_read_the_same_way(self):
        files = os.path.join(self.dir, "files")
        scene = os.path.join(self.dir, "scene.json")
        dumped = run("dump", SAMPLE, "--extract", files)
        self.assertEqual(dumped.returncode, 0, dumped.stderr)
        with open(scene, "w") as f:
            f.write(dumped.stdout)
        victim = os.path.join(files, sorted(os.listdir(files))[0])
        os.remove(victim)
        os.symlink("/dev/zero", victim)
        result = run("build", scene, "-o", os.path.join(self.out, "doc.dds"), timeout=30)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("not a regular file", result.stderr)
        self.assertEqual(os.listdir(self.out), [])


class Pack(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumivane-pack-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_pack_leaves_only_its_output(self):
        out = os.path.join(self.dir, "wallpaper")
        result = run("pack", SAMPLE, "-o", out)  # the player beside the tool
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(self.dir), ["wallpaper"])
        self.assertTrue(os.access(out, os.X_OK))
        # An output that cannot be replaced: a message, exit 2, nothing left.
        os.mkdir(os.path.join(self.dir, "folder"))
        result = run("pack", SAMPLE, "-o", os.path.join(self.dir, "folder"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("cannot write", result.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["folder", "wallpaper"])


class AuthoringGuide(unittest.TestCase):
    """The steps of docs/authoring.md build, the first being what `new` writes."""

    def test_every_step_builds_and_the_first_is_the_starter_scene(self):
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        steps = os.path.join(source, "docs", "authoring")
        work = tempfile.mkdtemp(prefix="lumivane-authoring-test-")
        self.addCleanup(shutil.rmtree, work, True)
        shutil.copy(os.path.join(source, "resources", "scenes", "default", "falls.jpg"), work)
        shutil.copy(os.path.join(steps, "sparkle.png"), work)
        made = run("new", os.path.join(work, "falls.jpg"), "-o", os.path.join(work, "new.json"))
        self.assertEqual(made.returncode, 0, made.stderr)
        documents = {}
        for name in ["new.json"] + sorted(n for n in os.listdir(steps) if n.endswith(".json")):
            if name != "new.json":
                shutil.copy(os.path.join(steps, name), work)
            out = os.path.join(work, name + ".dds")
            with self.subTest(step=name):
                built = run("build", os.path.join(work, name), "-o", out)
                self.assertEqual(built.returncode, 0, built.stderr)
                with open(out, "rb") as f:
                    documents[name] = f.read()
        self.assertEqual(len(documents), 5)
        self.assertEqual(documents["new.json"], documents["step-1.json"])


COMMANDS = ("dump", "build", "sample", "strings", "pack", "render", "preview")


class Help(unittest.TestCase):
    def test_each_command_has_its_own_help(self):
        for command, synopsis in (("dump", "dump DOC [--extract DIR]"),
                                  ("build", "build SCENE.json -o DOC"),
                                  ("sample", "sample -o DOC"), ("strings", "strings DOC"),
                                  ("pack", "pack DOC -o PLAYER [--player PATH]"),
                                  ("render", "render DOC --size WxH"),
                                  ("preview", "preview SCENE.json [--size WxH]")):
            with self.subTest(command=command):
                result = run(command, "--help")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(synopsis, result.stdout)
                others = [c for c in COMMANDS if c != command]
                for other in others:
                    self.assertNotIn("  " + other + " ", result.stdout)

    def test_usage_version_and_bad_arguments(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        for command in COMMANDS:
            self.assertIn("  " + command + " ", result.stdout)
        result = run("--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^lumivane-scene \d+\.\d+\.\d+\n$")
        result = run("pack", SAMPLE)
        self.assertEqual(result.returncode, 2)
        self.assertIn("pack DOC -o PLAYER", result.stderr)


if __name__ == "__main__":
    TOOL, PLAYER, SAMPLE = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
