/*
 * Runs a throwaway X server for tests and, on request, openbox on it, each as a child process
 * started through posix_spawnp with its output discarded. Start() must succeed first, because it
 * fills name_ and display_. StartOpenbox() passes name_ to openbox as DISPLAY and uses display_ to
 * watch root properties until the manager really works. StopOpenbox() ends openbox and waits until
 * WM_S0 is free, so a later StartOpenbox() can take the screen again. The destructor closes the
 * connection and stops whichever processes were started.
 */
#include "private_x_server.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace lumivane::x11::test {

namespace {
using Clock = std::chrono::steady_clock;
// One budget per wait: each byte of the display number, all of StartOpenbox(), and all of
// StopOpenbox().
constexpr auto kStartTimeout = std::chrono::seconds(20);

// Starts a program found on PATH with its output thrown away; extra
// environment entries replace inherited ones of the same name.
int Spawn(pid_t* pid, std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable = *entry;
        // The prefix keeps its '=', so an own entry "DISPLAY=:5" drops an inherited "DISPLAY=:0"
        // but not "DISPLAYX=1".
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& own) {
            return variable.starts_with(own.substr(0, own.find('=') + 1));
        });
        if (!replaced)
            environment.emplace_back(variable);
    }
    // Own entries go last, after every inherited one they did not replace.
    environment.insert(environment.end(), env.begin(), env.end());
    // Pointers are taken only once both string vectors are final, because growing a vector may
    // move the buffers of short strings. The strings must also outlive posix_spawnp.
    std::vector<char*> argv, envp;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // Only stdout and stderr are redirected. Every descriptor without close-on-exec is still
    // inherited, which Start() relies on for the -displayfd pipe.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp returns an error number instead of setting errno; callers pass it to strerror.
    const int result = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// SIGTERM, then SIGKILL when the process has not ended within a few seconds.
