/*
 * Connects to the Wayland compositor, puts a background layer-shell surface on each output the
 * layout shows, and acts as the GL context the drawing device presents through: one EGL window
 * surface per output, all sharing one context. Registry and output events record the outputs.
 * Events that may change sizes or outputs set dirty_, and Changes(), which runs after Show, Hide,
 * SetMonitorMode or ProcessEvents, then creates or destroys surfaces, rebuilds the WallpaperLayout
 * and reports whether the layout or visibility changed. Frame callbacks and the FullscreenWatch
 * decide which surfaces take a frame and whether the wallpaper is on screen at all. A lost
 * connection runs the cleanup callback and ends the process.
 */
#include "platform/wayland/wallpaper_surfaces.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/system/diagnostics.h"
#include "platform/wayland/fullscreen_watch.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace lumivane::wayland {

namespace {

// A surface whose frame callback has not come for this long is not shown.
constexpr double kUnseenAfterSeconds = 0.5;
constexpr const char* kNamespace = "wallpaper";

// Monotonic seconds, so the frame-age checks are not moved by changes to the wall clock.
double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

const char* kNoLayerShell =
    "this Wayland desktop has no background layer for a wallpaper (the layer-shell protocol "
    "of sway, Hyprland, river, labwc, Wayfire and KDE Plasma; GNOME does not offer it), so "
    "Lumivane cannot play here; on GNOME, choose \"GNOME on Xorg\" at the login screen";

}  // namespace

// One wl_output and, while shown, its background surface. outputs_ holds it by unique_ptr, so the
// address given to its listeners stays fixed.
struct Output {
    WallpaperSurfaces::Impl* owner = nullptr;
    uint32_t name = 0;  // the global's name: the surface's id for the device
    wl_output* output = nullptr;
    std::string connector;
    int32_t x = 0, y = 0;
    // The current mode in pixels. It serves as the size until the layer surface is configured.
    int32_t modeWidth = 0, modeHeight = 0;
    int32_t refreshMilliHz = 0;
    int32_t scale = 1;
    bool described = false;  // its first "done" came

    // The surface, while shown.
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    uint32_t scale120 = 0;  // the preferred fractional scale × 120, 0 until said
    wl_egl_window* eglWindow = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    uint32_t width = 0, height = 0;  // logical, as configured
    bool configured = false;
    bool closed = false;       // closed by the compositor: not made again until asked
    bool scaleToSend = false;  // buffer scale or viewport goes with the next buffer
    wl_callback* frame = nullptr;
    // When the pending frame callback was requested. A callback still pending kUnseenAfterSeconds
    // later marks the surface unseen.
    double frameAskedAt = 0;
    bool seen = false;  // on screen, as last noted

    // A fractional scale is used only when there is both a viewport and a preferred scale;
    // otherwise the integer output scale sizes the buffer.
    bool fractionalScale() const { return viewport != nullptr && scale120 != 0; }
    // Example: a configured width of 1280 logical gives 1920 pixels at scale120 = 180 (1.5), and
    // 2560 at integer scale 2. Before configure, the mode's width is used.
    uint32_t pixelWidth() const {
        if (!configured) {
            return static_cast<uint32_t>(std::max(modeWidth, 0));
        }
        return fractionalScale() ? static_cast<uint32_t>(std::lround(width * scale120 / 120.0))
                                 : width * static_cast<uint32_t>(scale);
    }
    uint32_t pixelHeight() const {
        if (!configured) {
            return static_cast<uint32_t>(std::max(modeHeight, 0));
        }
        return fractionalScale() ? static_cast<uint32_t>(std::lround(height * scale120 / 120.0))
                                 : height * static_cast<uint32_t>(scale);
    }
};

