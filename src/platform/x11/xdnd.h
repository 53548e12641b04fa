#pragma once
// Files dropped on a window by other programs over the X drag-and-drop protocol (XDND,
// version 5). While a handler is set the window says it takes drops (XdndAware); a drag that
// offers a URI list ("text/uri-list") is answered at each position with a copy, or a move
// when the source asks for one; a drop reads the list from the drag's selection, turns the
// URIs into local files, hands them over and tells the source what was done.
//
// Contract: one thread, the window's own Xlib connection. Only the window that began a drag
// (its XdndEnter) may move, leave or drop it, and only while it still owns the drag's
// selection is that selection read. URIs that are not local files are refused with a
// message for the user; a source that vanishes mid-drag ends the drag quietly.

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/system/input_events.h"

namespace lumivane::x11 {

// The URIs of a "text/uri-list" (comments and blank lines left out) split into the local
// files' canonical file:// URIs and a message naming those refused; empty when none were.
struct LocalFiles {
    std::vector<std::string> uris;
    std::string refused;
};
LocalFiles LocalFilesOf(const std::string& uriList);

class XdndTarget {
  public:
    // Gets the files with the drop point in window pixels.
    using DropHandler = std::function<DropOutcome(const FileDrop&)>;
    using ProblemHandler = std::function<void(const std::string&)>;

    XdndTarget(Display* display, Window window);
    XdndTarget(const XdndTarget&) = delete;
    XdndTarget& operator=(const XdndTarget&) = delete;

    // A handler turns drops on, an empty one off (the window stops advertising them).
    void SetHandlers(DropHandler drop, ProblemHandler problem);
    // Writes XdndAware again (a new window manager may have rewritten the window).
    void Advertise();
    // Handles the event when it belongs to a drag onto the window; false otherwise.
    bool Handle(const XEvent& event);

  private:
    struct Atoms {
        Atom aware, enter, position, status, leave, drop, finished, selection, typeList;
        Atom actionCopy, actionMove, uriList, incr, property;
    };
    enum class Phase { kIdle, kOver, kReading };

    void Enter(const XClientMessageEvent& message);
    void Position(const XClientMessageEvent& message);
    void Drop(const XClientMessageEvent& message);
    void Read(const XSelectionEvent& selection);
    bool OffersUriList(const XClientMessageEvent& message);
    void SendStatus(bool accept, Atom action);
    void SendFinished(DropOutcome outcome);
    // A client message to the drag's source from the window, and its sending.
    XEvent MessageToSource(Atom type) const;
    void SendToSource(XEvent& event);
    void Reset();
    void Problem(const std::string& message) const;
    bool SourceOwnsSelection() const;

    Display* display_;
    Window window_;
    Atoms atoms_{};
    DropHandler drop_;
    ProblemHandler problem_;

    Phase phase_ = Phase::kIdle;
    Window source_ = 0;  // the window that sent XdndEnter
    int version_ = 0;
    bool acceptable_ = false;  // the drag offers a URI list
    bool move_ = false;        // its last position asked for a move
    int x_ = 0, y_ = 0;        // its last position, in window pixels
};

}  // namespace lumivane::x11
