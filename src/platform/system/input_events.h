#pragma once
// Mouse, keyboard and dropped files on the wallpaper, as the desktop icon view sees it: positions in
// the scene's pixels, buttons and keys by what they mean. The window backends translate their
// events into these.

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane {

namespace modifier {
enum : unsigned { Shift = 0x1, Control = 0x4 };
}

struct PointerEvent {
    enum class Kind : std::uint8_t { Press, Release, Motion, Leave };
    Kind kind = Kind::Motion;
    int x = 0;
    int y = 0;
    int button = 0;  // 1 left, 2 middle, 3 right; 0 for motion
    unsigned modifiers = 0;
    std::uint32_t timeMs = 0;  // the server's clock, for double clicks
};

enum class Key : std::uint8_t {
    Other,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Enter,
    Escape,
    Delete,
    F2,
    Menu,
    SelectAll,  // Control+A
    Copy,       // Control+C
    Paste,      // Control+V
};

struct KeyEvent {
    Key key = Key::Other;
    unsigned modifiers = 0;
    std::uint32_t timeMs = 0;
};

// Files dropped on the wallpaper by another program.
struct FileDrop {
    std::vector<std::string> uris;  // file:// URIs of local files, in the source's order
    bool move = false;              // the source asked for a move rather than a copy
    int x = 0;                      // where they were dropped
    int y = 0;
};

// What became of a drop; the source is told, and after a move it may forget its copy.
enum class DropOutcome : std::uint8_t { Refused, Copied, Moved };

}  // namespace lumivane