// Implements gfx::GlContext so the device draws through it. selected_ is the output whose surface
// is current.
class WallpaperSurfaces::Impl final : public gfx::GlContext {
  public:
    // Each surface is destroyed before its output, and the watch before the registry and display
    // its proxies came from. The display is disconnected last.
    ~Impl() override {
        for (auto& o : outputs_) {
            DestroySurface(*o);
            wl_output_destroy(o->output);
        }
        fullscreen_.reset();
        if (eglDisplay_ != EGL_NO_DISPLAY) {
            eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context_ != EGL_NO_CONTEXT) {
                eglDestroyContext(eglDisplay_, context_);
            }
            // Not terminated: Mesa then unloads its driver with a few of its allocations
            // still out, which the leak checker can no longer name.
        }
        if (fractionalManager_ != nullptr) {
            wp_fractional_scale_manager_v1_destroy(fractionalManager_);
        }
        if (viewporter_ != nullptr) {
            wp_viewporter_destroy(viewporter_);
        }
        if (layerShell_ != nullptr) {
            zwlr_layer_shell_v1_destroy(layerShell_);
        }
        if (compositor_ != nullptr) {
            wl_compositor_destroy(compositor_);
        }
        if (registry_ != nullptr) {
            wl_registry_destroy(registry_);
        }
        if (display_ != nullptr) {
            wl_display_flush(display_);
            wl_display_disconnect(display_);
        }
    }

    // The first roundtrip brings the globals, which OnGlobal binds. The second brings the
    // geometry, mode, scale and done events of the outputs just bound.
    bool Init(std::string* error, OutputMode mode) {
        mode_ = mode;
        const char* name = std::getenv("WAYLAND_DISPLAY");
        // Used only in messages; wl_display_connect(nullptr) reads WAYLAND_DISPLAY itself.
        displayName_ = name != nullptr ? name : "wayland-0";
        display_ = wl_display_connect(nullptr);
        if (display_ == nullptr) {
            *error = "cannot connect to the Wayland compositor \"" + displayName_ + "\" (" +
                     std::strerror(errno) + "); is WAYLAND_DISPLAY right?";
            return false;
        }
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        // Globals first, then what the outputs say about themselves.
        if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
            *error = "the Wayland compositor \"" + displayName_ + "\" closed the connection";
            return false;
        }
        if (compositor_ == nullptr || layerShell_ == nullptr) {
            *error = kNoLayerShell;
            return false;
        }
        // Bound after the roundtrips, from the name and version OnGlobal stored. A covering change
        // only raises seenMayChange_, which the next Changes() reports.
        if (toplevelManagerName_ != 0) {
            fullscreen_ = std::make_unique<FullscreenWatch>(registry_, toplevelManagerName_,
                                                            toplevelManagerVersion_,
                                                            [this] { seenMayChange_ = true; });
        }
        if (!InitEgl()) {
            *error =
                "cannot draw: no OpenGL 3.3 for Wayland surfaces (Mesa's libegl-mesa0 and "
                "libgl1-mesa-dri provide it)";
            return false;
        }
        Diagnose(std::string("Wayland: ") + std::to_string(outputs_.size()) +
                 " output(s), full-screen windows " +
                 (fullscreen_ ? "followed" : "unknown (no foreign-toplevel protocol)") +
                 ", fractional scale " + (fractionalManager_ ? "offered" : "not offered"));
        // The layout and unseen_ are made once here, so the first Changes() compares against real
        // values. dirty_ is still set, so that call also reconciles surfaces.
        UpdateLayout();
        unseen_ = ComputeUnseen();
        return true;
    }

    // --- the context the device presents through --------------------------

    bool makeCurrent() override {
        // With no selected output, the context is made current without a surface, which InitEgl
        // made sure EGL_KHR_surfaceless_context allows.
        const EGLSurface s = selected_ != nullptr ? selected_->eglSurface : EGL_NO_SURFACE;
        return eglMakeCurrent(eglDisplay_, s, s, context_) == EGL_TRUE;
    }
    // 0 is the default framebuffer of whichever EGL surface is current.
    uint32_t framebuffer() const override { return 0; }
    // A buffer with alpha is blended by the compositor.
    bool alphaVisible() const override { return alphaBits_ > 0; }
    // Never 0, even with no selected output or a zero size.
    uint32_t width() const override {
        return selected_ != nullptr ? std::max(selected_->pixelWidth(), 1u) : 1;
    }
    uint32_t height() const override {
        return selected_ != nullptr ? std::max(selected_->pixelHeight(), 1u) : 1;
    }
    // Surfaces follow their outputs; the back buffer's size is the device's.
    bool resize(uint32_t, uint32_t) override { return true; }
    gfx::Image readFrame() override { return {}; }

    // Only a surface that Takes a frame can be selected. A surface still waiting on its frame
    // callback, or covered by a full-screen window, is refused with false, and selected_ stays as
    // it was.
    bool selectSurface(uint32_t id) override {
        for (auto& o : outputs_) {
            if (o->name == id && Takes(*o)) {
                if (eglMakeCurrent(eglDisplay_, o->eglSurface, o->eglSurface, context_) !=
                    EGL_TRUE) {
                    return false;
                }
                selected_ = o.get();
                return true;
            }
        }
        return false;
    }

    // The scale or viewport and the frame request are set before eglSwapBuffers attaches and
    // commits the buffer, so they take effect with it. The new callback makes Takes false until
    // the compositor answers.
    void swapBuffers() override {
        Output* o = selected_;
        if (o == nullptr) {
            return;
        }
        if (o->scaleToSend) {
            if (o->fractionalScale()) {
                // With a viewport, the buffer is drawn at its full pixel size with buffer scale 1,
                // and the viewport maps it back to the logical size, for example 1920 pixels over
                // 1280 logical at 1.5.
                wl_surface_set_buffer_scale(o->surface, 1);
                wp_viewport_set_destination(o->viewport, static_cast<int32_t>(o->width),
                                            static_cast<int32_t>(o->height));
            } else {
                wl_surface_set_buffer_scale(o->surface, o->scale);
            }
            o->scaleToSend = false;
        }
        o->frame = wl_surface_frame(o->surface);
        wl_callback_add_listener(o->frame, &kFrameListener, o);
        o->frameAskedAt = Now();
        eglSwapBuffers(eglDisplay_, o->eglSurface);
    }

    // --- the wallpaper -------------------------------------------------------

    const WallpaperLayout& layout() const { return layout_; }
    bool unseen() const { return unseen_; }
    // True when at least one surface can take a frame now.
    bool ReadyForFrame() const {
        return std::any_of(outputs_.begin(), outputs_.end(),
                           [this](const auto& o) { return Takes(*o); });
    }
    // The lowest refresh, in Hz, among outputs with a surface; 0 if none reported one. For
    // example, 60000 and 144000 mHz give 60.
    double refreshHz() const {
        double lowest = 0;
        for (const auto& o : outputs_) {
            if (o->surface != nullptr && o->refreshMilliHz > 0) {
                const double hz = o->refreshMilliHz / 1000.0;
                lowest = lowest == 0 ? hz : std::min(lowest, hz);
            }
        }
        return lowest;
    }
    int connectionFd() const { return wl_display_get_fd(display_); }
    void SetCleanup(std::function<void()> cleanup) { cleanup_ = std::move(cleanup); }

    // Clearing closed lets surfaces the compositor closed be made again under the new mode.
    WallpaperChanges SetMode(OutputMode mode) {
        mode_ = mode;
        dirty_ = true;
        for (auto& o : outputs_) {
            o->closed = false;
        }
        return Changes();
    }
    WallpaperChanges SetVisible(bool visible) {
        visible_ = visible;
        dirty_ = true;
        for (auto& o : outputs_) {
            o->closed = false;
        }
        return Changes();
    }

    // Never blocks. Pending events are dispatched until prepare_read succeeds, requests are
    // flushed, and the socket is read only if poll says data is already there; otherwise the read
    // is cancelled.
    WallpaperChanges ProcessEvents() {
        if (wl_display_dispatch_pending(display_) < 0) {
            Lost();
        }
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) {
                Lost();
            }
        }
        // EAGAIN means the socket's buffer is full and the rest goes out on a later flush, so only
        // other errors count as a lost connection.
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            Lost();
        }
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        // A timeout of 0 checks the socket without waiting on it.
        const int ready = poll(&fd, 1, 0);
        if (ready > 0 && (fd.revents & POLLIN) != 0) {
            if (wl_display_read_events(display_) < 0) {
                Lost();
            }
        } else {
            wl_display_cancel_read(display_);
            if (ready > 0 && (fd.revents & (POLLHUP | POLLERR)) != 0) {
                Lost();
            }
        }
        if (wl_display_dispatch_pending(display_) < 0) {
            Lost();
        }
        return Changes();
    }

  private:
    // A surface takes a frame: configured, the compositor asked for one, and
    // no full-screen window covers its output.
    bool Takes(const Output& o) const {
        return o.eglSurface != EGL_NO_SURFACE && o.configured && o.frame == nullptr && !Covered(o);
    }

    // Surfaces and layout are looked at again only after an event that may change them, so
    // that a frame allocates nothing here.
    WallpaperChanges Changes() {
        WallpaperChanges changes;
        if (dirty_) {
            dirty_ = false;
            Reconcile();
            changes.layout = UpdateLayout();
        }
        const bool unseen = ComputeUnseen();
        NoteSeenOutputs();
        // Seen changes are reported when the overall unseen state flipped, and also when the
        // full-screen watch saw a change, since one output may have become covered without
        // flipping it.
        changes.seen = unseen != unseen_ || seenMayChange_;
        seenMayChange_ = false;
        unseen_ = unseen;
        // Sends the requests made by Reconcile and the listeners, such as new surfaces and
        // configure acknowledgements.
        wl_display_flush(display_);
        return changes;
    }

    // Without the foreign-toplevel protocol, nothing is ever covered.
    bool Covered(const Output& o) const { return fullscreen_ && fullscreen_->covers(o.output); }

    // The output's surface is on screen: not covered by a full-screen window, and the
    // compositor asked for a frame in time.
    bool Seen(const Output& o, double now) const {
        // A surface with no pending callback counts as seen. One whose callback has waited 0.5 s
        // or more does not: asked at t=10.0 and still pending at 10.6, it is unseen.
        return visible_ && o.configured && o.eglSurface != EGL_NO_SURFACE && !Covered(o) &&
               (o.frame == nullptr || now - o.frameAskedAt < kUnseenAfterSeconds);
    }

    // True when no output is seen, which includes having no outputs or being hidden.
    bool ComputeUnseen() const {
        const double now = Now();
        return std::none_of(outputs_.begin(), outputs_.end(),
                            [&](const auto& o) { return Seen(*o, now); });
    }

    // Says when an output's surface goes out of sight or comes back, so that --verbose
    // tells why an output's wallpaper stands still.
    void NoteSeenOutputs() {
        const double now = Now();
        for (auto& o : outputs_) {
            const bool seen = Seen(*o, now);
            if (seen == o->seen) {
                continue;
            }
            o->seen = seen;
            if (o->eglSurface == EGL_NO_SURFACE) {
                continue;  // hidden or gone: said elsewhere
            }
            Diagnose("Wayland: " + o->connector +
                     (seen          ? " shows the wallpaper"
                      : Covered(*o) ? " is covered by a full-screen window; no frames there"
                                    : " asks for no frames (hidden); no frames there"));
        }
    }

    // Before configure, the logical size is the mode divided by the integer scale, so 3840×2160 at
    // scale 2 gives 1920×1080. After configure, it is the configured size.
    std::vector<OutputPlace> Places() const {
        std::vector<OutputPlace> places;
        for (const auto& o : outputs_) {
            const int32_t scale = std::max(o->scale, 1);
            OutputPlace p;
            p.x = o->x;
            p.y = o->y;
            p.width = o->configured ? o->width : static_cast<uint32_t>(o->modeWidth / scale);
            p.height = o->configured ? o->height : static_cast<uint32_t>(o->modeHeight / scale);
            p.pixelWidth = o->pixelWidth();
            p.pixelHeight = o->pixelHeight();
            places.push_back(p);
        }
        return places;
    }

    // Surfaces for the outputs that show the wallpaper, none for the others.
    void Reconcile() {
        // parts follow outputs_ by index, from the same places UpdateLayout uses.
        const OutputsLayout wanted = LayOutOutputs(Places(), mode_);
        for (size_t i = 0; i < outputs_.size(); ++i) {
            Output& o = *outputs_[i];
            // A surface needs the wallpaper visible, a shown part, a complete description of the
            // output and no close from the compositor.
            const bool want = visible_ && wanted.parts[i].shown && o.described && !o.closed;
            if (want && o.surface == nullptr) {
                CreateSurface(o);
            } else if (!want && o.surface != nullptr) {
                DestroySurface(o);
            }
        }
    }

    // Only outputs with a configured EGL surface enter presentAt, each showing its source part of
    // the scene over its whole buffer. Returns whether the layout differs from the last one.
    bool UpdateLayout() {
        const OutputsLayout placed = LayOutOutputs(Places(), mode_);
        WallpaperLayout layout;
        layout.sceneWidth = placed.sceneWidth;
        layout.sceneHeight = placed.sceneHeight;
        for (size_t i = 0; i < outputs_.size(); ++i) {
            const Output& o = *outputs_[i];
            if (o.eglSurface == EGL_NO_SURFACE || !o.configured) {
                continue;
            }
            gfx::PresentArea area;
            area.surface = o.name;
            area.source = placed.parts[i].source;
            area.target = {0, 0, static_cast<int32_t>(o.pixelWidth()),
                           static_cast<int32_t>(o.pixelHeight())};
            layout.presentAt.push_back(area);
            layout.outputs.push_back(o.connector);
        }
        if (layout == layout_) {
            return false;
        }
        layout_ = std::move(layout);
        return true;
    }

    void CreateSurface(Output& o) {
        o.surface = wl_compositor_create_surface(compositor_);
        // No input: clicks and touches go to what the desktop puts above.
        wl_region* none = wl_compositor_create_region(compositor_);
        wl_surface_set_input_region(o.surface, none);
        wl_region_destroy(none);
        if (viewporter_ != nullptr && fractionalManager_ != nullptr) {
            o.viewport = wp_viewporter_get_viewport(viewporter_, o.surface);
            o.fractional =
                wp_fractional_scale_manager_v1_get_fractional_scale(fractionalManager_, o.surface);
            wp_fractional_scale_v1_add_listener(o.fractional, &kFractionalListener, &o);
        }
        o.layer = zwlr_layer_shell_v1_get_layer_surface(
            layerShell_, o.surface, o.output, ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, kNamespace);
        // A size of 0,0 with all four anchors leaves the size to the compositor, which sends it in
        // OnConfigure.
        zwlr_layer_surface_v1_set_size(o.layer, 0, 0);
        zwlr_layer_surface_v1_set_anchor(
            o.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // -1 keeps the surface over the whole output rather than moving it aside for other
        // surfaces' exclusive zones.
        zwlr_layer_surface_v1_set_exclusive_zone(o.layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            o.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        zwlr_layer_surface_v1_add_listener(o.layer, &kLayerListener, &o);
        wl_surface_commit(o.surface);  // no buffer: the compositor answers with a size
        Diagnose("Wayland: a background surface on " + o.connector);
    }

    // Also used on shutdown, on global removal and when the compositor closes the surface. If this
    // surface is current, the context is first made current without it, so EGL does not keep a
    // destroyed surface bound. configured and scale120 are reset, so a new surface waits for its
    // own configure and preferred scale.
    void DestroySurface(Output& o) {
        if (selected_ == &o) {
            selected_ = nullptr;
        }
        if (o.frame != nullptr) {
            wl_callback_destroy(o.frame);
            o.frame = nullptr;
        }
        if (o.eglSurface != EGL_NO_SURFACE) {
            if (eglGetCurrentSurface(EGL_DRAW) == o.eglSurface) {
                eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
            }
            eglDestroySurface(eglDisplay_, o.eglSurface);
            o.eglSurface = EGL_NO_SURFACE;
        }
        if (o.eglWindow != nullptr) {
            wl_egl_window_destroy(o.eglWindow);
            o.eglWindow = nullptr;
        }
        if (o.fractional != nullptr) {
            wp_fractional_scale_v1_destroy(o.fractional);
            o.fractional = nullptr;
        }
        if (o.viewport != nullptr) {
            wp_viewport_destroy(o.viewport);
            o.viewport = nullptr;
        }
        if (o.layer != nullptr) {
            zwlr_layer_surface_v1_destroy(o.layer);
            o.layer = nullptr;
        }
        if (o.surface != nullptr) {
            wl_surface_destroy(o.surface);
            o.surface = nullptr;
        }
        o.configured = false;
        o.scale120 = 0;
    }

    // The buffer follows the configured size and the scale.
    void SizeBuffer(Output& o) {
        // dirty_ is set even before configure, because the output's description alone changes the
        // places the layout uses.
        dirty_ = true;
        if (!o.configured) {
            return;
        }
        const auto w = static_cast<int>(std::max(o.pixelWidth(), 1u));
        const auto h = static_cast<int>(std::max(o.pixelHeight(), 1u));
        // The new scale goes out with the next buffer in swapBuffers, not now.
        o.scaleToSend = true;
        if (o.eglWindow != nullptr) {
            wl_egl_window_resize(o.eglWindow, w, h, 0, 0);
            return;
        }
        // The first sizing after configure creates the EGL window and surface; later sizings only
        // resize the window.
        o.eglWindow = wl_egl_window_create(o.surface, w, h);
        o.eglSurface =
            eglCreatePlatformWindowSurfaceEXT(eglDisplay_, config_, o.eglWindow, nullptr);
        if (o.eglSurface == EGL_NO_SURFACE) {
            Diagnose("Wayland: no EGL surface for " + o.connector);
            return;
        }
        // Frames are paced by the player and the frame callbacks: a swap never waits.
        if (eglMakeCurrent(eglDisplay_, o.eglSurface, o.eglSurface, context_) == EGL_TRUE) {
            eglSwapInterval(eglDisplay_, 0);
        }
        // Makes the selected surface (or none) current again, since the step above made the new
        // surface current.
        makeCurrent();
    }

    bool InitEgl() {
        // These are client extensions, so they are queried with EGL_NO_DISPLAY.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_KHR_platform_wayland") &&
            !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_wayland")) {
            return false;
        }
        eglDisplay_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_WAYLAND_KHR, display_, nullptr);
        EGLint major = 0, minor = 0;
        if (eglDisplay_ == EGL_NO_DISPLAY || !eglInitialize(eglDisplay_, &major, &minor) ||
            !eglBindAPI(EGL_OPENGL_API) ||
            !epoxy_has_egl_extension(eglDisplay_, "EGL_KHR_surfaceless_context")) {
            return false;
        }
        // Opaque surfaces; depth lives in the device's own back buffer.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_WINDOW_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(eglDisplay_, configAttributes, &config_, 1, &count) || count == 0) {
            return false;
        }
        // Alpha was not requested; alphaVisible reports whatever alpha bits the chosen config has.
        eglGetConfigAttrib(eglDisplay_, config_, EGL_ALPHA_SIZE, &alphaBits_);
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                            3,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        context_ = eglCreateContext(eglDisplay_, config_, EGL_NO_CONTEXT, contextAttributes);
        // The GL version is read with the context current, where 3.3 reads as 33.
        return context_ != EGL_NO_CONTEXT && makeCurrent() && epoxy_gl_version() >= 33;
    }

    // Runs cleanup, prints why the connection ended and exits with status 1. EPROTO means the
    // compositor reported a protocol error, whose interface and code are printed. _exit skips
    // static destructors and atexit handlers.
    [[noreturn]] void Lost() {
        if (cleanup_) {
            cleanup_();
        }
        const int error = wl_display_get_error(display_);
        if (error == EPROTO) {
            const wl_interface* interface = nullptr;
            uint32_t id = 0;
            const uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
            std::fprintf(stderr,
                         "lumivane: the Wayland compositor \"%s\" ended the connection for a "
                         "protocol error (%s, code %u); the player stops\n",
                         displayName_.c_str(), interface != nullptr ? interface->name : "?", code);
        } else {
            std::fprintf(stderr,
                         "lumivane: the connection to the Wayland compositor \"%s\" was lost "
                         "(the compositor or the desktop session ended); the player stops\n",
                         displayName_.c_str());
        }
        std::fflush(stderr);
        _exit(1);
    }

    // --- events --------------------------------------------------------------

    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version) {
        auto* self = static_cast<Impl*>(data);
        const std::string_view kind(interface);
        // Version 3 or higher is required, since wl_surface_set_buffer_scale needs it; binding
        // goes at most to 4.
        if (kind == wl_compositor_interface.name && version >= 3) {
            self->compositor_ = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
        } else if (kind == zwlr_layer_shell_v1_interface.name) {
            self->layerShell_ = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(
                registry, name, &zwlr_layer_shell_v1_interface, std::min(version, 3u)));
        } else if (kind == wp_viewporter_interface.name) {
            self->viewporter_ = static_cast<wp_viewporter*>(
                wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
        } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
            self->fractionalManager_ = static_cast<wp_fractional_scale_manager_v1*>(
                wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
        } else if (kind == "zwlr_foreign_toplevel_manager_v1" && version >= 2) {
            // Only the name and version are kept; FullscreenWatch binds the global after the
            // roundtrips.
            self->toplevelManagerName_ = name;
            self->toplevelManagerVersion_ = version;
        } else if (kind == wl_output_interface.name && version >= 2) {
            auto o = std::make_unique<Output>();
            o->owner = self;
            o->name = name;
            o->connector = "output " + std::to_string(name);
            o->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
            wl_output_add_listener(o->output, &kOutputListener, o.get());
            self->outputs_.push_back(std::move(o));
            // The next Changes() reconciles surfaces and the layout with the new output.
            self->dirty_ = true;
        }
    }

    // The surface goes first, then the watch forgets the proxy, then the proxy is released
    // (version 3 and up) or destroyed, and the Output is freed.
    static void OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
        auto* self = static_cast<Impl*>(data);
        auto it = std::find_if(self->outputs_.begin(), self->outputs_.end(),
                               [name](const auto& o) { return o->name == name; });
        if (it == self->outputs_.end()) {
            return;
        }
        Diagnose("Wayland: " + (*it)->connector + " went away");
        self->dirty_ = true;
        self->DestroySurface(**it);
        if (self->fullscreen_) {
            self->fullscreen_->ForgetOutput((*it)->output);
        }
        if (wl_output_get_version((*it)->output) >= 3) {
            wl_output_release((*it)->output);
        } else {
            wl_output_destroy((*it)->output);
        }
        self->outputs_.erase(it);
    }

    // Only the position in the compositor's layout is kept.
    static void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                           const char*, const char*, int32_t) {
        auto* o = static_cast<Output*>(data);
        o->x = x;
        o->y = y;
    }
    static void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height,
                       int32_t refresh) {
        auto* o = static_cast<Output*>(data);
        // Only the current mode is recorded; other modes in the list are ignored.
        if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
            o->modeWidth = width;
            o->modeHeight = height;
            o->refreshMilliHz = refresh;
        }
    }
    // Each done, first or later, resizes the buffer, since the scale or mode may have changed.
    static void OnOutputDone(void* data, wl_output*) {
        auto* o = static_cast<Output*>(data);
        o->described = true;
        o->owner->SizeBuffer(*o);
    }
    static void OnScale(void* data, wl_output*, int32_t factor) {
        static_cast<Output*>(data)->scale = std::max(factor, 1);
    }
    static void OnName(void* data, wl_output*, const char* name) {
        static_cast<Output*>(data)->connector = name;
    }
    static void OnDescription(void*, wl_output*, const char*) {}
    static constexpr wl_output_listener kOutputListener = {OnGeometry, OnMode, OnOutputDone,
                                                           OnScale,    OnName, OnDescription};

    // The configure is acknowledged first. A zero width or height leaves the size to the client,
    // and then the mode over the integer scale is used, at least 1. For example, mode 2560×1440 at
    // scale 2 with a 0×0 configure gives 1280×720.
    static void OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                            uint32_t width, uint32_t height) {
        auto* o = static_cast<Output*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        const int32_t scale = std::max(o->scale, 1);
        o->width = width != 0 ? width : static_cast<uint32_t>(std::max(o->modeWidth / scale, 1));
        o->height =
            height != 0 ? height : static_cast<uint32_t>(std::max(o->modeHeight / scale, 1));
        o->configured = true;
        o->owner->SizeBuffer(*o);
    }
    static void OnClosed(void* data, zwlr_layer_surface_v1*) {
        auto* o = static_cast<Output*>(data);
        Diagnose("Wayland: the compositor closed the surface on " + o->connector);
        o->owner->DestroySurface(*o);
        // closed keeps Reconcile from remaking the surface until SetMode or SetVisible clears it.
        o->closed = true;
        o->owner->dirty_ = true;
    }
    static constexpr zwlr_layer_surface_v1_listener kLayerListener = {OnConfigure, OnClosed};

    // The scale is given in 120ths: 180 means 1.5.
    static void OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
        auto* o = static_cast<Output*>(data);
        o->scale120 = scale;
        o->owner->SizeBuffer(*o);
    }
    static constexpr wp_fractional_scale_v1_listener kFractionalListener = {OnPreferredScale};

    // The compositor wants the next frame. Clearing frame lets Takes accept the surface again and
    // lets Seen count it as seen.
    static void OnFrameDone(void* data, wl_callback* callback, uint32_t) {
        auto* o = static_cast<Output*>(data);
        wl_callback_destroy(callback);
        o->frame = nullptr;
    }
    static constexpr wl_callback_listener kFrameListener = {OnFrameDone};

    static constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

    std::string displayName_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalManager_ = nullptr;
    uint32_t toplevelManagerName_ = 0;
    uint32_t toplevelManagerVersion_ = 0;
    std::unique_ptr<FullscreenWatch> fullscreen_;
    std::vector<std::unique_ptr<Output>> outputs_;
    // The output whose surface is current for drawing; cleared when that surface is destroyed.
    Output* selected_ = nullptr;

    EGLDisplay eglDisplay_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLint alphaBits_ = 0;

    OutputMode mode_ = OutputMode::kDuplicate;
    bool visible_ = false;
    // Starts true, since nothing is on screen before Init's first ComputeUnseen.
    bool unseen_ = true;
    // Set by the watch's onChange and cleared by Changes().
    bool seenMayChange_ = false;
    bool dirty_ = true;  // outputs, surfaces or the mode changed since the layout was made
    WallpaperLayout layout_;
    std::function<void()> cleanup_;
};

