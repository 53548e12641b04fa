/*
 * Drives the D-Bus control service against a private session bus. PlayerCopy plays a running
 * player: its own thread runs a FrameLoop and ControlService::Start, and each handler call is
 * logged with a check that it ran on that thread. The test thread sends commands with
 * SendControlCommand and waits on a shared mutex and condition variable for logged events or the
 * copy's end. Cases cover commands reaching the loop thread, show settings leaving the player
 * running, a second copy taking the name from one that ignores quit, bus loss reported as name
 * loss, reply timeouts, client error texts, and Start failing without a bus.
 */
#include "platform/system/control_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/control_client.h"
#include "platform/system/frame_loop.h"
#include "private_session_bus.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

// One player copy: a frame loop and the control service on a thread of their own, as another
// process would have them. Handlers log what reached them (and flag a call on a wrong thread).
class PlayerCopy {
  public:
    struct Options {
        std::string bus_address;
        std::string status_state = "running";
        bool obey_quit = true;  // false: logs the command but keeps running
        bool run_loop = true;   // false: the copy hangs and never answers
    };

    // Blocks until Main has recorded the outcome of Start, so start_error() and start_seconds()
    // are final once construction returns.
    explicit PlayerCopy(Options options) : options_(std::move(options)) {
        thread_ = std::thread([this] { Main(); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return started_; });
    }
    ~PlayerCopy() { Stop(); }

    // Setting stop_ and quitting the loop together covers both ways Main can wait: in loop.Run or
    // on the condition variable. A second call, as from the destructor after an explicit Stop,
    // finds the thread already joined.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            // loop_ is null before Start returns and after Main finishes, so Quit only reaches a
            // loop that is alive.
            if (loop_ != nullptr) {
                loop_->Quit();
            }
        }
        changed_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Returns false if the timeout passes first. A zero timeout checks whether the copy is still
    // running.
    bool WaitUntilFinished(std::chrono::seconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return finished_; });
    }
    bool WaitForEvent(const std::string& event, std::chrono::seconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            return std::find(events_.begin(), events_.end(), event) != events_.end();
        });
    }
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    const std::string& start_error() const { return start_error_; }
    double start_seconds() const { return start_seconds_; }

  private:
    void Log(const std::string& event) {
        {
            std::lock_guard lock(mutex_);
            // Any handler called off the copy's thread is logged as "wrong thread", so the event
            // lists in the tests expose it.
            events_.push_back(std::this_thread::get_id() == thread_id_ ? event : "wrong thread");
        }
        changed_.notify_all();
    }

    void Main() {
        // Set before the service exists, so every handler call can compare against it.
        thread_id_ = std::this_thread::get_id();
        FrameLoop loop([] {}, FrameLoop::Context::kPrivate);
        std::string state = options_.status_state;
        ControlHandlers handlers;
        // The handlers capture loop and state by reference. That holds because service.reset()
        // runs before Main returns and these locals are destroyed.
        handlers.quit = [&] {
            Log("quit");
            if (options_.obey_quit) {
                loop.Quit();
            }
        };
        handlers.suspend = [&] {
            Log("suspend");
            state = "suspended";
        };
        handlers.resume = [&] {
            Log("resume");
            state = options_.status_state;
        };
        handlers.status = [&] {
            Log("status");
            // The frame count is larger than 32 bits, so the status test shows the full 64-bit
            // value arrives intact.
            return PlayerStatus{state, 1234567890123ull};
        };
        handlers.show_settings = [&] { Log("show settings"); };
        handlers.name_lost = [&] { Log("name lost"); };

        // Start is timed so the takeover test can see it waited for the old copy.
        const double start = FrameLoop::Now();
        std::string error;
        auto service = ControlService::Start(handlers, &error, options_.bus_address);
        {
            std::lock_guard lock(mutex_);
            start_seconds_ = FrameLoop::Now() - start;
            start_error_ = error;
            started_ = true;
            // loop_ is published only after Start. A Stop that comes earlier sets stop_, which the
            // wait below picks up.
            loop_ = &loop;
        }
        changed_.notify_all();
        // If Start failed, or run_loop is false, the thread waits for Stop. With run_loop false
        // the name stays owned but calls are never answered, which the timeout test relies on.
        if (service != nullptr && options_.run_loop) {
            loop.Run();
        } else {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_; });
        }
        // The service is destroyed on its own thread while loop still exists.
        service.reset();
        {
            std::lock_guard lock(mutex_);
            loop_ = nullptr;
            finished_ = true;
        }
        changed_.notify_all();
    }

    Options options_;
    std::thread thread_;
    std::thread::id thread_id_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    FrameLoop* loop_ = nullptr;
    bool started_ = false;
    bool stop_ = false;
    bool finished_ = false;
    std::string start_error_;
    double start_seconds_ = 0;
};

