#pragma once
// The player's command line. Started at login the player gets exactly "-d"
// and waits 5 s for the desktop to settle; the other options control a
// running player or choose what to play.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

enum class PlayerCommand {
    Play,          // run the player
    Quit,          // ask the running player to close
    Suspend,       // ... to stop its scene and hide
    Resume,        // ... to show its scene again
    Status,        // print the running player's state, frames, frame rate and cost
    ShowSettings,  // ask the running player to show its settings dialog
    Help,
    Version,
};

// Which desktop the wallpaper goes on: chosen from the session, or as asked.
enum class BackendChoice { Auto, X11, Wayland };

struct PlayerOptions {
    PlayerCommand command = PlayerCommand::Play;
    bool delayStart = false;  // exactly one argument, "-d"
    std::optional<std::filesystem::path>
        scene;             // --scene FILE (or FILE) instead of the built-in scene
    bool verbose = false;  // diagnostics on standard error
    BackendChoice backend = BackendChoice::Auto;  // --backend x11|wayland
};

// Parses argv[1...]. A word that is not an option names the scene to play,
// as --scene does. False with the reason in *error for an option it does not
// know, a "-d" that is not alone or a second scene; the caller prints it with
// the usage and exits 2.
bool ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions& out,
                        std::string* error);

extern const char* const kPlayerUsage;

}  // namespace lumivane
