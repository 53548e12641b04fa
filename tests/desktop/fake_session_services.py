"""Stand-ins for the services a desktop session offers, on private buses: UPower and logind
on the "system" bus (DBUS_SYSTEM_BUS_ADDRESS) and the freedesktop screen saver on the session
bus, and GNOME's screen saver there too. Driven by lines on standard input:
    battery 0|1    UPower's OnBattery
    lock 0|1       the session's LockedHint
    saver 0|1      the freedesktop screen saver's active state
    gnome 0|1      GNOME's screen saver's active state
    drop upower    UPower leaves the bus
Prints "ready" once every name is owned. Needs Python's GIO bindings (python3-gi)."""

import os
import sys

from gi.repository import Gio, GLib

UPOWER = """<node><interface name='org.freedesktop.UPower'>
  <property name='OnBattery' type='b' access='read'/></interface></node>"""
MANAGER = """<node><interface name='org.freedesktop.login1.Manager'>
  <method name='GetSessionByPID'><arg type='u' direction='in'/>
    <arg type='o' direction='out'/></method></interface></node>"""
SESSION = """<node><interface name='org.freedesktop.login1.Session'>
  <property name='LockedHint' type='b' access='read'/></interface></node>"""
# The freedesktop and GNOME screen savers share their methods and signal.
SAVER = """<node><interface name='%s'>
  <method name='GetActive'><arg type='b' direction='out'/></method>
  <signal name='ActiveChanged'><arg type='b'/></signal></interface></node>"""
SAVERS = {"saver": ("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"),
          "gnome": ("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver")}

SESSION_PATH = "/org/freedesktop/login1/session/c1"
state = {"battery": False, "lock": False, "saver": False, "gnome": False}
owned = {}
pending = set()


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def interface(xml):
    return Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]


def export(connection, path, xml, methods=None, properties=None):
    def on_call(conn, sender, path, iface, method, params, invocation):
        invocation.return_value(methods[method](params))

    def on_get(conn, sender, path, iface, name):
        return properties[name]()

    connection.register_object(path, interface(xml), on_call if methods else None,
                               on_get if properties else None, None)


def own(connection, name):
    pending.add(name)

    def acquired(conn, acquired_name):
        pending.discard(acquired_name)
        if not pending:
            print("ready", flush=True)

    owned[name] = Gio.bus_own_name_on_connection(connection, name, Gio.BusNameOwnerFlags.NONE,
                                                 acquired, None)


def changed(connection, path, iface, name, value):
    connection.emit_signal(None, path, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                           GLib.Variant("(sa{sv}as)", (iface, {name: GLib.Variant("b", value)},
                                                       [])))


def main():
    system = connect(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    session = connect(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    export(system, "/org/freedesktop/UPower", UPOWER,
           properties={"OnBattery": lambda: GLib.Variant("b", state["battery"])})
    export(system, "/org/freedesktop/login1", MANAGER,
           methods={"GetSessionByPID": lambda params: GLib.Variant("(o)", (SESSION_PATH,))})
    export(system, SESSION_PATH, SESSION,
           properties={"LockedHint": lambda: GLib.Variant("b", state["lock"])})
    for key, (name, path) in SAVERS.items():
        export(session, path, SAVER % name,
               methods={"GetActive": lambda params, key=key: GLib.Variant("(b)", (state[key],))})
    own(system, "org.freedesktop.UPower")
    own(system, "org.freedesktop.login1")
    for name, path in SAVERS.values():
        own(session, name)

    def on_line(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        if words == ["drop", "upower"]:
            Gio.bus_unown_name(owned.pop("org.freedesktop.UPower"))
        elif len(words) == 2 and words[0] in state:
            value = words[1] == "1"
            state[words[0]] = value
            if words[0] == "battery":
                changed(system, "/org/freedesktop/UPower", "org.freedesktop.UPower",
                        "OnBattery", value)
            elif words[0] == "lock":
                changed(system, SESSION_PATH, "org.freedesktop.login1.Session", "LockedHint",
                        value)
            else:
                name, path = SAVERS[words[0]]
                session.emit_signal(None, path, name, "ActiveChanged",
                                    GLib.Variant("(b)", (value,)))
        print("done", flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP,
                      on_line)
    loop = GLib.MainLoop()
    loop.run()


if __name__ == "__main__":
    main()
