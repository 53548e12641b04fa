/*
 * Maps each control command to the name of the bus method that carries it, the names OnMethodCall
 * in the service compares against.
 */
#include "platform/system/control_protocol.h"

namespace lumivane {

const char* ControlMethodName(ControlCommand command) {
    switch (command) {
        case ControlCommand::kQuit:
            return "Quit";
        case ControlCommand::kSuspend:
            return "Suspend";
        case ControlCommand::kResume:
            return "Resume";
        case ControlCommand::kStatus:
            return "Status";
        case ControlCommand::kShowSettings:
            return "ShowSettings";
    }
    // Reached only for a value outside the enum; it falls back to Status, which only reads.
    return "Status";
}

}  // namespace lumivane
