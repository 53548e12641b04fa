"""Private Wayland desktops for tests of the real player, each with its own
runtime folder, D-Bus session bus and configuration directory (see
desktop_session.PrivateSession):
- WaylandSession: sway on its headless backend with software rendering (or a
  second sway nested in it, whose outputs can be unplugged), run as an
  unprivileged user (sway refuses to run as root; when the tests run as root
  the user "lumivane-test" is made for it);
- WestonSession: weston on its headless backend, a compositor without the
  layer-shell protocol (as GNOME)."""

import json
import os
import pwd
import subprocess

from desktop_session import PrivateSession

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


class WaylandSession(PrivateSession):
    """With nested_outputs, the desktop is a second sway inside the first, on
    wlroots' Wayland backend: its outputs WL-1, WL-2, ... are windows of the
    first, and closing such a window unplugs the output (unplug())."""

    # sway starts slowly on a loaded machine.
    wait_timeout = 30.0

    def __init__(self, width=480, height=270, nested_outputs=0):
        super().__init__("lumivane-wayland-")
        os.chmod(self.home, 0o755)
        self.env.update({"GDK_BACKEND": "wayland"})
        self.env.pop("DISPLAY", None)
        window_rule = ('for_window [title="%s"] floating enable, resize set 160 90, '
                       "move position 20 20" % TEST_WINDOW)
        try:
            self.sway, display, self.swaysock = self._start_sway(
                "runtime", {"WLR_BACKENDS": "headless"},
                ["output HEADLESS-1 resolution %dx%d position 0 0" % (width, height),
                 window_rule, 'for_window [app_id="wlroots"] floating enable'])
            if nested_outputs:
                self.host_swaysock = self.swaysock
                self.sway, display, self.swaysock = self._start_sway(
                    "nested", {"WLR_BACKENDS": "wayland", "WAYLAND_DISPLAY": display,
                               "WLR_WL_OUTPUTS": str(nested_outputs)},
                    ["output WL-%d resolution %dx%d" % (n + 1, width // 2, height // 2)
                     for n in range(nested_outputs)] + [window_rule])
            self.env.update({"WAYLAND_DISPLAY": display, "SWAYSOCK": self.swaysock})
            self.wait_for(lambda: len(self.outputs()) == max(nested_outputs, 1),
                          "sway's outputs")
            self._start_bus()
        except BaseException:
            self.close()
            raise

    def _start_sway(self, name, backend, config_lines):
        """A sway with its own runtime folder `name`: the process, its Wayland
        display and its IPC socket."""
        runtime = os.path.join(self.home, name)
        os.mkdir(runtime, 0o700)
        prefix = []
        if os.geteuid() == 0:
            user = pwd.getpwnam(_unprivileged_user())
            os.chown(runtime, user.pw_uid, user.pw_gid)
            prefix = ["setpriv", "--reuid", str(user.pw_uid), "--regid", str(user.pw_gid),
                      "--clear-groups"]
        config = os.path.join(self.home, name + ".conf")
        with open(config, "w") as f:
            f.write("\n".join(["xwayland disable"] + config_lines) + "\n")
        os.chmod(config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": runtime,
               "XDG_RUNTIME_DIR": runtime, "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1"}
        env.update(backend)
        log = os.path.join(self.home, name + ".log")
        with open(log, "w") as f:
            sway = self.start(prefix + ["sway", "-c", config], env=env,
                              stdout=subprocess.DEVNULL, stderr=f)

        def sockets():
            names = os.listdir(runtime)
            wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (wayland[0], ipc[0]) if wayland and ipc else None

        found = self.wait_for(lambda: sockets() or sway.poll() is not None, "sway to start")
        if sway.poll() is not None:
            with open(log) as f:
                raise RuntimeError("sway did not start: " + f.read())
        return sway, os.path.join(runtime, found[0]), os.path.join(runtime, found[1])

    # -- helpers -----------------------------------------------------------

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

    def add_output(self, name, width, height, x):
        """A new output `name` (sway names them HEADLESS-n in order) of
        width x height at (x, 0)."""
        self.swaymsg("create_output")
        self.wait_for(lambda: name in self.outputs(), "the output " + name)
        self.swaymsg("output", name, "resolution", "%dx%d" % (width, height), "position",
                     str(x), "0")
        self.wait_for(lambda: self.outputs()[name][2:] == (width, height),
                      "the size of " + name)

    def unplug(self, name):
        """Closes a nested output's window: the output goes away."""
        self.run(["swaymsg", "-s", self.host_swaysock, '[title="wlroots - %s"]' % name, "kill"])
        self.wait_for(lambda: name not in self.outputs(), name + " to go away")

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


class WestonSession(PrivateSession):
    """weston on its headless backend, without a renderer: a Wayland desktop
    that offers no layer-shell."""

    def __init__(self):
        super().__init__("lumivane-weston-")
        self.env.update({"GDK_BACKEND": "wayland", "WAYLAND_DISPLAY": "wayland-lumivane"})
        self.env.pop("DISPLAY", None)
        try:
            self.weston = self.start(
                ["weston", "--backend=headless-backend.so", "--no-config", "--idle-time=0",
                 "--socket=" + self.env["WAYLAND_DISPLAY"],
                 "--log=" + os.path.join(self.home, "weston.log")],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            socket = os.path.join(self.home, self.env["WAYLAND_DISPLAY"])
            self.wait_for(lambda: os.path.exists(socket) or self.weston.poll() is not None,
                          "weston to start")
            if self.weston.poll() is not None:
                raise RuntimeError("weston did not start")
            self._start_bus()
        except BaseException:
            self.close()
            raise
