// The player's command line: only a lone "-d" delays the start; commands to
// the running player, --scene and a file named on its own; unknown options,
// a "-d" among other words and a second scene are refused with a reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace lumivane {
namespace {

// In each case, a scene of nullptr means that no scene may be set. "/d" is taken as a scene file
// rather than a delay, and "--verbose" may come with another command or before "--scene".
TEST(CommandLine, AcceptedForms) {
    const struct {
        std::vector<std::string> args;
        PlayerCommand command;
        bool delay;
        const char* scene;
    } cases[] = {
        {{}, PlayerCommand::Play, false, nullptr},
        {{"-d"}, PlayerCommand::Play, true, nullptr},
        {{"--quit"}, PlayerCommand::Quit, false, nullptr},
        {{"--suspend"}, PlayerCommand::Suspend, false, nullptr},
        {{"--resume"}, PlayerCommand::Resume, false, nullptr},
        {{"--status", "--verbose"}, PlayerCommand::Status, false, nullptr},
        {{"--settings"}, PlayerCommand::ShowSettings, false, nullptr},
        {{"--scene", "my scene.dds"}, PlayerCommand::Play, false, "my scene.dds"},
        {{"--verbose", "--scene", "a.dds"}, PlayerCommand::Play, false, "a.dds"},
        {{"file.scene"}, PlayerCommand::Play, false, "file.scene"},
        {{"--verbose", "/d"}, PlayerCommand::Play, false, "/d"},
        {{"--version"}, PlayerCommand::Version, false, nullptr},
        {{"-h"}, PlayerCommand::Help, false, nullptr},
    };
    for (const auto& c : cases) {
        PlayerOptions options;
        std::string error;
        // ASSERT ends the test at the first refused case and prints the parser's reason.
        ASSERT_TRUE(ParsePlayerOptions(c.args, options, &error)) << error;
        EXPECT_EQ(options.command, c.command);
        EXPECT_EQ(options.delayStart, c.delay);
        EXPECT_EQ(options.scene.has_value(), c.scene != nullptr);
        // The value is compared only when a scene is both expected and present. A mismatch in
        // presence is already reported by the check above, and the empty optional is never read.
        if (c.scene != nullptr && options.scene) {
            EXPECT_EQ(options.scene->string(), c.scene);
        }
    }
}

// Refused cases include "-d" with a trailing space or beside any other word, two commands, a
// command with a scene, an empty or missing scene, and a missing or unknown backend.
TEST(CommandLine, RefusedForms) {
    const std::vector<std::string> cases[] = {
        {"-d", "--frobnicate"},
        {"--scene"},
        {"--scene", ""},
        {"--quit", "--resume"},
        {"--status", "--scene", "a.dds"},
        {"--frobnicate"},
        {"--settings", "--quit"},
        {"-d "},
        {"-d", "-d"},
        {"-d", "file.scene"},
        {"a.dds", "b.dds"},
        {"--scene", "a.dds", "b.dds"},
        {"--quit", "file.scene"},
        {"--help", "--version"},
        {"--backend"},
        {"--backend", "mir"},
        {"--quit", "--backend", "x11"},
    };
    for (const auto& args : cases) {
        PlayerOptions options;
        std::string error;
        // front() needs a non-empty list; every case has at least one word.
        EXPECT_FALSE(ParsePlayerOptions(args, options, &error)) << args.front();
        // Each refusal must come with a reason.
        EXPECT_FALSE(error.empty());
    }
}

// "--backend" is accepted alone and before a scene file. The refused "--quit --backend x11" above
// shows that it is not taken with a command.
TEST(CommandLine, BackendIsChosenOnlyForPlaying) {
    const struct {
        std::vector<std::string> args;
        BackendChoice backend;
    } cases[] = {
        {{}, BackendChoice::Auto},
        {{"--backend", "x11"}, BackendChoice::X11},
        {{"--backend", "wayland", "a.dds"}, BackendChoice::Wayland},
    };
    for (const auto& c : cases) {
        PlayerOptions options;
        // The error pointer is null here, so the parser must accept running without one.
        ASSERT_TRUE(ParsePlayerOptions(c.args, options, nullptr));
        EXPECT_EQ(options.backend, c.backend);
    }
}

}  // namespace
}  // namespace lumivane
