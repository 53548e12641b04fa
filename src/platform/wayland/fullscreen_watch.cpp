/*
 * Tracks each toplevel window the compositor announces through the foreign-toplevel manager, and
 * answers whether a window that is full screen, activated and not minimized sits on a given
 * output. Each window keeps two copies of its outputs and its flag: the output-enter, output-leave
 * and state events write the pending copy, and the done event moves it into the current copy that
 * covers() reads. The done event calls the owner's onChange only when covers() may answer
 * differently. Windows live in a vector of unique_ptr, so the listener's data pointer stays fixed
 * while the vector grows. A closed event frees its window, and the destructor destroys the
 * remaining handles before it stops the manager.
 */
#include "platform/wayland/fullscreen_watch.h"

#include <wayland-client.h>

#include <algorithm>
#include <vector>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace lumivane::wayland {

struct FullscreenWatch::Impl {
    // One toplevel. Its address is the listener data for its handle, and the unique_ptr in windows
    // keeps that address fixed while the handle lives.
    struct Window {
        Impl* owner = nullptr;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::vector<const wl_output*> outputs;  // as last done
        // Written by the output-enter and output-leave events and copied into outputs only on
        // done, so covers() never sees a half-applied change.
        std::vector<const wl_output*> pendingOutputs;
        bool fullscreen = false;  // full screen, activated and not minimized, as last done
        bool pendingFullscreen = false;
    };

    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    std::vector<std::unique_ptr<Window>> windows;
    std::function<void()> onChange;

    static void OnTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void OnAppId(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    // An output is added only once, even if the same enter arrives twice, so each output appears
    // at most once in the list.
    static void OnOutputEnter(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
        auto& outputs = static_cast<Window*>(data)->pendingOutputs;
        if (std::find(outputs.begin(), outputs.end(), output) == outputs.end()) {
            outputs.push_back(output);
        }
    }
    static void OnOutputLeave(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
        std::erase(static_cast<Window*>(data)->pendingOutputs, output);
    }
    // The array holds uint32_t state values, for example two states in 8 bytes. A window counts
    // only if all three conditions hold in the same event.
    static void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        bool fullscreen = false, activated = false, minimized = false;
        const auto* state = static_cast<const uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
            fullscreen |= state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN;
            activated |= state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
            minimized |= state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED;
        }
        static_cast<Window*>(data)->pendingFullscreen = fullscreen && activated && !minimized;
    }
    static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* window = static_cast<Window*>(data);
        // A change counts when the flag flips, or when a full-screen window moves between outputs.
        // Output changes of a window that is not full screen cannot affect covers(), so they are
        // copied without a callback.
        const bool changed = window->fullscreen != window->pendingFullscreen ||
                             (window->fullscreen && window->outputs != window->pendingOutputs);
        window->fullscreen = window->pendingFullscreen;
        window->outputs = window->pendingOutputs;
        if (changed) {
            window->owner->Changed();
        }
    }
    // The flag is read before erase_if frees the Window that data points to. onChange runs only if
    // the closed window could have covered an output.
    static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        Impl* self = static_cast<Window*>(data)->owner;
        const bool wasFullscreen = static_cast<Window*>(data)->fullscreen;
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        std::erase_if(self->windows, [data](const auto& w) { return w.get() == data; });
        if (wasFullscreen) {
            self->Changed();
        }
    }
    static void OnParent(void*, zwlr_foreign_toplevel_handle_v1*,
                         zwlr_foreign_toplevel_handle_v1*) {}
    // Entries follow the protocol's event order. Title, app id and parent are ignored, but each
    // still needs an entry.
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kWindowListener = {
        OnTitle, OnAppId, OnOutputEnter, OnOutputLeave, OnState, OnDone, OnClosed, OnParent};

    // A new window starts not full screen and on no outputs, so it affects covers() only after its
    // first done event.
    static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                           zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<Impl*>(data);
        auto window = std::make_unique<Window>();
        window->owner = self;
        window->handle = handle;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kWindowListener, window.get());
        self->windows.push_back(std::move(window));
    }
    // No more windows will come. The manager is destroyed and cleared here so the destructor does
    // not stop or destroy it a second time. Known windows stay until they are closed.
    static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        static_cast<Impl*>(data)->manager = nullptr;
    }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {OnToplevel,
                                                                                   OnFinished};
    void Changed() {
        if (onChange) {
            onChange();
        }
    }
};

FullscreenWatch::FullscreenWatch(wl_registry* registry, uint32_t name, uint32_t version,
                                 std::function<void()> onChange)
    : impl_(std::make_unique<Impl>()) {
    impl_->onChange = std::move(onChange);
    // Bound at most at version 3, the version whose eight events kWindowListener covers.
    impl_->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
    zwlr_foreign_toplevel_manager_v1_add_listener(impl_->manager, &Impl::kManagerListener,
                                                  impl_.get());
}

FullscreenWatch::~FullscreenWatch() {
    for (const auto& w : impl_->windows) {
        zwlr_foreign_toplevel_handle_v1_destroy(w->handle);
    }
    if (impl_->manager != nullptr) {
        zwlr_foreign_toplevel_manager_v1_stop(impl_->manager);
        zwlr_foreign_toplevel_manager_v1_destroy(impl_->manager);
    }
}

bool FullscreenWatch::covers(const wl_output* output) const {
    return std::any_of(impl_->windows.begin(), impl_->windows.end(), [output](const auto& w) {
        return w->fullscreen &&
               std::find(w->outputs.begin(), w->outputs.end(), output) != w->outputs.end();
    });
}

// Called when an output goes away, so a stale pointer cannot match a later proxy that reuses the
// same address.
void FullscreenWatch::ForgetOutput(const wl_output* output) {
    for (const auto& w : impl_->windows) {
        std::erase(w->outputs, output);
        std::erase(w->pendingOutputs, output);
    }
}

}  // namespace lumivane::wayland
