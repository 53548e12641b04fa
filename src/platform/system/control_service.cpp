/*
 * Offers the player's control interface on the session bus and keeps this copy the single owner of
 * the bus name. Start connects, asks any current owner to quit and waits a grace period,
 * subscribes to NameLost and to the connection's closed signal, registers the object from the XML
 * description, then requests the name with replacement allowed. Incoming calls reach OnMethodCall,
 * which answers Status with the handler's PlayerStatus and answers every other method before
 * running its handler. Losing the name, by NameLost or a closed connection, clears owns_name and
 * calls name_lost at most once; Impl's destructor undoes whichever setup steps took place.
 */
#include "platform/system/control_service.h"

#include <gio/gio.h>

#include <utility>

#include "platform/system/session_bus.h"

namespace lumivane {

namespace {

// Export parses this into the interface registered at kControlObjectPath; its method names must
// match those OnMethodCall compares, and Status's out arguments must match the "(stdd)" reply
// built there.
constexpr char kInterfaceXml[] =
    "<node>"
    "  <interface name='org.lumivane.CorvexManager'>"
    "    <method name='Quit'/>"
    "    <method name='Suspend'/>"
    "    <method name='Resume'/>"
    "    <method name='ShowSettings'/>"
    "    <method name='Status'>"
    "      <arg name='state' type='s' direction='out'/>"
    "      <arg name='frames' type='t' direction='out'/>"
    "      <arg name='frame_rate' type='d' direction='out'/>"
    "      <arg name='cpu_ms_per_frame' type='d' direction='out'/>"
    "    </method>"
    "  </interface>"
    "</node>";

// How long a copy that was asked to quit has before the new copy takes the name.
constexpr gulong kOldCopyGraceUs = 400 * 1000;

// Replies of org.freedesktop.DBus.RequestName.
constexpr guint32 kPrimaryOwner = 1;
// The answer when this connection already holds the name; it counts as owning, like kPrimaryOwner.
constexpr guint32 kAlreadyOwner = 4;

// Asks the bus daemon whether any connection holds kControlBusName; a failed call reads as no
// owner, so Start then skips the quit request and the grace sleep.
bool NameHasOwner(GDBusConnection* connection) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kControlBusName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply == nullptr) {
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

// Asks the copy that owns the name to quit, without waiting for an answer: a copy that hangs
// must not hold up the new one.
void AskOwnerToQuit(GDBusConnection* connection) {
    // NO_AUTO_START keeps the bus from launching a program only to deliver this Quit.
    GDBusMessage* message = g_dbus_message_new_method_call(kControlBusName, kControlObjectPath,
                                                           kControlInterface, "Quit");
    g_dbus_message_set_flags(message,
                             static_cast<GDBusMessageFlags>(G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED |
                                                            G_DBUS_MESSAGE_FLAGS_NO_AUTO_START));
    g_dbus_connection_send_message(connection, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                   nullptr);
    // Flushed because Start sleeps right after; without it the message could still sit in the
    // outgoing queue while the grace period runs out.
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    g_object_unref(message);
}

}  // namespace

// Its address is the user data of the registration, the NameLost subscription and the closed
// handler, so it must outlive all three; the destructor removes them before the Impl goes away.
struct ControlService::Impl {
    ControlHandlers handlers;
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* node = nullptr;
    // 0 means not registered; Export tests this to decide success.
    guint registration = 0;
    guint name_lost_subscription = 0;
    gulong closed_handler = 0;
    // Set only by TakeName and cleared only by LoseName.
    bool owns_name = false;

    // Also runs when Start fails partway, so each step checks whether it took place; callbacks are
    // removed before the connection is closed so none can reach a dying Impl.
    ~Impl() {
        if (connection == nullptr) {
            return;
        }
        if (closed_handler != 0) {
            g_signal_handler_disconnect(connection, closed_handler);
        }
        if (name_lost_subscription != 0) {
            g_dbus_connection_signal_unsubscribe(connection, name_lost_subscription);
        }
        if (registration != 0) {
            g_dbus_connection_unregister_object(connection, registration);
        }
        CloseSessionBus(connection);
        // Freed only after unregistering, because the registration uses node->interfaces[0].
        if (node != nullptr) {
            g_dbus_node_info_unref(node);
        }
    }

