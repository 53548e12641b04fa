/*
 * Checks whether an atom-list window property contains one atom: it fetches the property as
 * XA_ATOM and scans it, giving false on any failure.
 */
#include "platform/x11/atom_list.h"

#include <X11/Xatom.h>

namespace lumivane::x11 {

bool AtomListHas(Display* display, Window window, Atom property, Atom wanted, long limit) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, property, 0, limit, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands format-32 data back as an array of C long even where long is 64 bits, so the
        // atoms are read as unsigned long, not 32-bit values.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    // Xlib may return a buffer even when the type or format does not match, so it is freed
    // whenever present.
    if (data != nullptr)
        XFree(data);
    return found;
}

}  // namespace lumivane::x11
