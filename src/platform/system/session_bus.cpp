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

}  // namespace

GDBusConnection* ConnectToSessionBus(std::string_view bus_address, std::string* error) {
    GError* failure = nullptr;
    gchar* address = nullptr;
    if (bus_address.empty()) {
        address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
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