class ControlInterface : public testing::Test {
  protected:
    // An empty address means the private bus daemon failed to start, and every test here would be
    // meaningless.
    void SetUp() override { ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start"; }
    ControlReply Send(ControlCommand command) {
        return SendControlCommand(command, bus_.address());
    }

    PrivateSessionBus bus_;
};

TEST_F(ControlInterface, CommandsReachTheServiceOnItsLoopThread) {
    PlayerCopy player({.bus_address = bus_.address()});
    ASSERT_EQ(player.start_error(), "");

    EXPECT_TRUE(Send(ControlCommand::kSuspend).ok);
    const ControlReply suspended = Send(ControlCommand::kStatus);
    ASSERT_TRUE(suspended.ok) << suspended.error;
    EXPECT_EQ(suspended.status.state, "suspended");
    EXPECT_EQ(suspended.status.frames, 1234567890123ull);
    EXPECT_TRUE(Send(ControlCommand::kResume).ok);
    EXPECT_EQ(Send(ControlCommand::kStatus).status.state, "running");

    const ControlReply quit = Send(ControlCommand::kQuit);
    EXPECT_TRUE(quit.ok) << quit.error;
    EXPECT_TRUE(player.WaitUntilFinished(5s)) << "Quit ends the player's loop";
    EXPECT_EQ(player.events(),
              (std::vector<std::string>{"suspend", "status", "resume", "status", "quit"}));
    // Once the copy has finished, nobody owns the name, so the client reports that the player is
    // not running.
    EXPECT_EQ(Send(ControlCommand::kStatus).error, "Lumivane is not running.")
        << "the name goes with the player";
}

TEST_F(ControlInterface, ShowSettingsReachesTheRunningCopyWhichKeepsRunning) {
    PlayerCopy player({.bus_address = bus_.address()});
    ASSERT_EQ(player.start_error(), "");

    const ControlReply shown = Send(ControlCommand::kShowSettings);
    EXPECT_TRUE(shown.ok) << shown.error;
    EXPECT_TRUE(player.WaitForEvent("show settings", 5s));
    EXPECT_FALSE(player.WaitUntilFinished(std::chrono::seconds(0)));
    EXPECT_EQ(Send(ControlCommand::kStatus).status.state, "running");
    EXPECT_EQ(player.events(), (std::vector<std::string>{"show settings", "status"}));
}

TEST_F(ControlInterface, NewCopyAsksTheOldOneToQuitThenTakesTheName) {
    // The old copy logs quit but keeps running, so the new copy must get the name some other way
    // than the old copy leaving.
    PlayerCopy old_copy({.bus_address = bus_.address(), .status_state = "old", .obey_quit = false});
    ASSERT_EQ(old_copy.start_error(), "");
    ASSERT_EQ(Send(ControlCommand::kStatus).status.state, "old");

    PlayerCopy new_copy({.bus_address = bus_.address(), .status_state = "new"});
    ASSERT_EQ(new_copy.start_error(), "");
    // At least 0.35 s passes inside Start while the new copy waits for the old one to act on quit.
    EXPECT_GE(new_copy.start_seconds(), 0.35) << "the old copy gets its time to quit";
    ASSERT_TRUE(old_copy.WaitForEvent("name lost", 5s));
    EXPECT_EQ(old_copy.events(), (std::vector<std::string>{"status", "quit", "name lost"}));

    const ControlReply status = Send(ControlCommand::kStatus);
    ASSERT_TRUE(status.ok) << status.error;
    EXPECT_EQ(status.status.state, "new");
}

TEST(ControlService, LosingTheBusCountsAsLosingTheName) {
    auto bus = std::make_unique<PrivateSessionBus>();
    ASSERT_FALSE(bus->address().empty());
    PlayerCopy player({.bus_address = bus->address()});
    ASSERT_EQ(player.start_error(), "");
    // Destroying the bus ends the session under the running copy.
    bus.reset();  // the session ends
    EXPECT_TRUE(player.WaitForEvent("name lost", 5s));
}

TEST_F(ControlInterface, CopyThatDoesNotAnswerGivesATimeout) {
    PlayerCopy hung({.bus_address = bus_.address(), .run_loop = false});
    ASSERT_EQ(hung.start_error(), "");
    // An explicit 300 ms timeout replaces the client's default, and the error must start with that
    // figure.
    const ControlReply reply = SendControlCommand(ControlCommand::kStatus, bus_.address(), 300ms);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error.rfind("Lumivane did not answer within 300 ms", 0), 0u) << reply.error;
}

struct ClientErrorCase {
    const char* name;
    const char* bus_address;  // null: the private bus, where nobody owns the name
    const char* error_prefix;
};

// Cases print as their names, so test names stay readable.
void PrintTo(const ClientErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class ControlClientErrors : public testing::TestWithParam<ClientErrorCase> {};

TEST_P(ControlClientErrors, SayWhatIsWrong) {
    PrivateSessionBus bus;
    const ClientErrorCase error = GetParam();
    // Cases with no address use this test's private bus, where no copy is running.
    const std::string address = error.bus_address != nullptr ? error.bus_address : bus.address();
    for (ControlCommand command : {ControlCommand::kQuit, ControlCommand::kStatus}) {
        const ControlReply reply = SendControlCommand(command, address);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error.rfind(error.error_prefix, 0), 0u) << reply.error;
    }
}

// The generator names each instantiation after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    When, ControlClientErrors,
    testing::Values(ClientErrorCase{"NobodyOwnsTheName", nullptr, "Lumivane is not running."},
                    ClientErrorCase{"NoBusAtTheAddress", "unix:path=/nonexistent/lumivane-bus",
                                    "no D-Bus session bus: "},
                    ClientErrorCase{"MalformedAddress",
                                    "no-such-transport:", "no D-Bus session bus: "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Empty handlers are enough here, because Start must fail before any of them could be called.
TEST(ControlService, StartWithoutABusSaysSo) {
    std::string error;
    auto service =
        ControlService::Start(ControlHandlers{}, &error, "unix:path=/nonexistent/lumivane-bus");
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(error.rfind("no D-Bus session bus: ", 0), 0u) << error;
}

}  // namespace
}  // namespace lumivane
