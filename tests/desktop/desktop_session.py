"""Private desktops for tests of the real player. PrivateSession holds what
every one has: a home and configuration directory of its own, a D-Bus session
bus, the programs started in it, and waiting for conditions. DesktopSession
adds an Xvfb server and optionally openbox as the window manager. Everything is
stopped and removed on close(), so sessions can run in parallel."""

import os
import shutil
import subprocess
import tempfile
import time


class PrivateSession:
    # How long wait_for waits unless told.
    wait_timeout = 20.0

    def __init__(self, prefix):
        self.home = tempfile.mkdtemp(prefix=prefix)
        self.processes = []
        self.env = dict(os.environ)
        self.env.update(
            {
                "HOME": self.home,
                "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                "XDG_RUNTIME_DIR": self.home,
                "LANG": "C.UTF-8",
                "LC_ALL": "",
                "LP_NUM_THREADS": "2",
                # For the sanitizer build: the libraries' own lifetime allocations.
                "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % os.path.join(
                    os.path.dirname(os.path.abspath(__file__)), "..", "library_leaks.supp"),
                # clang 14's __tls_get_addr interceptor now and then takes a dynamic TLS block
                # of glibc >= 2.25 for an old glibc header, and the leak check's tracer then
                # dies at exit ("Tracer caught signal 11") with no leak found.
                "ASAN_OPTIONS": "intercept_tls_get_addr=0",
            }
        )

    def _start_bus(self):
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env, text=True)
        self.processes.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def run(self, argv, **kwargs):
        """Runs a program in the session and returns its standard output."""
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=30, **kwargs).stdout

    def start(self, argv, env=None, **kwargs):
        """Starts a program in the session (with `env` in place of the
        session's environment when given; its output goes to pipes unless
        told otherwise); stopped at close()."""
        kwargs.setdefault("stdout", subprocess.PIPE)
        kwargs.setdefault("stderr", subprocess.PIPE)
        process = subprocess.Popen(argv, env=env or self.env, text=True, **kwargs)
        self.processes.append(process)
        return process

    def wait_for(self, condition, what, timeout=None):
        end = time.monotonic() + (timeout or self.wait_timeout)
        while time.monotonic() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + what)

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


class DesktopSession(PrivateSession):
    def __init__(self, width=640, height=480, window_manager=True, bus=True):
        """window_manager: True or "openbox", "xfwm4", or False for none."""
        super().__init__("lumivane-desktop-")
        self.width = width
        self.height = height
        self.env.pop("WAYLAND_DISPLAY", None)
        try:
            self._start_x()
            if bus:
                self._start_bus()
            else:
                self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.home, "no-bus")
            if window_manager == "xfwm4":
                self._start_window_manager(["xfwm4", "--compositor=off", "--sm-client-disable"])
            elif window_manager:
                self._start_window_manager(["openbox", "--sm-disable"])
        except BaseException:
            self.close()
            raise

    # -- start-up ----------------------------------------------------------

    def _start_x(self):
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp", "+extension", "RANDR"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(server)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def _start_window_manager(self, argv):
        # On a loaded machine a window manager now and then never finishes
        # starting; a second one is started then.
        for attempt in range(3):
            wm = subprocess.Popen(argv, env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(wm)
            try:
                self.wait_for(lambda: "window id" in self.run(
                    ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), argv[0] + " to start", 15.0)
                return
            except AssertionError:
                wm.kill()
                wm.wait()
        raise AssertionError(argv[0] + " did not start")

    # -- helpers -----------------------------------------------------------

    def window(self, name):
        """The id of the top-level window titled `name`, or None."""
        out = self.run(["xwininfo", "-root", "-tree"])
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("0x") and ('"%s"' % name) in line:
                return line.split()[0]
        return None

    def window_info(self, window):
        return self.run(["xwininfo", "-id", window])

    def prop(self, window, name):
        return self.run(["xprop", "-id", window, name])

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       capture_output=True, timeout=30)


def cpu_seconds(pid):
    """User plus system CPU time of a process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks
