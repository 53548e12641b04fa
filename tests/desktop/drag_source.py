"""Another program's drag source for the desktop tests: a GTK 3 window at (x, y) whose whole
area drags a list of URIs ("text/uri-list") with the given actions, as a file manager's does.
The test moves the real pointer over it with xdotool; GTK speaks XDND to the window below.

Prints "ready" once the window is mapped, then "finished ACTION" (copy, move, none) or
"failed REASON" when the drag ends, and quits.

Run with a Python that has python3-gi and GTK 3:
  drag_source.py X Y ACTIONS(copy|move|copy,move) URI..."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

ACTIONS = {"copy": Gdk.DragAction.COPY, "move": Gdk.DragAction.MOVE}


def main():
    x, y = int(sys.argv[1]), int(sys.argv[2])
    actions = Gdk.DragAction(0)
    for word in sys.argv[3].split(","):
        actions |= ACTIONS[word]
    uris = sys.argv[4:]

    window = Gtk.Window(title="Drag source")
    window.set_default_size(120, 80)
    window.move(x, y)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label="files"))
    window.add(area)
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                         [Gtk.TargetEntry.new("text/uri-list", 0, 0)], actions)

    def data_get(_widget, _context, selection, _info, _time):
        selection.set_uris(uris)

    def drag_end(_widget, context):
        # drag-end comes after the target's XdndFinished (or the drag's failure).
        action = context.get_selected_action()
        names = {Gdk.DragAction.COPY: "copy", Gdk.DragAction.MOVE: "move"}
        print("finished " + names.get(action, "none"), flush=True)
        GLib.timeout_add(200, Gtk.main_quit)

    def drag_failed(_widget, _context, result):
        print("failed " + result.value_nick, flush=True)
        return False

    area.connect("drag-data-get", data_get)
    area.connect("drag-end", drag_end)
    area.connect("drag-failed", drag_failed)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
