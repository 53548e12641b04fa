"""A private Wayland desktop for tests of the real player: sway on its headless
backend with software rendering, run as an unprivileged user (sway refuses to
run as root; when the tests run as root the user "lumivane-test" is made for
it), with its own runtime folder, plus a D-Bus session bus and a private
configuration directory. Everything is stopped and removed on close(), so
sessions can run in parallel."""

import json
import os
import pwd
import shutil
import subprocess
import tempfile
import time

TEST_USER = "lumivane-test"
TEST_WINDOW = "lumivane-test-window"

# A small window of one colour, for covering part of the desktop.
WINDOW_SCRIPT = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, Gdk
window = Gtk.Window(title="%s")
window.override_background_color(Gtk.StateFlags.NORMAL, Gdk.RGBA(1, 0, 0, 1))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
""" % TEST_WINDOW


def _unprivileged_user():
    """The user sway runs as when the tests run as root, made if missing."""
    try:
        pwd.getpwnam(TEST_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                        TEST_USER], check=False, capture_output=True)
        pwd.getpwnam(TEST_USER)  # made now, or by a session running in parallel
    return TEST_USER


class WaylandSession:
    def __init__(self, width=480, height=270):
        self.home = tempfile.mkdtemp(prefix="lumivane-wayland-")
        os.chmod(self.home, 0o755)
        self.processes = []
        self.env = {}
        try:
            self._start_sway(width, height)
            self.env = dict(os.environ)
            self.env.update({
                "HOME": self.home,
                "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                "XDG_RUNTIME_DIR": self.home,
                "WAYLAND_DISPLAY": self.wayland_display,
                "SWAYSOCK": self.swaysock,
                "GDK_BACKEND": "wayland",
                "LANG": "C.UTF-8",
                "LC_ALL": "",
                "LP_NUM_THREADS": "2",
                "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % os.path.join(
                    os.path.dirname(os.path.abspath(__file__)), "..", "library_leaks.supp"),
            })
            self.env.pop("DISPLAY", None)
            self._start_bus()
        except BaseException:
            self.close()
            raise

    def _start_sway(self, width, height):
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        prefix = []
        if os.geteuid() == 0:
            user = pwd.getpwnam(_unprivileged_user())
            os.chown(runtime, user.pw_uid, user.pw_gid)
            prefix = ["setpriv", "--reuid", str(user.pw_uid), "--regid", str(user.pw_gid),
                      "--clear-groups"]
        config = os.path.join(self.home, "sway.conf")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    "output HEADLESS-1 resolution %dx%d position 0 0\n"
                    'for_window [title="%s"] floating enable, resize set 160 90, '
                    "move position 20 20\n" % (width, height, TEST_WINDOW))
        os.chmod(config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": runtime,
               "XDG_RUNTIME_DIR": runtime, "WLR_BACKENDS": "headless",
               "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.sway = subprocess.Popen(prefix + ["sway", "-c", config], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.processes.append(self.sway)

        def sockets():
            names = os.listdir(runtime)
            wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (wayland[0], ipc[0]) if wayland and ipc else None

        found = self.wait_for(lambda: sockets() or self.sway.poll() is not None, "sway to start")
        if self.sway.poll() is not None:
            raise RuntimeError("sway did not start: " + self.sway.stderr.read())
        self.wayland_display = os.path.join(runtime, found[0])
        self.swaysock = os.path.join(runtime, found[1])
        self.env = dict(os.environ, SWAYSOCK=self.swaysock)
        self.wait_for(lambda: self.outputs(), "sway's first output")

    def _start_bus(self):
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env, text=True)
        self.processes.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    # -- helpers -----------------------------------------------------------

    def run(self, argv, **kwargs):
        """Runs a program in the session and returns its standard output."""
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=30, **kwargs).stdout

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, **kwargs)
        self.processes.append(process)
        return process

    @staticmethod
    def wait_for(condition, what, timeout=30.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + what)

    def swaymsg(self, *args):
        return self.run(["swaymsg", "-s", self.swaysock] + list(args))

    def outputs(self):
        """Sway's outputs: name -> (x, y, width, height)."""
        try:
            out = json.loads(self.swaymsg("-t", "get_outputs", "-r") or "[]")
        except ValueError:
            return {}
        return {o["name"]: (o["rect"]["x"], o["rect"]["y"], o["rect"]["width"],
                            o["rect"]["height"]) for o in out if o.get("active")}

    def views(self):
        """Every window in sway's tree, as its JSON node."""
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(self.swaymsg("-t", "get_tree", "-r") or "{}"))
        return found

    def open_window(self):
        """The test window, floating at (20, 20), 160 x 90, red."""
        process = self.start(["/usr/bin/python3", "-c", WINDOW_SCRIPT])
        self.wait_for(lambda: any(v.get("name") == TEST_WINDOW for v in self.views()),
                      "the test window")
        return process

    def screenshot(self, path, output):
        subprocess.run(["grim", "-o", output, path], env=self.env, check=True,
                       capture_output=True, timeout=30)
        return path

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            for stream in (process.stdout, process.stderr):
                if stream:
                    stream.close()
        shutil.rmtree(self.home, ignore_errors=True)
