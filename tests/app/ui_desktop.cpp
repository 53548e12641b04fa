#include "ui_desktop.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/x11/private_x_server.h"

namespace lumivane::test {

namespace {

using Clock = std::chrono::steady_clock;

// Introspection data for the watcher; Export registers its first (and only) interface at
// /StatusNotifierWatcher.
constexpr char kWatcherXml[] =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "  <method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/>"
    "  </method>"
    "  <method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/>"
    "  </method>"
    "  <property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "  <property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "  <property name='ProtocolVersion' type='i' access='read'/>"
    "  <signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "  <signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "  <signal name='StatusNotifierHostRegistered'/>"
    "</interface></node>";

// Only Notify, GetCapabilities and GetServerInformation get real answers; any other method,
// CloseNotification included, gets an empty reply.
constexpr char kNotificationsXml[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    "  <method name='Notify'>"
    "    <arg name='app_name' type='s' direction='in'/>"
    "    <arg name='replaces_id' type='u' direction='in'/>"
    "    <arg name='app_icon' type='s' direction='in'/>"
    "    <arg name='summary' type='s' direction='in'/>"
    "    <arg name='body' type='s' direction='in'/>"
    "    <arg name='actions' type='as' direction='in'/>"
    "    <arg name='hints' type='a{sv}' direction='in'/>"
    "    <arg name='expire_timeout' type='i' direction='in'/>"
    "    <arg name='id' type='u' direction='out'/>"
    "  </method>"
    "  <method name='CloseNotification'><arg name='id' type='u' direction='in'/></method>"
    "  <method name='GetCapabilities'><arg name='caps' type='as' direction='out'/></method>"
    "  <method name='GetServerInformation'>"
    "    <arg name='name' type='s' direction='out'/><arg name='vendor' type='s' direction='out'/>"
    "    <arg name='version' type='s' direction='out'/>"
    "    <arg name='spec_version' type='s' direction='out'/>"
    "  </method>"
    "  <signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "  <signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "</interface></node>";

// Asks the bus for a well-known name without queueing behind an existing owner. A reply of 1 means
// this connection became the primary owner; a failed call leaves result at 0 and gives false.
bool RequestName(GDBusConnection* connection, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name, 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    guint32 result = 0;
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
    }
    return result == 1;
}

// Unwraps nested variants recursively and returns strings and object paths as text; null and every
// other type give an empty string. The Menu property is an object path, so that type is needed.
std::string StringOf(GVariant* value) {
    if (value == nullptr) {
        return {};
    }
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        std::string text = StringOf(inner);
        g_variant_unref(inner);
        return text;
    }
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
        g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
        return g_variant_get_string(value, nullptr);
    }
    return {};
}

// Parses one dbusmenu layout node of id, properties and children, recursing into each child, which
// arrives boxed in a variant. Properties other than the five named are ignored, and missing ones
// keep MenuNode's defaults. The @ formats return new references, which are released at the end.
MenuNode ParseNode(GVariant* node) {
    MenuNode out;
    gint32 id = 0;
    GVariant* properties = nullptr;
    GVariant* children = nullptr;
    g_variant_get(node, "(i@a{sv}@av)", &id, &properties, &children);
    out.id = id;
    GVariantIter iter;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_iter_init(&iter, properties);
    // "{&sv}" borrows the key but hands back a new reference to the value, so the value is
    // released on every pass.
    while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
        const std::string_view name = key;
        if (name == "label") {
            out.label = g_variant_get_string(value, nullptr);
        } else if (name == "type") {
            out.type = g_variant_get_string(value, nullptr);
        } else if (name == "toggle-type") {
            out.toggle_type = g_variant_get_string(value, nullptr);
        } else if (name == "toggle-state") {
            out.toggle_state = g_variant_get_int32(value);
        } else if (name == "enabled") {
            out.enabled = g_variant_get_boolean(value) != FALSE;
        }
        g_variant_unref(value);
    }
    const gsize count = g_variant_n_children(children);
    for (gsize i = 0; i < count; ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        out.children.push_back(ParseNode(child));
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(properties);
    g_variant_unref(children);
    return out;
}

}  // namespace

