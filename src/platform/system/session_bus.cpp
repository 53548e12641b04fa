#include "platform/system/session_bus.h"

namespace lumivane {

namespace {

std::string NoBus(GError* failure) {
    std::string message = "no D-Bus session bus: ";
    message += failure != nullptr ? failure->message : "unknown error";
    message +=
        ". Run Lumivane inside your desktop session, or set DBUS_SESSION_BUS_ADDRESS to the "
        "session bus.";
    g_clear_error(&failure);
    return message;
}

// The bus the session announced, in DBUS_SESSION_BUS_ADDRESS or as $XDG_RUNTIME_DIR/bus.
// Never GIO's last resort, "autolaunch:", which starts a bus daemon of its own that outlives
// this process when the session has none.
gchar* SessionBusAddress(GError** failure) {
    const gchar* announced = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (announced != nullptr && *announced != '\0') {
        return g_strdup(announced);
    }
    const gchar* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') {
        gchar* socket = g_build_filename(runtime, "bus", nullptr);
        const bool there =
            g_file_test(socket, G_FILE_TEST_EXISTS) && !g_file_test(socket, G_FILE_TEST_IS_DIR);
        gchar* escaped = there ? g_dbus_address_escape_value(socket) : nullptr;
        g_free(socket);
        if (escaped != nullptr) {
            gchar* address = g_strconcat("unix:path=", escaped, nullptr);
            g_free(escaped);
            return address;
        }
    }
    g_set_error_literal(failure, G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                        "neither DBUS_SESSION_BUS_ADDRESS nor $XDG_RUNTIME_DIR/bus names one");
    return nullptr;
}

}  // namespace

GDBusConnection* ConnectToSessionBus(std::string_view bus_address, std::string* error) {
    GError* failure = nullptr;
    gchar* address = nullptr;
    if (bus_address.empty()) {
        address = SessionBusAddress(&failure);
    } else {
        address = g_strndup(bus_address.data(), bus_address.size());
    }
    GDBusConnection* connection = nullptr;
    if (address != nullptr) {
        // A private connection: it never ends the process when the bus goes away, and closing
        // it releases everything this side owns on the bus.
        connection = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &failure);
        g_free(address);
    }
    if (connection == nullptr && error != nullptr) {
        *error = NoBus(failure);
    } else {
        g_clear_error(&failure);
    }
    return connection;
}

void CloseSessionBus(GDBusConnection* connection) {
    if (connection == nullptr) {
        return;
    }
    // Replies already queued (the answer to Quit) go out before the connection closes.
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
}

}  // namespace lumivane
