#pragma once
// An X server of the test's own: Xvfb on a display number it picks itself
// (-displayfd), 1280x1024x24, and on request openbox managing it. Both are
// stopped when the object goes, so tests run in parallel with any others.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

namespace lumivane::x11::test {

class PrivateXServer {
  public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts Xvfb and connects to it. Empty on success, else what went wrong.
    std::string Start();
    // Starts openbox and waits until it owns WM_S0 and has set
    // _NET_SUPPORTING_WM_CHECK. Empty on success, else what went wrong.
    std::string StartOpenbox();
    // Stops openbox and waits until it has given up WM_S0.
    std::string StopOpenbox();

    const std::string& name() const { return name_; }  // ":N"
    Display* display() const { return display_; }      // the test's own connection

  private:
    pid_t xvfb_ = -1;
    pid_t openbox_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

}  // namespace lumivane::x11::test
