/*
 * Takes files dropped by other programs over the XDND protocol, and turns the dropped
 * text/uri-list into local file URIs. XdndTarget goes from idle to over on XdndEnter, and answers
 * each XdndPosition with an XdndStatus. On XdndDrop it asks the source to convert XdndSelection
 * into a property on this window and waits in the reading phase. The SelectionNotify that follows
 * is read, passed to the drop handler, and answered with XdndFinished, and then the state is
 * reset. Advertising XdndAware on the window depends on whether a drop handler is set.
 */
#include "platform/x11/xdnd.h"

#include <X11/Xatom.h>
#include <glib.h>

#include <algorithm>
#include <cstring>

#include "platform/x11/atom_list.h"
#include "platform/x11/x_error_trap.h"

namespace lumivane::x11 {

namespace {

// Written into XdndAware, and the highest version used with any source.
constexpr long kVersion = 5;
constexpr long kOldestVersion = 3;  // the first with XdndAware's version handshake

// Keeps messages short: a 250-byte URI becomes its first 200 bytes followed by an ellipsis.
std::string Shown(const std::string& uri) {
    constexpr std::size_t kLongest = 200;
    return uri.size() <= kLongest ? uri : uri.substr(0, kLongest) + "…";
}

}  // namespace

LocalFiles LocalFilesOf(const std::string& uriList) {
    LocalFiles files;
    std::vector<std::string> refused;
    std::size_t start = 0;
    while (start < uriList.size()) {
        std::size_t end = uriList.find('\n', start);
        if (end == std::string::npos)
            end = uriList.size();
        std::string line = uriList.substr(start, end - start);
        start = end + 1;
        // Drops the CR of CRLF line endings and any trailing NULs a source appended.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        char* host = nullptr;
        // Returns null for URIs that are not file URIs or are badly escaped, so those land in
        // refused.
        char* path = g_filename_from_uri(line.c_str(), &host, nullptr);
        // A file URI naming another machine is not a file here.
        const bool local =
            path != nullptr && (host == nullptr || std::strcmp(host, "localhost") == 0 ||
                                std::strcmp(host, g_get_host_name()) == 0);
        char* canonical = local ? g_filename_to_uri(path, nullptr, nullptr) : nullptr;
        if (canonical != nullptr)
            files.uris.emplace_back(canonical);
        else
            refused.push_back(Shown(line));
        // g_free ignores null, so all three frees run on every path.
        g_free(canonical);
        g_free(path);
        g_free(host);
    }
    if (!refused.empty()) {
        files.refused = "Only files of this computer can be dropped on the desktop; not placed: ";
        for (std::size_t i = 0; i < refused.size(); ++i)
            files.refused += (i == 0 ? "" : ", ") + refused[i];
    }
    return files;
}

// Interns all atoms in one round trip, and creates any that do not exist yet. names and slots must
// stay in the same order.
XdndTarget::XdndTarget(Display* display, Window window) : display_(display), window_(window) {
    const char* names[] = {"XdndAware",      "XdndEnter",
                           "XdndPosition",   "XdndStatus",
                           "XdndLeave",      "XdndDrop",
                           "XdndFinished",   "XdndSelection",
                           "XdndTypeList",   "XdndActionCopy",
                           "XdndActionMove", "text/uri-list",
                           "INCR",           "LUMIVANE_DROPPED_URIS"};
    Atom* slots[] = {&atoms_.aware,    &atoms_.enter,      &atoms_.position,   &atoms_.status,
                     &atoms_.leave,    &atoms_.drop,       &atoms_.finished,   &atoms_.selection,
                     &atoms_.typeList, &atoms_.actionCopy, &atoms_.actionMove, &atoms_.uriList,
                     &atoms_.incr,     &atoms_.property};
    constexpr int kCount = sizeof names / sizeof names[0];
    Atom atoms[kCount];
    XInternAtoms(display_, const_cast<char**>(names), kCount, False, atoms);
    for (int i = 0; i < kCount; ++i)
        *slots[i] = atoms[i];
}

// The window changes only when a drop handler appears or goes away. Swapping one handler for
// another leaves the advertisement and any drag in progress as they are.
void XdndTarget::SetHandlers(DropHandler drop, ProblemHandler problem) {
    const bool was = static_cast<bool>(drop_);
    drop_ = std::move(drop);
    problem_ = std::move(problem);
    if (static_cast<bool>(drop_) == was)
        return;
    if (drop_) {
        Advertise();
    } else {
        // Refuses the drag in progress before Reset clears source_, which MessageToSource
        // addresses.
        if (phase_ != Phase::kIdle)
            SendStatus(false, None);
        Reset();
        XDeleteProperty(display_, window_, atoms_.aware);
    }
    XFlush(display_);
}

// XdndAware holds the version as one 32-bit item. Sources look for this property before sending
// any messages.
void XdndTarget::Advertise() {
    if (!drop_)
        return;
    const long version = kVersion;
    XChangeProperty(display_, window_, atoms_.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

// True when the event belonged to the drag. SelectionNotify of other selections and unknown client
// messages return false for the caller to handle.
bool XdndTarget::Handle(const XEvent& event) {
    if (event.type == SelectionNotify) {
        if (event.xselection.requestor != window_ || event.xselection.selection != atoms_.selection)
            return false;
        Read(event.xselection);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.window != window_ ||
        event.xclient.format != 32)
        return false;
    const XClientMessageEvent& message = event.xclient;
    const Atom type = message.message_type;
    if (type == atoms_.enter) {
        Enter(message);
    } else if (type == atoms_.position) {
        Position(message);
    } else if (type == atoms_.leave) {
        // A Leave from any window other than the current source is ignored.
        if (phase_ == Phase::kOver && static_cast<Window>(message.data.l[0]) == source_)
            Reset();
    } else if (type == atoms_.drop) {
        Drop(message);
    } else {
        return false;
    }
    return true;
}

void XdndTarget::Enter(const XClientMessageEvent& message) {
    if (!drop_)
        return;
    // A new drag replaces one whose source went quiet (it crashed or never finished).
    Reset();
    // The version sits in the high byte of l[1]. For 0x05000001 the version is 5, and bit 0 set
    // means more than three types are offered.
    const long version = (message.data.l[1] >> 24) & 0xFF;
    // An older source leaves the phase idle, so its positions get no status.
    if (version < kOldestVersion)
        return;
    source_ = static_cast<Window>(message.data.l[0]);
    // A source speaking version 6 is treated as version 5.
    version_ = static_cast<int>(std::min(version, kVersion));
    acceptable_ = OffersUriList(message);
    phase_ = Phase::kOver;
}

bool XdndTarget::OffersUriList(const XClientMessageEvent& message) {
    // With bit 0 clear, up to three types come in l[2] to l[4].
    if ((message.data.l[1] & 1) == 0) {
        for (int i = 2; i <= 4; ++i) {
            if (static_cast<Atom>(message.data.l[i]) == atoms_.uriList)
                return true;
        }
        return false;
    }
    // More than three types: the full list is on the source window.
    XErrorTrap trap(display_);
    const bool offered = AtomListHas(display_, source_, atoms_.typeList, atoms_.uriList, 1024);
    // A failed request, such as the source window being gone, counts as not offered.
    return offered && !trap.Failed();
}

void XdndTarget::Position(const XClientMessageEvent& message) {
    if (phase_ != Phase::kOver || static_cast<Window>(message.data.l[0]) != source_)
        return;
    // Root coordinates are packed with x in the high 16 bits: 0x00C80064 gives x 200 and y 100.
    const int rootX = static_cast<int>((message.data.l[2] >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(message.data.l[2] & 0xFFFF);
    Window child = 0;
    // The window-relative point is kept in x_/y_ and handed over with the drop.
    XTranslateCoordinates(display_, DefaultRootWindow(display_), window_, rootX, rootY, &x_, &y_,
                          &child);
    move_ = static_cast<Atom>(message.data.l[4]) == atoms_.actionMove;
    // A status goes out on every position, refused ones too. Only the move action the source asks
    // for is echoed; any other action is answered with copy.
    SendStatus(acceptable_ && drop_, move_ ? atoms_.actionMove : atoms_.actionCopy);
}

void XdndTarget::Drop(const XClientMessageEvent& message) {
    if (phase_ != Phase::kOver || static_cast<Window>(message.data.l[0]) != source_)
        return;
    // Refused when no uri-list was offered, the handler is gone, or the source no longer owns
    // XdndSelection.
    if (!acceptable_ || !drop_ || !SourceOwnsSelection()) {
        SendFinished(DropOutcome::Refused);
        Reset();
        return;
    }
    // The list arrives as a SelectionNotify on this window; the drop's time names the drag.
    const Time time = static_cast<Time>(message.data.l[2]);
    // Clears any earlier contents, so stale data cannot pass as this drop's list.
    XDeleteProperty(display_, window_, atoms_.property);
    XConvertSelection(display_, atoms_.selection, atoms_.uriList, atoms_.property, window_,
                      time != 0 ? time : CurrentTime);
    XFlush(display_);
    // From here only the SelectionNotify or a new Enter moves the state on.
    phase_ = Phase::kReading;
}

void XdndTarget::Read(const XSelectionEvent& selection) {
    if (phase_ != Phase::kReading || selection.target != atoms_.uriList)
        return;
    // Anyone may send a SelectionNotify: the list is read only while the drag's source still
    // owns the selection, from the property asked for.
    if (selection.property != atoms_.property || !SourceOwnsSelection()) {
        SendFinished(DropOutcome::Refused);
        Reset();
        return;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // 16 MiB, counted in 32-bit units as XGetWindowProperty expects.
    constexpr long kLongestList = 16 * 1024 * 1024 / 4;  // in 32-bit units
    std::string list;
    bool whole = false;
    // The delete flag removes the property once it has been read whole.
    if (XGetWindowProperty(display_, window_, atoms_.property, 0, kLongestList, True,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        // Only 8-bit text with nothing left over is used. An INCR transfer or a list over 16 MiB
        // (after > 0) is refused.
        whole = format == 8 && type != atoms_.incr && after == 0;
        if (whole)
            list.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr)
        XFree(data);
    if (!whole) {
        // The server deletes the property on read only when nothing remains after, so an over-long
        // one is removed here.
        XDeleteProperty(display_, window_, atoms_.property);
        Problem(
            "The files dropped on the desktop could not be read from the program they "
            "came from (the list of files was too long or not a list). Try fewer files.");
        SendFinished(DropOutcome::Refused);
        Reset();
        return;
    }
    // Some entries may be refused while the rest are still handed to the drop handler.
    const LocalFiles files = LocalFilesOf(list);
    if (!files.refused.empty())
        Problem(files.refused);
    DropOutcome outcome = DropOutcome::Refused;
    // With no local files the handler is not called and the drop is answered as refused.
    if (!files.uris.empty())
        outcome = drop_(FileDrop{files.uris, move_, x_, y_});
    SendFinished(outcome);
    Reset();
}

bool XdndTarget::SourceOwnsSelection() const {
    // source_ is 0 between drags, which never matches an owner.
    return source_ != 0 && XGetSelectionOwner(display_, atoms_.selection) == source_;
}

void XdndTarget::SendStatus(bool accept, Atom action) {
    XEvent event = MessageToSource(atoms_.status);
    XClientMessageEvent& status = event.xclient;
    // Bit 1: positions are wanted all over the window (the empty rectangle below).
    status.data.l[1] = (accept ? 1 : 0) | 2;
    status.data.l[4] = accept ? static_cast<long>(action) : static_cast<long>(None);
    SendToSource(event);
}

void XdndTarget::SendFinished(DropOutcome outcome) {
    XEvent event = MessageToSource(atoms_.finished);
    XClientMessageEvent& finished = event.xclient;
    // Before version 5, XdndFinished carries only the target window.
    if (version_ >= 5) {
        finished.data.l[1] = outcome != DropOutcome::Refused ? 1 : 0;
        finished.data.l[2] = outcome == DropOutcome::Moved    ? static_cast<long>(atoms_.actionMove)
                             : outcome == DropOutcome::Copied ? static_cast<long>(atoms_.actionCopy)
                                                              : static_cast<long>(None);
    }
    SendToSource(event);
}

XEvent XdndTarget::MessageToSource(Atom type) const {
    XEvent event{};
    XClientMessageEvent& message = event.xclient;
    message.type = ClientMessage;
    message.display = display_;
    message.window = source_;
    message.message_type = type;
    message.format = 32;
    // Every message to the source names this window in l[0].
    message.data.l[0] = static_cast<long>(window_);
    return event;
}

void XdndTarget::SendToSource(XEvent& event) {
    XErrorTrap trap(display_);  // the source may be gone
    XSendEvent(display_, source_, False, NoEventMask, &event);
    // Waits for the server. An error here only means the source window is gone, so the result is
    // ignored.
    trap.Failed();
}

// Back to idle after finish, leave, refusal, or a new Enter.
void XdndTarget::Reset() {
    phase_ = Phase::kIdle;
    source_ = 0;
    version_ = 0;
    acceptable_ = false;
    move_ = false;
}

void XdndTarget::Problem(const std::string& message) const {
    // The problem handler is optional, and messages are dropped without it.
    if (problem_)
        problem_(message);
}

}  // namespace lumivane::x11
