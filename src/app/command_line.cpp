/*
 * Turns the player's arguments into PlayerOptions and holds the usage text. The parser first
 * accepts the lone "-d" login form, then walks the words once. A command word sets the single
 * command, --verbose and --backend set flags, and --scene or a bare word sets the single scene.
 * After the walk, a scene or backend given with any command other than Play is refused.
 */
#include "app/command_line.h"

namespace lumivane {

const char* const kPlayerUsage =
    "usage: lumivane [--verbose] [--backend x11|wayland] [[--scene] FILE]\n"
    "                                               play a scene as the desktop background\n"
    "       lumivane -d                             the same after 5 s (used at login)\n"
    "       lumivane --quit | --suspend | --resume | --status | --settings\n"
    "       lumivane --help | --version\n"
    "  FILE, --scene FILE  play this scene document instead of the built-in scene\n"
    "  -d                  wait 5 s before starting, so that the desktop can settle\n"
    "  --backend x11|wayland\n"
    "                      the desktop to play on; by default Wayland when WAYLAND_DISPLAY\n"
    "                      is set, else X11\n"
    "  --verbose           print diagnostics (as LUMIVANE_DEBUG=1 does) on standard error,\n"
    "                      or in the systemd journal when standard error leads nowhere\n"
    "  --quit              close the running player\n"
    "  --suspend           stop the running player's scene and hide it\n"
    "  --resume            show the suspended scene again\n"
    "  --status            print the running player's state, frame count, frame rate\n"
    "                      and CPU cost per frame\n"
    "  --settings          show the running player's settings dialog\n"
    "  --help, -h          this text\n"
    "  --version           the version\n"
    "exit status: 0 done, 1 the player could not start or is not running, 2 bad arguments\n";

bool ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions& out,
                        std::string* error) {
    // Reset first, so a failed parse leaves the options filled only up to the failing word, never
    // the caller's earlier values.
    out = PlayerOptions{};
    // The login form: nothing but "-d" (so "-d " or "/d" do not count).
    if (args.size() == 1 && args[0] == "-d") {
        out.delayStart = true;
        return true;
    }
    // Returns false, so every failure reads "return fail(...)"; *error is written only when the
    // pointer is non-null.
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
                        {"-h", PlayerCommand::Help},
                        {"--version", PlayerCommand::Version}};
        // haveCommand is checked before the values are compared, so a repeat such as "--quit
        // --quit" also fails. "-h" and "--help" both give Help.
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
        // Shared by --scene and a bare word, so "a.dds --scene b.dds" fails on the second scene,
        // whichever form named the first.
        const auto takeScene = [&](const std::string& file) {
            if (out.scene) {
                return fail("one scene at a time, not \"" + file + "\" as well");
            }
            out.scene = std::filesystem::path(file);
            return true;
        };
        if (arg == "--verbose") {
            out.verbose = true;
        } else if (arg == "--backend") {
            // The ++i consumes the value so it is not read again as a scene. A --backend at the
            // end gives an empty name, which fails like an unknown one.
            const std::string name = i + 1 < args.size() ? args[++i] : "";
            if (name == "x11") {
                out.backend = BackendChoice::X11;
            } else if (name == "wayland") {
                out.backend = BackendChoice::Wayland;
            } else {
                return fail("--backend takes x11 or wayland");
            }
        } else if (arg == "--scene") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return fail("--scene needs a scene document file");
            }
            if (!takeScene(args[++i])) {
                return false;
            }
        } else if (arg == "-d") {
            // Reached only when "-d" comes with other words, because the lone form returned
            // earlier.
            return fail("-d (start after 5 s) goes alone, without other arguments");
        } else if (arg.starts_with("-")) {
            return fail("unknown option \"" + arg + "\"");
        } else if (!takeScene(arg)) {  // a file named on its own is the scene to play
            return false;
        }
    }
    // Checked after the walk, so the order does not matter: "--quit a.dds" and "a.dds --quit" both
    // fail here.
    if (out.scene && out.command != PlayerCommand::Play) {
        return fail("--scene only goes with playing, not with a command to the running player");
    }
    if (out.backend != BackendChoice::Auto && out.command != PlayerCommand::Play) {
        return fail("--backend only goes with playing, not with a command to the running player");
    }
    return true;
}

}  // namespace lumivane
