// GoogleTest before Xlib, whose None macro would rename GoogleTest's own None.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/x11/xdnd.h"

#include <X11/Xatom.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "private_x_server.h"

namespace lumivane::x11 {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each case runs LocalFilesOf on a raw list. refused holds pieces the refusal message must
// contain, and an empty refused means the message must be empty too.
TEST(XdndUriList, KeepsLocalFilesAndNamesTheRest) {
    struct Case {
        const char* list;
        std::vector<std::string> uris;
        std::vector<std::string> refused;  // parts of the message
    };
    const Case cases[] = {
        {"file:///tmp/a%20b\r\n# a comment\r\n\r\nfile://localhost/tmp/c\r\n",
         {"file:///tmp/a%20b", "file:///tmp/c"},
         {}},
        // Bytes that are not UTF-8 stay escaped, and the last line needs no line end.
        {"file:///tmp/caf%E9%FF.txt", {"file:///tmp/caf%E9%FF.txt"}, {}},
        {"http://example.com/x\nfile://elsewhere.example/tmp/y\nfile:///tmp/z\n",
         {"file:///tmp/z"},
         {"http://example.com/x", "file://elsewhere.example/tmp/y"}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        // Each failure in this iteration is tagged with its input list, so cases that fail alike
        // can be told apart.
        SCOPED_TRACE(c.list);
        const LocalFiles files = LocalFilesOf(c.list);
        EXPECT_EQ(files.uris, c.uris);
        // Only emptiness is compared here, so the message's full wording is not pinned, only the
        // parts checked below.
        EXPECT_EQ(files.refused.empty(), c.refused.empty());
        for (const std::string& part : c.refused)
            EXPECT_THAT(files.refused, HasSubstr(part));
    }
}

// A target window on a connection of its own, and a drag source (plus a stranger) on the
// test's connection, speaking XDND by hand.
class XdndDrops : public ::testing::Test {
  protected:
    // The target lives on own_, so client messages sent from x_ pass through the server and are
    // read by XdndTarget on a separate connection, as between two programs.
    void SetUp() override {
        ASSERT_EQ(server_.Start(), "");
        x_ = server_.display();
        own_ = XOpenDisplay(server_.name().c_str());
        ASSERT_NE(own_, nullptr);
        const Window root = DefaultRootWindow(x_);
        target_ = XCreateSimpleWindow(own_, root, 0, 0, 200, 200, 0, 0, 0);
        // The target window must exist on the server before the test's connection sends anything
        // to it.
        XSync(own_, False);
        source_ = XCreateSimpleWindow(x_, root, 300, 0, 50, 50, 0, 0, 0);
        stranger_ = XCreateSimpleWindow(x_, root, 400, 0, 50, 50, 0, 0, 0);
        for (const char* name : {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus",
                                 "XdndDrop", "XdndFinished", "XdndSelection", "XdndActionCopy",
                                 "text/uri-list"})
            atoms_[name] = XInternAtom(x_, name, False);
        // Atoms are server-wide, so the values interned on x_ are the same on own_.
        XSync(x_, False);
        xdnd_ = std::make_unique<XdndTarget>(own_, target_);
        // The first handler records each drop's URIs and reports a copy; the second discards its
        // text.
        xdnd_->SetHandlers(
            [this](const FileDrop& drop) {
                drops_.push_back(drop.uris);
                return DropOutcome::Copied;
            },
            [](const std::string&) {});
        // The test connection can then read what XdndTarget set on the window, such as XdndAware.
        XSync(own_, False);
    }

    void TearDown() override {
        // XdndTarget is destroyed before own_ is closed, because it was built on that display. x_
        // belongs to server_ and is not closed here.
        xdnd_.reset();
        if (own_ != nullptr)
            XCloseDisplay(own_);
    }

    Atom atom(const char* name) const { return atoms_.at(name); }

    void Send(const char* type, Window from, long l1 = 0, long l2 = 0, long l3 = 0,
              long l4 = 0) {
        // data.l[0] carries the sending window as XDND expects; with no event mask the event goes
        // to the client that created target_.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target_;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(from);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(x_, target_, False, NoEventMask, &event);
        Pump();
    }

    // Everything sent so far reaches the target, and its answers come back.
    void Pump() {
        // The server must first process everything x_ sent, so the messages are already queued on
        // own_ when XPending looks.
        XSync(x_, False);
        while (XPending(own_) > 0) {
            XEvent event;
            XNextEvent(own_, &event);
            xdnd_->Handle(event);
        }
        // These syncs flush the target's replies and pull them into x_'s queue, so the
        // non-blocking Next and XCheckTypedEvent can find them.
        XSync(own_, False);
        XSync(x_, False);
    }

    // The next event of `type` for the source, if any came.
    bool Next(int type, XEvent* event) { return XCheckTypedWindowEvent(x_, source_, type, event); }

    // Answers a SelectionRequest with the list, as the drag's owner does.
    void Answer(const XSelectionRequestEvent& request, const std::string& list) {
        // The list is stored as an 8-bit text/uri-list property on the requestor, then
        // SelectionNotify tells the target it can read it.
        XChangeProperty(x_, request.requestor, request.property, atom("text/uri-list"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(list.data()),
                        static_cast<int>(list.size()));
        XEvent notify{};
        notify.xselection.type = SelectionNotify;
        notify.xselection.requestor = request.requestor;
        notify.xselection.selection = request.selection;
        notify.xselection.target = request.target;
        notify.xselection.property = request.property;
        notify.xselection.time = request.time;
        XSendEvent(x_, request.requestor, False, NoEventMask, &notify);
        Pump();
    }

    void Enter(Window from) {
        // XDND keeps the version in the top byte of l[1], so 5L << 24 announces version 5, the
        // value the target puts in XdndAware. Bit 0 stays clear, so the types are listed in
        // l[2..4]; here there is only text/uri-list.
        Send("XdndEnter", from, 5L << 24, static_cast<long>(atom("text/uri-list")));
    }

    test::PrivateXServer server_;
    Display* x_ = nullptr;
    Display* own_ = nullptr;
    Window target_ = 0, source_ = 0, stranger_ = 0;
    std::map<std::string, Atom> atoms_;
    std::unique_ptr<XdndTarget> xdnd_;
    std::vector<std::vector<std::string>> drops_;
};

TEST_F(XdndDrops, TakesTheListFromTheDragsSourceAndSaysItCopied) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(x_, target_, atom("XdndAware"), 0, 1, False, XA_ATOM, &type,
                                 &format, &count, &after, &data),
              Success);
    ASSERT_EQ(count, 1u);
    // XdndAware must hold a single atom-typed value, the version 5 that Enter announces.
    EXPECT_EQ(*reinterpret_cast<unsigned long*>(data), 5u);
    XFree(data);

    // The refusal tests below show the target reads only from the XdndSelection owner, so the
    // source takes it first.
    XSetSelectionOwner(x_, atom("XdndSelection"), source_, CurrentTime);
    Enter(source_);
    // l[2] packs the root position as x << 16 | y, here (20, 30); l[3] is the time and l[4] the
    // requested action.
    Send("XdndPosition", source_, 0, (20L << 16) | 30, CurrentTime,
         static_cast<long>(atom("XdndActionCopy")));
    XEvent event;
    ASSERT_TRUE(Next(ClientMessage, &event));
    EXPECT_EQ(event.xclient.message_type, atom("XdndStatus"));
    // Bit 0 of l[1] says the target would accept a drop, and l[4] is the action it would perform.
    EXPECT_EQ(event.xclient.data.l[1] & 1, 1);
    EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[4]), atom("XdndActionCopy"));

    Send("XdndDrop", source_, 0, CurrentTime);
    // The SelectionRequest arrives on x_ because source_, created there, owns the selection.
    ASSERT_TRUE(XCheckTypedEvent(x_, SelectionRequest, &event));
    Answer(event.xselectionrequest, "file:///tmp/one\r\nfile:///tmp/two\r\n");
    EXPECT_THAT(drops_, ElementsAre(ElementsAre("file:///tmp/one", "file:///tmp/two")));
    ASSERT_TRUE(Next(ClientMessage, &event));
    EXPECT_EQ(event.xclient.message_type, atom("XdndFinished"));
    // In XdndFinished, bit 0 of l[1] marks the drop as accepted and l[2] names the action taken.
    EXPECT_EQ(event.xclient.data.l[1] & 1, 1);
    EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[2]), atom("XdndActionCopy"));
}

