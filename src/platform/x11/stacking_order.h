#pragma once
// The stacking order of the root window's children as the X server reports it
// through SubstructureNotify events, with what each window is, kept so that
// "is the wallpaper where it belongs?" and "can any of it be seen?" need no
// server round trip. Pure bookkeeping: the window feeds it events; unknown
// windows in an event are ignored.

#include <span>
#include <vector>

#include "platform/x11/screen_rect.h"

namespace lumivane::x11 {

class StackingOrder {
  public:
    struct Entry {
        unsigned long id = 0;
        ScreenRect rect;  // outer rectangle, border included
        bool mapped = false;
        // Read when the window is mapped: a desktop manager's desktop window
        // (EWMH desktop type, on the window or the client a frame holds); an
        // InputOnly window, which shows nothing; a window with an alpha
        // channel, which a compositor may show through.
        bool desktop = false;
        bool inputOnly = false;
        bool translucent = false;
    };

    // Replaces the whole order, bottom window first (as XQueryTree lists it).
    void Reset(std::vector<Entry> bottomToTop);
    // A window that became a child of the root goes on top (create, reparent).
    void Add(const Entry& entry);
    // A window that stopped being a child of the root (destroy, reparent).
    void Remove(unsigned long id);
    // Puts id directly above sibling; sibling 0 means the bottom.
    void PlaceAbove(unsigned long id, unsigned long sibling);
    void RaiseToTop(unsigned long id);
    void SetMapped(unsigned long id, bool mapped);
    void SetRect(unsigned long id, const ScreenRect& rect);
    void Move(unsigned long id, int x, int y);
    void SetKind(unsigned long id, bool desktop, bool inputOnly, bool translucent);

    // The questions below are false (0) when id is unknown.
    // A mapped desktop window lies above id.
    bool DesktopWindowAbove(unsigned long id) const;
    // A mapped window below id that shows something and is not a desktop
    // window shares pixels with id's rectangle: id hides part of it.
    bool HidesAnything(unsigned long id) const;
    // The topmost mapped desktop window other than id; 0 when there is none.
    unsigned long TopDesktopWindow(unsigned long id) const;
    // Every area is hidden by the mapped, opaque, non-desktop windows above id.
    bool Covered(unsigned long id, std::span<const ScreenRect> areas) const;
    const Entry* Find(unsigned long id) const;
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::vector<Entry>::iterator find(unsigned long id);

    std::vector<Entry> entries_;  // bottom first
};

}  // namespace lumivane::x11