// Returns null with *error set when Init fails; Impl's destructor then releases whatever Init had
// made.
std::unique_ptr<WallpaperSurfaces> WallpaperSurfaces::Create(std::string* error, OutputMode mode) {
    auto impl = std::make_unique<Impl>();
    if (!impl->Init(error, mode)) {
        return nullptr;
    }
    return std::unique_ptr<WallpaperSurfaces>(new WallpaperSurfaces(std::move(impl)));
}

WallpaperSurfaces::WallpaperSurfaces(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WallpaperSurfaces::~WallpaperSurfaces() = default;

// The Impl is the context and lives as long as this object.
gfx::GlContext& WallpaperSurfaces::context() {
    return *impl_;
}
const WallpaperLayout& WallpaperSurfaces::layout() const {
    return impl_->layout();
}
WallpaperChanges WallpaperSurfaces::SetMonitorMode(OutputMode mode) {
    return impl_->SetMode(mode);
}
double WallpaperSurfaces::refreshHz() const {
    return impl_->refreshHz();
}
WallpaperChanges WallpaperSurfaces::Show() {
    return impl_->SetVisible(true);
}
WallpaperChanges WallpaperSurfaces::Hide() {
    return impl_->SetVisible(false);
}
bool WallpaperSurfaces::unseen() const {
    return impl_->unseen();
}
bool WallpaperSurfaces::ReadyForFrame() const {
    return impl_->ReadyForFrame();
}
int WallpaperSurfaces::connectionFd() const {
    return impl_->connectionFd();
}
WallpaperChanges WallpaperSurfaces::ProcessEvents() {
    return impl_->ProcessEvents();
}
// cleanup runs in Lost before the process exits.
void WallpaperSurfaces::ExitWhenTheCompositorIsLost(std::function<void()> cleanup) {
    impl_->SetCleanup(std::move(cleanup));
}

}  // namespace lumivane::wayland
