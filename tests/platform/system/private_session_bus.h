#pragma once
// A private D-Bus session bus for one test process: a dbus-daemon of its own, started with
// the session configuration and stopped when the object goes. Tests connect to address()
// explicitly and never touch the user's bus or the environment.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace lumivane {

class PrivateSessionBus {
  public:
    PrivateSessionBus() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        char daemon[] = "dbus-daemon";
        char session[] = "--session";
        char nofork[] = "--nofork";
        std::string print = "--print-address=" + std::to_string(fds[1]);
        char* argv[] = {daemon, session, nofork, print.data(), nullptr};
        if (posix_spawnp(&pid_, daemon, nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        close(fds[1]);
        // The daemon prints its address once it listens.
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
            address_ += c;
        }
        close(fds[0]);
    }
    ~PrivateSessionBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when dbus-daemon could not be started.
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace lumivane
