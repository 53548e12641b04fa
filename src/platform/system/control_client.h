#pragma once
// The command line's side of the control interface: sends one command to the running player
// and waits for its answer. Blocking; call it from any thread. On failure the reply's error
// says what went wrong and what to do ("Lumivane is not running.", "no D-Bus session bus: ...").

#include <chrono>
#include <string>
#include <string_view>

#include "platform/system/control_protocol.h"

namespace lumivane {

struct ControlReply {
    bool ok = false;
    PlayerStatus status;  // filled by kStatus
    std::string error;
};

// An empty bus_address means the user's session bus.
ControlReply SendControlCommand(ControlCommand command, std::string_view bus_address = {},
                                std::chrono::milliseconds timeout = std::chrono::seconds(2));

}  // namespace lumivane
