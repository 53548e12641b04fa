#pragma once
// The stacking order of the root window's children as the X server reports it
// through SubstructureNotify events, kept so that "is anything visible below
// the wallpaper?" needs no server round trip. Pure bookkeeping: the window
// feeds it events; unknown windows in an event are ignored.

#include <vector>

#include "platform/x11/primary_monitor.h"

namespace lumivane::x11 {

class StackingOrder {
  public:
    struct Entry {
        unsigned long id = 0;
        ScreenRect rect;  // outer rectangle, border included
        bool mapped = false;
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

    // True when a mapped window below id shares pixels with id's rectangle,
    // i.e. id hides part of it. False when id is unknown.
    bool HidesAnything(unsigned long id) const;
    const Entry* Find(unsigned long id) const;
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::vector<Entry>::iterator find(unsigned long id);

    std::vector<Entry> entries_;  // bottom first
};

}  // namespace lumivane::x11
