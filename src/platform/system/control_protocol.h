#pragma once
// The running player's control interface on the user's session bus: its names, its commands
// and the status it reports. Only the session bus carries it; nothing listens on a network
// socket, and the bus lets only the user's own programs call it.

#include <cstdint>
#include <string>

namespace lumivane {

inline constexpr char kControlBusName[] = "org.lumivane.CorvexManager";
inline constexpr char kControlObjectPath[] = "/org/lumivane/CorvexManager";
inline constexpr char kControlInterface[] = "org.lumivane.CorvexManager";

enum class ControlCommand { kQuit, kSuspend, kResume, kStatus, kShowSettings };

// The method that carries a command: "Quit", "Suspend", "Resume", "Status" or "ShowSettings".
const char* ControlMethodName(ControlCommand command);

// What Status() answers: the player's state in a word ("running", "suspended", ...), the
// frames it has rendered, and the last second's frame rate and CPU milliseconds per frame
// (the process's, every thread counted). A player from before the last two answers only
// the first two; they read as 0.
struct PlayerStatus {
    std::string state;
    std::uint64_t frames = 0;
    double framesPerSecond = 0;
    double cpuMsPerFrame = 0;
};

}  // namespace lumivane
