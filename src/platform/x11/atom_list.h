#pragma once
// Reading a window property that holds a list of atoms (a window's types, the types a
// drag offers).

#include <X11/Xlib.h>

namespace lumivane::x11 {

// Whether `property` of `window` is a list of atoms holding `wanted` (among its first
// `limit` entries); false when the property is missing or of another kind.
bool AtomListHas(Display* display, Window window, Atom property, Atom wanted, long limit);

}  // namespace lumivane::x11