TEST_F(XdndDrops, IgnoresADropFromAnotherWindowThanTheDragsSource) {
    XSetSelectionOwner(x_, atom("XdndSelection"), source_, CurrentTime);
    Enter(source_);
    // Only l[0] differs from the drag's source, and neither a SelectionRequest nor a drop follows.
    Send("XdndDrop", stranger_, 0, CurrentTime);
    XEvent event;
    EXPECT_FALSE(XCheckTypedEvent(x_, SelectionRequest, &event));  // nothing was read
    EXPECT_THAT(drops_, IsEmpty());
}

TEST_F(XdndDrops, RefusesADropWhoseSelectionAnotherWindowOwns) {
    XSetSelectionOwner(x_, atom("XdndSelection"), stranger_, CurrentTime);
    Enter(source_);
    Send("XdndDrop", source_, 0, CurrentTime);
    XEvent event;
    // With stranger_ owning the selection, nobody is asked for the list, and XdndFinished carries
    // bit 0 clear.
    EXPECT_FALSE(XCheckTypedEvent(x_, SelectionRequest, &event));
    ASSERT_TRUE(Next(ClientMessage, &event));
    EXPECT_EQ(event.xclient.message_type, atom("XdndFinished"));
    EXPECT_EQ(event.xclient.data.l[1] & 1, 0);
    EXPECT_THAT(drops_, IsEmpty());
}

TEST_F(XdndDrops, RefusesAListThatArrivesAfterTheSourceGaveUpTheSelection) {
    XSetSelectionOwner(x_, atom("XdndSelection"), source_, CurrentTime);
    Enter(source_);
    Send("XdndDrop", source_, 0, CurrentTime);
    XEvent request;
    ASSERT_TRUE(XCheckTypedEvent(x_, SelectionRequest, &request));
    // Another client takes the selection and answers in the source's place.
    XSetSelectionOwner(x_, atom("XdndSelection"), stranger_, CurrentTime);
    // The answer arrives after the owner changed, so no drop is recorded and XdndFinished reports
    // a refusal.
    Answer(request.xselectionrequest, "file:///tmp/planted\r\n");
    EXPECT_THAT(drops_, IsEmpty());
    XEvent event;
    ASSERT_TRUE(Next(ClientMessage, &event));
    EXPECT_EQ(event.xclient.data.l[1] & 1, 0);
}

}  // namespace
}  // namespace lumivane::x11
