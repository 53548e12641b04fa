#pragma once
// The desktop the wallpaper plays on, behind one interface for the player:
// X11 (an EWMH desktop window over the monitors) or Wayland (a layer-shell
// surface on the background layer of every output). Each gives the OpenGL
// context frames are presented through, the size the scene is drawn at,
// where each frame goes, whether anything of the wallpaper can be seen, and
// the events that change these.
//
// Contract: use from the player's thread. The event loop watches
// connectionFd() and calls ProcessEvents() when it is readable and before
// each frame, and AfterFrame() after each; both report what changed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/backend_choice.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/types.h"
#include "platform/system/input_events.h"

namespace lumivane {

struct BackendChanges {
    bool layout = false;  // the scene's size or where frames go
    bool seen = false;    // unseen() may have changed
    BackendChanges& operator|=(const BackendChanges& other) {
        layout |= other.layout;
        seen |= other.seen;
        return *this;
    }
};

class WallpaperBackend {
  public:
    virtual ~WallpaperBackend() = default;

    // Null with the reason when the desktop gives no OpenGL 3.3.
    virtual gfx::GlContext* context() = 0;
    virtual uint32_t sceneWidth() const = 0;
    virtual uint32_t sceneHeight() const = 0;
    virtual std::vector<gfx::PresentArea> presentAreas() const = 0;
    // For the diagnostics: where the frames go.
    virtual std::string describe() const = 0;

    // "Monitors": 0 span, 1 duplicate, 2 primary only.
    virtual BackendChanges SetMonitorMode(int mode) = 0;
    virtual double refreshHz() const = 0;
    virtual BackendChanges Show() = 0;
    virtual BackendChanges Hide() = 0;
    // Nothing of the wallpaper can be seen: covered, blanked, or the
    // compositor asks for no frames.
    virtual bool unseen() const = 0;
    // Some part of the wallpaper takes a frame now.
    virtual bool ReadyForFrame() const = 0;

    // The desktop icons: whether this desktop can show them (its window takes input), where
    // they go in the scene (the primary monitor's part), and the input that reaches them.
    virtual bool hostsDesktopIcons() const { return false; }
    virtual gfx::Rect iconArea() const { return {}; }
    virtual void SetInputHandlers(std::function<void(const PointerEvent&)> /*pointer*/,
                                  std::function<void(const KeyEvent&)> /*key*/) {}
    // Files other programs drop on the wallpaper; `problem` tells the user what was refused.
    virtual void SetDropHandlers(std::function<DropOutcome(const FileDrop&)> /*drop*/,
                                 std::function<void(const std::string&)> /*problem*/) {}

    virtual int connectionFd() const = 0;
    virtual BackendChanges ProcessEvents() = 0;
    virtual BackendChanges AfterFrame() = 0;
    // Losing the display ends the process with a message after `cleanup`
    // (remove temporary files; it must not touch the display or GTK). Set
    // after GTK has opened its display; an empty function stops it.
    virtual void ExitWhenTheDisplayIsLost(std::function<void()> cleanup) = 0;
};

// The backend ChooseBackend() picked. Null with a message for the user in
// *error when there is none (a Wayland desktop without the layer-shell
// protocol, such as GNOME, is said so; X11 under Xwayland is not used
// instead, as its window could not stay below the others).
std::unique_ptr<WallpaperBackend> OpenWallpaperBackend(SessionBackend backend, int monitorMode,
                                                       std::string* error);

std::unique_ptr<WallpaperBackend> OpenX11Backend(int monitorMode, std::string* error);
std::unique_ptr<WallpaperBackend> OpenWaylandBackend(int monitorMode, std::string* error);

}  // namespace lumivane
