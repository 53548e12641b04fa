/*
 * Sends one control command to a running player over the session bus and turns the answer into a
 * ControlReply. SendControlCommand connects with ConnectToSessionBus and makes one blocking method
 * call with the given timeout. For a status command it decodes either of two answer shapes. It
 * closes the connection with CloseSessionBus on every path after a successful connect. Explain
 * turns a failed call into a message for the user.
 */
#include "platform/system/control_client.h"

#include <gio/gio.h>

#include "platform/system/session_bus.h"

namespace lumivane {

namespace {

std::string Explain(GError* failure, std::chrono::milliseconds timeout) {
    // The call sets NO_AUTO_START, so when no player owns the name the bus reports one of these
    // errors instead of starting one.
    if (g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        return "Lumivane is not running.";
    }
    if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)) {
        return "Lumivane did not answer within " + std::to_string(timeout.count()) +
               " ms; it may be busy. Try again, or end the lumivane process and start it again.";
    }
    // Removes the remote error name that GDBus puts in front of the message, leaving only the
    // player's own text.
    g_dbus_error_strip_remote_error(failure);
    return std::string("Lumivane did not take the command: ") + failure->message;
}

}  // namespace

ControlReply SendControlCommand(ControlCommand command, std::string_view bus_address,
                                std::chrono::milliseconds timeout) {
    ControlReply reply;
    // When the connection fails, reply.error already holds the reason and the reply is returned as
    // it stands.
    GDBusConnection* connection = ConnectToSessionBus(bus_address, &reply.error);
    if (connection == nullptr) {
        return reply;
    }
    const bool status = command == ControlCommand::kStatus;
    GError* failure = nullptr;
    GVariant* answer = g_dbus_connection_call_sync(
        connection, kControlBusName, kControlObjectPath, kControlInterface,
        ControlMethodName(command), nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(timeout.count()), nullptr, &failure);
    if (answer != nullptr) {
        reply.ok = true;
        if (status) {
            const gchar* state = nullptr;
            guint64 frames = 0;
            // The four-value shape (state, frame count and two doubles) is tried first, then the
            // two-value shape. With "&s", state points into answer, so PlayerStatus is built
            // before answer is released below.
            if (g_variant_is_of_type(answer, G_VARIANT_TYPE("(stdd)"))) {
                double rate = 0, cost = 0;
                g_variant_get(answer, "(&stdd)", &state, &frames, &rate, &cost);
                reply.status = PlayerStatus{state, frames, rate, cost};
            } else if (g_variant_is_of_type(answer, G_VARIANT_TYPE("(st)"))) {
                g_variant_get(answer, "(&st)", &state, &frames);
                reply.status = PlayerStatus{state, frames};
            } else {
                // Any other shape makes the reply a failure even though the call itself succeeded.
                reply.ok = false;
                reply.error = std::string("the running player answered the status request with "
                                          "values of type ") +
                              g_variant_get_type_string(answer) +
                              "; quit it and start this version";
            }
        }
        g_variant_unref(answer);
    } else {
        // Explain reads the error before it is freed.
        reply.error = Explain(failure, timeout);
        g_clear_error(&failure);
    }
    CloseSessionBus(connection);
    return reply;
}

}  // namespace lumivane