// A function-local static: one X server and bus per test process, built on first use and destroyed
// at exit.
UiDesktop& UiDesktop::Get() {
    static UiDesktop desktop;
    return desktop;
}

// Only a directory that mkdtemp actually created is removed.
UiDesktop::~UiDesktop() {
    if (!runtime_dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_dir_, ignored);
    }
}

// bus_ is already constructed when the body runs, so an empty address means that bus failed to
// start.
UiDesktop::UiDesktop() : x_(std::make_unique<x11::test::PrivateXServer>()) {
    error_ = x_->Start();
    // The bus is checked only if X started, so error_ reports the X failure when both fail.
    if (error_.empty() && bus_.address().empty()) {
        error_ = "dbus-daemon did not start";
    }
    if (!error_.empty()) {
        return;
    }
    // The environment is changed only on success, so toolkit and D-Bus clients created afterwards
    // connect to the private servers instead of the user's.
    setenv("DISPLAY", x_->name().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    // No accessibility bus and no dconf: nothing but the test's own services on the bus.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    std::string runtime =
        (std::filesystem::temp_directory_path() / "lumivane-ui-runtime-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; if it fails, XDG_RUNTIME_DIR is left as it was and the
    // destructor has nothing to remove.
    if (mkdtemp(runtime.data()) != nullptr) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        runtime_dir_ = runtime;
    }
}

// Runs the default main context without blocking and sleeps 2 ms whenever nothing was dispatched,
// so waiting doesn't spin the CPU. done is tested before the deadline, so a condition that becomes
// true late still returns true. The result is false only when the deadline passes with done still
// false.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

// The condition is never true, so this dispatches events for the whole period.
void Pump(std::chrono::milliseconds time) {
    PumpUntil([] { return false; }, time);
}

// ---------------------------------------------------------------------------------------
// Desktop services

struct DesktopServices::State {
    std::string bus_address;
    Options options;
    std::mutex mutex;
    std::condition_variable changed;
    // Set once Run has finished its setup, whether or not that setup succeeded, so the
    // constructor's wait always ends.
    bool ready = false;
    std::string error;
    std::vector<RegisteredItem> items;
    std::vector<ShownNotification> notifications;
    // Notify invocations kept without a reply while answer_notifications is off; Run fails them
    // all at shutdown.
    std::vector<GDBusMethodInvocation*> unanswered;  // service thread only
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;

    // Run closes and releases the connection on its own thread, so only the loop and context are
    // released here.
    ~State() {
        if (loop != nullptr) {
            g_main_loop_unref(loop);
        }
        if (context != nullptr) {
            g_main_context_unref(context);
        }
    }

    // Runs on the service thread. A path argument makes the item the caller's unique name plus
    // that path; a name argument gets the default path. For example, sender ":1.5" registering
    // "/tray" is stored as ":1.5" and "/tray", and the signal carries ":1.5/tray". Every method
    // called here, RegisterStatusNotifierHost included, gets an empty reply.
    static void OnWatcherCall(GDBusConnection* connection, const gchar* sender, const gchar*,
                              const gchar*, const gchar* method, GVariant* parameters,
                              GDBusMethodInvocation* invocation, gpointer data) {
        auto* state = static_cast<State*>(data);
        const gchar* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        if (std::string_view(method) == "RegisterStatusNotifierItem") {
            // A path means "this object of the caller"; a name means its default object.
            RegisteredItem item = service[0] == '/'
                                      ? RegisteredItem{sender, service}
                                      : RegisteredItem{service, "/StatusNotifierItem"};
            g_dbus_connection_emit_signal(
                connection, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                "StatusNotifierItemRegistered",
                g_variant_new("(s)", (item.service + item.path).c_str()), nullptr);
            // The lock covers only the push; the signal is emitted before it is taken.
            std::lock_guard lock(state->mutex);
            state->items.push_back(std::move(item));
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
        state->changed.notify_all();
    }

    // Reports that a host is always registered and protocol version 0. Any other property, which
    // can only be RegisteredStatusNotifierItems, is answered with service-plus-path strings built
    // under the mutex.
    static GVariant* OnWatcherProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                       const gchar* name, GError**, gpointer data) {
        auto* state = static_cast<State*>(data);
        const std::string_view property = name;
        if (property == "IsStatusNotifierHostRegistered") {
            return g_variant_new_boolean(TRUE);
        }
        if (property == "ProtocolVersion") {
            return g_variant_new_int32(0);
        }
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
        std::lock_guard lock(state->mutex);
        for (const RegisteredItem& item : state->items) {
            g_variant_builder_add(&list, "s", (item.service + item.path).c_str());
        }
        return g_variant_builder_end(&list);
    }

    // Notify records app name, summary, body and icon. The id is the list length after the push,
    // so ids run 1, 2, 3 in arrival order. With answer_notifications off, the caller gets no reply
    // until shutdown.
    static void OnNotificationsCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* method, GVariant* parameters,
                                    GDBusMethodInvocation* invocation, gpointer data) {
        auto* state = static_cast<State*>(data);
        const std::string_view name = method;
        if (name == "Notify") {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            g_variant_get_child(parameters, 0, "&s", &app);
            g_variant_get_child(parameters, 1, "u", &replaces);
            g_variant_get_child(parameters, 2, "&s", &icon);
            g_variant_get_child(parameters, 3, "&s", &summary);
            g_variant_get_child(parameters, 4, "&s", &body);
            guint32 id = 0;
            {
                std::lock_guard lock(state->mutex);
                state->notifications.push_back({app, summary, body, icon});
                id = static_cast<guint32>(state->notifications.size());
            }
            state->changed.notify_all();
            if (!state->options.answer_notifications) {
                state->unanswered.push_back(invocation);
                return;
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
        } else if (name == "GetCapabilities") {
            // The capability list contains only "body" and ends with a null terminator, as "^as"
            // requires.
            const gchar* capabilities[] = {"body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(ssss)", "test", "lumivane", "1", "1.2"));
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    // Registers the first interface in xml at path, with this State as user data for the handlers,
    // then claims name. Registration failure or losing the name sets error and returns false.
    bool Export(const char* xml, const char* path, const char* name,
                GDBusInterfaceMethodCallFunc on_call, GDBusInterfaceGetPropertyFunc on_get) {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        GDBusInterfaceVTable table{};
        table.method_call = on_call;
        table.get_property = on_get;
        const guint id = g_dbus_connection_register_object(connection, path, node->interfaces[0],
                                                           &table, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        if (id == 0 || !RequestName(connection, name)) {
            error = std::string("cannot offer ") + name + " on the test bus";
            return false;
        }
        return true;
    }

    // Body of the service thread. Making context the thread default means the connection
    // dispatches its handlers there. After connecting and exporting the requested services, Run
    // signals ready and runs the loop until it is quit. It then fails any held invocations and
    // closes the connection. On any setup failure the loop is skipped and the thread ends at once,
    // with error already set.
    void Run() {
        g_main_context_push_thread_default(context);
        connection = g_dbus_connection_new_for_address_sync(
            bus_address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        bool ok = connection != nullptr;
        if (!ok) {
            error = "cannot connect to the test bus";
        }
        if (ok && options.tray_watcher) {
            ok = Export(kWatcherXml, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                        &State::OnWatcherCall, &State::OnWatcherProperty);
        }
        if (ok && options.notifications) {
            ok = Export(kNotificationsXml, "/org/freedesktop/Notifications",
                        "org.freedesktop.Notifications", &State::OnNotificationsCall, nullptr);
        }
        {
            std::lock_guard lock(mutex);
            ready = true;
        }
        changed.notify_all();
        if (ok) {
            g_main_loop_run(loop);
        }
        for (GDBusMethodInvocation* invocation : unanswered) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.NoReply", "the test server is closing");
        }
        if (connection != nullptr) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_main_context_pop_thread_default(context);
    }
};

// The context and loop exist before the thread starts, so the destructor can always queue a quit.
// The constructor blocks until Run reports ready and then copies any setup error.
DesktopServices::DesktopServices(const std::string& bus_address, Options options)
    : state_(std::make_shared<State>()) {
    state_->bus_address = bus_address;
    state_->options = options;
    state_->context = g_main_context_new();
    state_->loop = g_main_loop_new(state_->context, FALSE);
    // The lambda holds its own shared_ptr to the State.
    thread_ = std::thread([state = state_] { state->Run(); });
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [this] { return state_->ready; });
    error_ = state_->error;
}

DesktopServices::~DesktopServices() {
    // Through the services' own context, so that a loop that has not started yet still ends.
    g_main_context_invoke(
        state_->context,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        state_->loop);
    // Waits for Run to fail held invocations and close its connection.
    thread_.join();
}

// Returns a copy taken under the lock, so the caller can read it while the service thread keeps
// appending.
std::vector<RegisteredItem> DesktopServices::items() {
    std::lock_guard lock(state_->mutex);
    return state_->items;
}

std::vector<ShownNotification> DesktopServices::notifications() {
    std::lock_guard lock(state_->mutex);
    return state_->notifications;
}

// ---------------------------------------------------------------------------------------
// The tray host's view

const MenuNode* MenuNode::Find(const std::vector<std::string>& labels) const {
    // Descends one label per level, taking the first child with that label. An empty list returns
    // this node; a label missing at any level returns nullptr.
    const MenuNode* node = this;
    for (const std::string& wanted : labels) {
        const MenuNode* next = nullptr;
        for (const MenuNode& child : node->children) {
            if (child.label == wanted) {
                next = &child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        node = next;
    }
    return node;
}

std::vector<std::string> MenuNode::ChildLabels() const {
    std::vector<std::string> labels;
    for (const MenuNode& child : children) {
        // Separators appear as "-", so a menu's shape can be compared as a list of strings.
        labels.push_back(child.type == "separator" ? "-" : child.label);
    }
    return labels;
}

// Opens a connection of its own to the bus; if that fails, connection_ stays null and every query
// returns an empty result.
TrayHostView::TrayHostView(const std::string& bus_address, RegisteredItem item)
    : item_(std::move(item)) {
    connection_ = g_dbus_connection_new_for_address_sync(
        bus_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

TrayHostView::~TrayHostView() {
    if (connection_ != nullptr) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

// Makes an asynchronous call and pumps the default context until its callback runs, so other
// sources on that context keep dispatching while it waits. The 5000 ms call timeout is shorter
// than the 6 s pump, so a call with no answer normally finishes with a null reply. The caller owns
// a non-null result.
GVariant* TrayHostView::Call(const std::string& service, const std::string& path,
                             const char* interface, const char* method, GVariant* parameters,
                             const char* reply_type) {
    if (connection_ == nullptr) {
        return nullptr;
    }
    struct Pending {
        bool done = false;
        GVariant* reply = nullptr;
    } pending;
    g_dbus_connection_call(
        connection_, service.c_str(), path.c_str(), interface, method, parameters,
        reply_type != nullptr ? G_VARIANT_TYPE(reply_type) : nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<Pending*>(data);
            call->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            call->done = true;
        },
        &pending);
    PumpUntil([&] { return pending.done; }, std::chrono::seconds(6));
    return pending.reply;
}

// Reads a property through Properties.Get on the StatusNotifierItem interface and unwraps it with
// StringOf; a failed call or a non-string value gives an empty string.
std::string TrayHostView::ItemProperty(const char* name) {
    GVariant* reply = Call(item_.service, item_.path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), "(v)");
    if (reply == nullptr) {
        return {};
    }
    GVariant* value = g_variant_get_child_value(reply, 0);
    std::string text = StringOf(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return text;
}

// Parent 0, depth -1 and an empty property filter ask for the whole tree with every property.
// Child 1 of the reply is the root node; child 0, the revision, is not used.
MenuNode TrayHostView::Layout() {
    const std::string menu_path = ItemProperty("Menu");
    const gchar* no_properties[] = {nullptr};
    GVariant* reply = Call(item_.service, menu_path, "com.canonical.dbusmenu", "GetLayout",
                           g_variant_new("(ii^as)", 0, -1, no_properties), "(u(ia{sv}av))");
    if (reply == nullptr) {
        return {};
    }
    GVariant* root = g_variant_get_child_value(reply, 1);
    MenuNode layout = ParseNode(root);
    g_variant_unref(root);
    g_variant_unref(reply);
    return layout;
}

// Sends a "clicked" event with int32 0 as data and a millisecond timestamp from the monotonic
// clock, cut to 32 bits. Any reply at all counts as success.
bool TrayHostView::Click(int id) {
    const std::string menu_path = ItemProperty("Menu");
    GVariant* reply = Call(item_.service, menu_path, "com.canonical.dbusmenu", "Event",
                           g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0),
                                         static_cast<guint32>(g_get_monotonic_time() / 1000)),
                           nullptr);
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// ---------------------------------------------------------------------------------------

struct XEmbedTray::Impl {
    Display* display = nullptr;
    Window window = 0;
    Atom opcode = 0;
    // Window id from the latest dock request; 0 until one arrives.
    unsigned long docked = 0;
};

// Owns the screen-0 tray selection through a 1x1 window and broadcasts MANAGER on the root window
// so clients waiting for a tray notice it. XSync makes sure the server has handled the claim
// before the constructor returns.
XEmbedTray::XEmbedTray() : impl_(std::make_unique<Impl>()) {
    // A connection of its own, so that the dock requests come to it alone.
    impl_->display = XOpenDisplay(std::getenv("DISPLAY"));
    if (impl_->display == nullptr) {
        return;
    }
    Display* display = impl_->display;
    const Window root = DefaultRootWindow(display);
    impl_->window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    impl_->opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    XSetSelectionOwner(display, selection, impl_->window, CurrentTime);
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(display, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(impl_->window);
    XSendEvent(display, root, False, StructureNotifyMask, &manager);
    XSync(display, False);
}

XEmbedTray::~XEmbedTray() {
    if (impl_->display != nullptr) {
        XDestroyWindow(impl_->display, impl_->window);
        XCloseDisplay(impl_->display);
    }
}

// Drains queued events without blocking and keeps the window from each dock opcode message, where
// data.l[1] is 0 and l[2] is the window. Returns the latest one, or 0 when none has come or there
// is no display.
unsigned long XEmbedTray::DockRequest() {
    Display* display = impl_->display;
    while (display != nullptr && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == impl_->opcode &&
            event.xclient.data.l[1] == 0 /* SYSTEM_TRAY_REQUEST_DOCK */) {
            impl_->docked = static_cast<unsigned long>(event.xclient.data.l[2]);
        }
    }
    return impl_->docked;
}

// ---------------------------------------------------------------------------------------

CapturedStderr::CapturedStderr() {
    // mkstemp creates the file and opens it. stderr is flushed first so buffered output goes to
    // the old destination; saved_ keeps that destination. The new descriptor is closed because
    // STDERR_FILENO now refers to the file. If mkstemp fails, nothing is redirected.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumivane-stderr-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        return;
    }
    file_ = pattern;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

CapturedStderr::~CapturedStderr() {
    // Restores stderr and removes the file even when Take was never called.
    Take();
}

// The first call flushes, restores the saved stderr, reads the file and deletes it; later calls
// return the cached text unchanged.
std::string CapturedStderr::Take() {
    if (!taken_) {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
        std::ifstream in(file_);
        std::ostringstream text;
        text << in.rdbuf();
        taken_ = text.str();
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }
    return *taken_;
}

}  // namespace lumivane::test
