#pragma once
// A private connection to the user's session bus (or to the bus at an explicit address, for
// tests), shared by the control service and its client. Only a bus the session announced is
// used: without one nothing is started (no auto-launched bus daemon is left behind). The caller
// owns the connection and closes it; on failure the result is null and *error says what went wrong
// and what to do.

#include <gio/gio.h>

#include <string>
#include <string_view>

namespace lumivane {

GDBusConnection* ConnectToSessionBus(std::string_view bus_address, std::string* error);

// Sends what is queued, then closes and releases a connection made by ConnectToSessionBus
// (null is fine).
void CloseSessionBus(GDBusConnection* connection);

}  // namespace lumivane
