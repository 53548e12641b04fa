"""Another program's side of the desktop clipboard for the desktop tests (GTK 3).

  clipboard.py read              prints the clipboard's text and quits
  clipboard.py offer TARGET TEXT owns the clipboard with TEXT as TARGET (as a file manager
                                 offers "x-special/gnome-copied-files"), prints "ready" and
                                 answers requests until it is stopped

Run with a Python that has python3-gi and GTK 3."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main():
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    if sys.argv[1] == "read":
        text = clipboard.wait_for_text()
        sys.stdout.write(text if text is not None else "")
        return
    target, text = Gdk.Atom.intern(sys.argv[2], False), sys.argv[3].encode()
    # An unseen widget owns the clipboard and answers its requests.
    owner = Gtk.Invisible()
    Gtk.selection_add_target(owner, Gdk.SELECTION_CLIPBOARD, target, 0)
    owner.connect("selection-get",
                  lambda _widget, selection, _info, _time: selection.set(target, 8, text))
    owner.connect("selection-clear-event", lambda *_: Gtk.main_quit())
    if not Gtk.selection_owner_set(owner, Gdk.SELECTION_CLIPBOARD, Gdk.CURRENT_TIME):
        sys.exit("could not take the clipboard")
    print("ready", flush=True)
    Gtk.main()


if __name__ == "__main__":
    main()
