#pragma once
// What the desktop session says about the screen and the power, from the services that
// exist on its buses, followed through their signals (no polling):
//   locked       logind's LockedHint of this process's session (system bus);
//   screenSaver  the screen saver is active (org.freedesktop.ScreenSaver or
//                org.gnome.ScreenSaver on the session bus);
//   onBattery    UPower's OnBattery (system bus).
// A service that is missing or goes away counts as "no": the player then plays on. Each is
// looked for again when its name appears on the bus. Problems are told only through
// Diagnose(). Main thread only; on_change runs on the thread-default main context.

#include <functional>
#include <memory>

namespace lumivane {

struct SessionState {
    bool locked = false;
    bool screenSaver = false;
    bool onBattery = false;
    friend bool operator==(const SessionState&, const SessionState&) = default;
};

class SessionWatch {
  public:
    explicit SessionWatch(std::function<void()> on_change);
    ~SessionWatch();
    SessionWatch(const SessionWatch&) = delete;
    SessionWatch& operator=(const SessionWatch&) = delete;

    const SessionState& state() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane
