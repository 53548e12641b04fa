#pragma once
// SIGTERM, SIGINT and SIGHUP as requests to end the main loop, so that the player shuts down
// as it does for "Exit" (temporary files removed, the tray icon taken away). The handler runs
// on the thread-default GLib main context of the thread that made this object, inside its
// loop, never inside the signal handler. While the object lives the signals no longer end the
// process at once; a signal that arrives before the loop runs is handled when it starts.

#include <functional>
#include <vector>

namespace lumivane {

class TerminationSignals {
  public:
    explicit TerminationSignals(std::function<void(int signal)> on_signal);
    ~TerminationSignals();  // the signals' default actions come back
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    std::function<void(int)> on_signal_;
    std::vector<unsigned> sources_;
};

}  // namespace lumivane