void Stop(pid_t* pid) {
    // Ids of zero and below are skipped, so a second Stop() after the -1 set at the end does
    // nothing. kill() with 0 or -1 would signal the process group or every process the test may
    // signal.
    if (*pid <= 0)
        return;
    kill(*pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // waitpid returns 0 while the child runs and reaps it once it has ended. The loop polls every
    // 5 ms until the 5 s deadline.
    while (waitpid(*pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(*pid, SIGKILL);
            waitpid(*pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    *pid = -1;
}

bool Exited(pid_t pid) {
    // This reaps the child when it has ended, so the caller must not wait for it again;
    // StartOpenbox() clears openbox_ right after.
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// Window managers that read the X connection inside a GLib loop can leave
// events that arrived during start-up in Xlib's queue until the next one
// comes; a property change on the root is such a next event.
void NudgeWindowManager(Display* display) {
    const Atom nudge = XInternAtom(display, "_LUMIVANE_TEST_NUDGE", False);
    const long value = 1;
    // Xlib takes a format-32 property as an array of long, hence value is a long.
    XChangeProperty(display, DefaultRootWindow(display), nudge, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    // XSync sends the change now; left in the output buffer, it would produce no event.
    XSync(display, False);
}

bool Manages(Display* display, Window window) {
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit items, so up to 4096 windows are read. A missing property leaves
    // format 0 and count 0, and the loop then reads nothing.
    XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW, &type,
                       &format, &count, &after, &data);
    bool found = false;
    const auto* windows = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && format == 32; ++i)
        found |= windows[i] == window;
    if (data != nullptr)
        XFree(data);
    return found;
}

bool WindowManagerRuns(Display* display) {
    const Atom selection = XInternAtom(display, "WM_S0", False);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // Both signs are needed: an owner of WM_S0, and a _NET_SUPPORTING_WM_CHECK on the root. Only
    // one item is requested, so count is 1 exactly when that property holds something.
    if (XGetSelectionOwner(display, selection) == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                       &type, &format, &count, &after, &data);
    if (data != nullptr)
        XFree(data);
    return count == 1;
}
}  // namespace

PrivateXServer::~PrivateXServer() {
    // The test's connection and openbox go before Xvfb, the server both of them use.
    if (display_ != nullptr)
        XCloseDisplay(display_);
    Stop(&openbox_);
    Stop(&xvfb_);
}

std::string PrivateXServer::Start() {
    int fds[2];
    if (pipe(fds) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    // Only the write end must reach Xvfb; the read end is close-on-exec so the child does not keep
    // it.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The write end's descriptor number goes to -displayfd. -nolisten tcp keeps the server local,
    // and -noreset keeps it from resetting when its last client leaves.
    const int spawned = Spawn(&xvfb_, {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                       "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    // The parent's copy of the write end is closed at once, so if Xvfb dies the read below sees
    // end of file instead of waiting out the timeout.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        // -1 keeps the destructor's Stop() from acting on whatever the failed call left in xvfb_.
        xvfb_ = -1;
        return std::string("cannot start Xvfb (") + std::strerror(spawned) +
               "); install it with: apt-get install xvfb";
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time up to the newline; a poll timeout, an error or end of file ends the
    // loop with what has arrived. For "7\n", number becomes "7" and name_ becomes ":7".
    while (poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kStartTimeout).count())) ==
               1 &&
           read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty())
        return "Xvfb did not report a display number";
    name_ = ":" + number;
    // display_ stays open for the object's life; StartOpenbox, StopOpenbox and the tests all use
    // it.
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr)
        return "cannot connect to the private Xvfb on " + name_;
    return {};
}

std::string PrivateXServer::StartOpenbox() {
    // Needs a successful Start(): name_ replaces any inherited DISPLAY, and display_ serves every
    // check below.
    const int spawned = Spawn(&openbox_, {"openbox", "--sm-disable"}, {"DISPLAY=" + name_});
    if (spawned != 0) {
        openbox_ = -1;
        return std::string("cannot start openbox (") + std::strerror(spawned) +
               "); the window-manager tests need it: apt-get install openbox";
    }
    // The three waits share one deadline, so StartOpenbox as a whole gives up after 20 s.
    const auto deadline = Clock::now() + kStartTimeout;
    const auto waitFor = [&](const auto& condition, const char* what) -> std::string {
        while (!condition()) {
            // Checking Exited first reports a crashed openbox at once rather than at the deadline.
            if (Exited(openbox_)) {
                openbox_ = -1;
                return "openbox exited before it " + std::string(what);
            }
            if (Clock::now() > deadline)
                return "openbox did not finish starting within 20 s: it never " + std::string(what);
            // A nudge goes out on every retry, so each wait gives the manager a fresh event.
            NudgeWindowManager(display_);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    };
    std::string failure = waitFor([&] { return WindowManagerRuns(display_); }, "took the screen");
    if (!failure.empty())
        return failure;
    // It announces itself before its event loop runs; a window it manages
    // and lets go again shows that the loop runs.
    const Window probe =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display_, probe);
    XSync(display_, False);
    // The probe is destroyed even when openbox never managed it, and the last wait runs only if
    // the first one succeeded.
    failure = waitFor([&] { return Manages(display_, probe); }, "managed a window");
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    if (failure.empty())
        failure = waitFor([&] { return !Manages(display_, probe); }, "let a window go");
    return failure;
}

std::string PrivateXServer::StopOpenbox() {
    // Stop() returns once the process is reaped, and WM_S0 is then polled until the server shows
    // no owner. With no openbox running, the selection is already free and this returns at once.
    Stop(&openbox_);
    const Atom selection = XInternAtom(display_, "WM_S0", False);
    const auto deadline = Clock::now() + kStartTimeout;
    while (XGetSelectionOwner(display_, selection) != None) {
        if (Clock::now() > deadline)
            return "WM_S0 still has an owner after openbox ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

}  // namespace lumivane::x11::test