    // Guarded by owns_name, so NameLost followed by closed calls name_lost once, and a loss before
    // TakeName succeeded calls it not at all.
    void LoseName() {
        if (!owns_name) {
            return;
        }
        owns_name = false;
        if (handlers.name_lost) {
            handlers.name_lost();
        }
    }

    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                             gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        const std::string_view name = method;
        if (name == "Status") {
            const PlayerStatus status =
                impl->handlers.status ? impl->handlers.status() : PlayerStatus{"running", 0};
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(stdd)", status.state.c_str(), static_cast<guint64>(status.frames),
                              status.framesPerSecond, status.cpuMsPerFrame));
            return;
        }
        // Answer first: a quitting player must not leave its caller waiting.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Any method other than Status, Quit, Suspend or Resume lands on show_settings; the
        // registered interface offers only ShowSettings beyond them.
        const std::function<void()>* handler = name == "Quit"      ? &impl->handlers.quit
                                               : name == "Suspend" ? &impl->handlers.suspend
                                               : name == "Resume"  ? &impl->handlers.resume
                                                                   : &impl->handlers.show_settings;
        // An empty handler is skipped; the caller has had its reply already.
        if (*handler) {
            (*handler)();
        }
    }

    // The subscription already filters on arg0 being kControlBusName; the name is compared again
    // here before acting.
    static void OnNameLost(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data) {
        const gchar* lost = nullptr;
        g_variant_get(parameters, "(&s)", &lost);
        if (std::string_view(lost) == kControlBusName) {
            static_cast<Impl*>(data)->LoseName();
        }
    }

    // Fires when the connection closes; a closed connection can take no more calls, so the name
    // counts as lost.
    static void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
        static_cast<Impl*>(data)->LoseName();
    }

    // A parse failure leaves registration 0, so both a bad description and a refused registration
    // end in the one error path below.
    bool Export(std::string* error) {
        GError* failure = nullptr;
        node = g_dbus_node_info_new_for_xml(kInterfaceXml, &failure);
        if (node != nullptr) {
            GDBusInterfaceVTable vtable{};
            vtable.method_call = &Impl::OnMethodCall;
            // interfaces[0] is the only interface the description declares; this Impl is passed as
            // user data to OnMethodCall.
            registration = g_dbus_connection_register_object(connection, kControlObjectPath,
                                                             node->interfaces[0], &vtable, this,
                                                             nullptr, &failure);
        }
        // failure may still be null here, hence the fallback text.
        if (registration == 0) {
            if (error != nullptr) {
                *error = std::string("cannot offer the control interface on the session bus: ") +
                         (failure != nullptr ? failure->message : "unknown error");
            }
            g_clear_error(&failure);
            return false;
        }
        return true;
    }

    bool TakeName(std::string* error) {
        // Allow replacement so that a newer copy always takes over; do not queue, so that a
        // replaced copy, which is quitting, never gets the name back.
        const guint32 flags = G_BUS_NAME_OWNER_FLAGS_ALLOW_REPLACEMENT |
                              G_BUS_NAME_OWNER_FLAGS_REPLACE | G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE;
        GError* failure = nullptr;
        // Synchronous and without timeout limit; a failed call leaves result 0, which counts as
        // not owning, and the error then carries the bus's message.
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", kControlBusName, flags), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &failure);
        guint32 result = 0;
        if (reply != nullptr) {
            g_variant_get(reply, "(u)", &result);
            g_variant_unref(reply);
        }
        // With DO_NOT_QUEUE any other answer means the current owner did not allow replacement,
        // which the second message tells the user.
        owns_name = result == kPrimaryOwner || result == kAlreadyOwner;
        if (!owns_name && error != nullptr) {
            *error = failure != nullptr
                         ? std::string("cannot take the bus name ") + kControlBusName + ": " +
                               failure->message
                         : std::string("another program holds the bus name ") + kControlBusName +
                               " and does not give it up; close it, then start Lumivane again.";
        }
        g_clear_error(&failure);
        return owns_name;
    }
};

// On each early return impl is destroyed and its destructor undoes what was set up; error is
// passed on to ConnectToSessionBus, Export and TakeName.
std::unique_ptr<ControlService> ControlService::Start(ControlHandlers handlers, std::string* error,
                                                      std::string_view bus_address) {
    auto impl = std::make_unique<Impl>();
    impl->handlers = std::move(handlers);
    impl->connection = ConnectToSessionBus(bus_address, error);
    if (impl->connection == nullptr) {
        return nullptr;
    }
    // The sleep blocks the calling thread for kOldCopyGraceUs, 400 ms; the name is requested
    // afterwards whether or not the old copy has quit.
    if (NameHasOwner(impl->connection)) {
        AskOwnerToQuit(impl->connection);
        g_usleep(kOldCopyGraceUs);
    }
    // Watch for losing the name before taking it, so no loss goes unseen.
    impl->name_lost_subscription = g_dbus_connection_signal_subscribe(
        impl->connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameLost",
        "/org/freedesktop/DBus", kControlBusName, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::OnNameLost,
        impl.get(), nullptr);
    // OnClosed's signature is not a GCallback, hence the double cast; the closed signal calls it
    // with its own arguments.
    impl->closed_handler = g_signal_connect_data(
        impl->connection, "closed",
        reinterpret_cast<GCallback>(reinterpret_cast<void (*)()>(&Impl::OnClosed)), impl.get(),
        nullptr, static_cast<GConnectFlags>(0));
    // The object is registered before the name is taken, so a caller who finds the name owned also
    // finds the interface; a failed Export skips TakeName.
    if (!impl->Export(error) || !impl->TakeName(error)) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<ControlService>(new ControlService(std::move(impl)));
}

ControlService::ControlService(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ControlService::~ControlService() = default;

// Becomes false after NameLost or a closed connection, while the service object itself lives on.
bool ControlService::OwnsName() const {
    return impl_->owns_name;
}

}  // namespace lumivane
