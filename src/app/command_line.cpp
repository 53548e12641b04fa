#include "app/command_line.h"

namespace lumivane {

const char* const kPlayerUsage =
    "usage: lumivane [--scene FILE] [--verbose]   play the scene as the desktop background\n"
    "       lumivane -d                           the same after 5 s (used at login)\n"
    "       lumivane --quit | --suspend | --resume | --status | --settings\n"
    "                                             control the running player (--settings\n"
    "                                             shows its settings dialog)\n"
    "  --scene FILE   play this scene document instead of the built-in scene\n"
    "  --verbose      print diagnostics on standard error (as LUMIVANE_DEBUG=1)\n"
    "exit status: 0 done, 1 the player could not start or is not running, 2 bad arguments\n";

bool ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions& out,
                        std::string* error) {
    out = PlayerOptions{};
    // The login form: nothing but "-d" (so "-d " or "/d" do not count).
    if (args.size() == 1 && args[0] == "-d") {
        out.delayStart = true;
        return true;
    }
    const auto fail = [&](const std::string& what) {
        if (error != nullptr) {
            *error = what;
        }
        return false;
    };
    bool haveCommand = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const struct {
            const char* name;
            PlayerCommand command;
        } commands[] = {{"--quit", PlayerCommand::Quit},
                        {"--suspend", PlayerCommand::Suspend},
                        {"--resume", PlayerCommand::Resume},
                        {"--status", PlayerCommand::Status},
                        {"--settings", PlayerCommand::ShowSettings},
                        {"--help", PlayerCommand::Help},
                        {"-h", PlayerCommand::Help}};
        bool matched = false;
        for (const auto& c : commands) {
            if (arg == c.name) {
                if (haveCommand) {
                    return fail("one command at a time, not " + arg + " as well");
                }
                out.command = c.command;
                haveCommand = matched = true;
            }
        }
        if (matched) {
            continue;
        }
        if (arg == "--verbose") {
            out.verbose = true;
        } else if (arg == "--scene") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return fail("--scene needs a scene document file");
            }
            out.scene = std::filesystem::path(args[++i]);
        } else if (arg.starts_with("--")) {
            return fail("unknown option \"" + arg + "\"");
        }
        // Anything else (a "-d " or "/d" from an old login entry) is ignored.
    }
    if (out.scene && out.command != PlayerCommand::Play) {
        return fail("--scene only goes with playing, not with a command to the running player");
    }
    return true;
}

}  // namespace lumivane
