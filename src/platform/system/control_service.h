#pragma once
// The running player's control service: owns kControlBusName on the session bus and answers
// Quit, Suspend, Resume, Status and ShowSettings. Start it on the loop thread after the
// FrameLoop: every handler runs there, inside FrameLoop::Run(). Start fails (null, with a
// message) when no bus can be reached or another program holds the name and will not give it
// up.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/control_protocol.h"

namespace lumivane {

struct ControlHandlers {
    std::function<void()> quit;
    std::function<void()> suspend;
    std::function<void()> resume;
    std::function<PlayerStatus()> status;
    // Show the settings dialog (lumivane --settings).
    std::function<void()> show_settings;
    // This copy no longer owns the name (a newer copy took it over, or the bus went away):
    // the player should quit.
    std::function<void()> name_lost;
};

class ControlService {
  public:
    // Single instance: when another copy owns the name it is asked to quit and given 400 ms;
    // then this copy takes the name anyway. An empty bus_address means the user's session bus.
    static std::unique_ptr<ControlService> Start(ControlHandlers handlers, std::string* error,
                                                 std::string_view bus_address = {});
    ~ControlService();
    ControlService(const ControlService&) = delete;
    ControlService& operator=(const ControlService&) = delete;

    bool OwnsName() const;

  private:
    struct Impl;
    explicit ControlService(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane
