#include "platform/system/frame_loop.h"

#include <glib-unix.h>
#include <glib.h>

#include <atomic>
#include <map>
#include <utility>

namespace lumivane {

namespace {

// A source that fires at its deadline and nothing else: the frame timer and the next-frame
// rule are both one of these. The deadline is a plain field read when the loop prepares to
// wait, so moving it from a callback on the loop thread costs no extra wake-up (setting a
// GSource ready time wakes the context each time) and never allocates.
struct DeadlineSource {
    GSource base;
    gint64 deadline_us;  // monotonic; -1: never
    FrameLoop* loop;
    void (*fire)(FrameLoop*);
};

DeadlineSource* AsDeadline(GSource* source) {
    return reinterpret_cast<DeadlineSource*>(source);
}

gboolean PrepareDeadline(GSource* source, gint* timeout_ms) {
    const gint64 deadline = AsDeadline(source)->deadline_us;
    if (deadline < 0) {
        *timeout_ms = -1;
        return FALSE;
    }
    const gint64 now = g_source_get_time(source);
    if (now >= deadline) {
        *timeout_ms = 0;
        return TRUE;
    }
    // Rounded up: waking a little early would only cost a second wake-up.
    *timeout_ms = static_cast<gint>((deadline - now + 999) / 1000);
    return FALSE;
}

gboolean CheckDeadline(GSource* source) {
    const gint64 deadline = AsDeadline(source)->deadline_us;
    return deadline >= 0 && g_source_get_time(source) >= deadline;
}

gboolean DispatchDeadline(GSource* source, GSourceFunc, gpointer) {
    DeadlineSource* deadline = AsDeadline(source);
    deadline->deadline_us = -1;
    deadline->fire(deadline->loop);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs deadline_funcs = {PrepareDeadline, CheckDeadline, DispatchDeadline,
                               nullptr,         nullptr,       nullptr};

// Below GTK's redraw (G_PRIORITY_HIGH_IDLE + 20) and its idle work, above the frame timer.
constexpr gint kLateFramePriority = G_PRIORITY_DEFAULT_IDLE;

void SetDeadline(GSource* source, gint64 deadline_us) {
    AsDeadline(source)->deadline_us = deadline_us;
}

}  // namespace

struct FrameLoop::Impl {
    struct Watch {
        Impl* impl;
        WatchId id;
        InputCallback on_readable;
    };

    FrameCallback on_frame;
    GMainContext* context = nullptr;
    bool private_context = false;
    GSource* timer = nullptr;
    GSource* pacer = nullptr;
    GSource* later = nullptr;
    std::function<void()> later_callback;
    bool armed = false;
    int interval_ms = 0;
    gint64 next_frame_us = 0;
    std::map<WatchId, GSource*> watches;
    WatchId last_watch = 0;
    std::atomic<bool> quit{false};
    std::atomic<std::uint64_t> wakeups{0};

    gint64 IntervalUs() const { return gint64{interval_ms} * 1000; }

    // Next-frame time = now + 2 intervals; the timer's next tick one interval from now.
    void ArmAt(gint64 now_us) {
        next_frame_us = now_us + 2 * IntervalUs();
        SetDeadline(pacer, next_frame_us + 1);
        SetDeadline(timer, now_us + IntervalUs());
    }

    void TimerTick() {
        if (!armed) {
            return;
        }
        ArmAt(g_get_monotonic_time());
        RenderFrame();
    }

    // A frame that ends past the next frame's time makes the rule ready again at once; at its
    // usual priority it would then run on every iteration and starve GTK's layout and redraw
    // (and idle work) for as long as frames stay late. So after a late frame the rule waits
    // below them, and takes its usual place again once a frame ends in time.
    void RenderFrame() {
        on_frame();
        const bool late = g_get_monotonic_time() >= next_frame_us;
        const gint priority = late ? kLateFramePriority : G_PRIORITY_DEFAULT;
        if (g_source_get_priority(pacer) != priority) {
            g_source_set_priority(pacer, priority);
        }
    }

    void NextFrameRule() {
        if (!armed) {
            return;
        }
        const gint64 now_us = g_get_monotonic_time();
        if (now_us > next_frame_us) {
            next_frame_us = now_us + IntervalUs();
            SetDeadline(pacer, next_frame_us + 1);
            RenderFrame();
        } else {
            SetDeadline(pacer, next_frame_us + 1);
        }
    }

    GSource* NewDeadline(FrameLoop* loop, void (*fire)(FrameLoop*), gint priority) {
        GSource* source = g_source_new(&deadline_funcs, sizeof(DeadlineSource));
        DeadlineSource* deadline = AsDeadline(source);
        deadline->deadline_us = -1;
        deadline->loop = loop;
        deadline->fire = fire;
        g_source_set_priority(source, priority);
        g_source_attach(source, context);
        return source;
    }

    void DropWatch(WatchId id) {
        auto found = watches.find(id);
        if (found == watches.end()) {
            return;
        }
        GSource* source = found->second;
        watches.erase(found);
        g_source_destroy(source);
        g_source_unref(source);
    }

    static void FreeWatch(gpointer data) {
        std::unique_ptr<Watch> owned(static_cast<Watch*>(data));
    }

    static gboolean OnInput(gint, GIOCondition condition, gpointer data) {
        auto* watch = static_cast<Watch*>(data);
        watch->on_readable();
        if ((condition & (G_IO_HUP | G_IO_ERR | G_IO_NVAL)) != 0) {
            watch->impl->DropWatch(watch->id);
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }
};

FrameLoop::FrameLoop(FrameCallback on_frame, Context context) : impl_(std::make_unique<Impl>()) {
    impl_->on_frame = std::move(on_frame);
    if (context == Context::kPrivate) {
        impl_->context = g_main_context_new();
        impl_->private_context = true;
        g_main_context_push_thread_default(impl_->context);
    } else {
        impl_->context = g_main_context_ref_thread_default();
    }
    // Below input and bus messages, as a timer message is below every other message.
    impl_->timer = impl_->NewDeadline(
        this, [](FrameLoop* loop) { loop->impl_->TimerTick(); }, G_PRIORITY_LOW);
    // Looked at on every iteration, before the loop waits.
    impl_->pacer = impl_->NewDeadline(
        this, [](FrameLoop* loop) { loop->impl_->NextFrameRule(); }, G_PRIORITY_DEFAULT);
    impl_->later = impl_->NewDeadline(
        this,
        [](FrameLoop* loop) {
            // Moved out first: the callback may ask for the next call.
            const std::function<void()> callback = std::move(loop->impl_->later_callback);
            loop->impl_->later_callback = nullptr;
            if (callback) {
                callback();
            }
        },
        G_PRIORITY_DEFAULT);
}

FrameLoop::~FrameLoop() {
    while (!impl_->watches.empty()) {
        impl_->DropWatch(impl_->watches.begin()->first);
    }
    for (GSource* source : {impl_->timer, impl_->pacer, impl_->later}) {
        g_source_destroy(source);
        g_source_unref(source);
    }
    if (impl_->private_context) {
        g_main_context_pop_thread_default(impl_->context);
    }
    g_main_context_unref(impl_->context);
}

void FrameLoop::Arm(int interval_ms) {
    impl_->interval_ms = interval_ms > 0 ? interval_ms : 1;
    impl_->armed = true;
    impl_->ArmAt(g_get_monotonic_time());
}

void FrameLoop::Stop() {
    impl_->armed = false;
    SetDeadline(impl_->timer, -1);
    SetDeadline(impl_->pacer, -1);
}

bool FrameLoop::Armed() const {
    return impl_->armed;
}

int FrameLoop::IntervalMs() const {
    return impl_->interval_ms;
}

FrameLoop::WatchId FrameLoop::WatchInput(int fd, InputCallback on_readable,
                                         WatchPriority priority) {
    const WatchId id = ++impl_->last_watch;
    GSource* source =
        g_unix_fd_source_new(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
    if (priority == WatchPriority::kHigh) {
        g_source_set_priority(source, G_PRIORITY_HIGH);
    }
    // The source owns its watch and lets go of it after the last dispatch, so a callback may
    // remove its own watch.
    auto watch =
        std::make_unique<Impl::Watch>(Impl::Watch{impl_.get(), id, std::move(on_readable)});
    g_source_set_callback(
        source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&Impl::OnInput)),
        watch.release(), &Impl::FreeWatch);
    g_source_attach(source, impl_->context);
    impl_->watches.emplace(id, source);
    return id;
}

void FrameLoop::RemoveInputWatch(WatchId id) {
    impl_->DropWatch(id);
}

void FrameLoop::CallOnceAfter(int delay_ms, std::function<void()> callback) {
    impl_->later_callback = std::move(callback);
    SetDeadline(impl_->later, g_get_monotonic_time() + gint64{delay_ms > 0 ? delay_ms : 0} * 1000);
}

void FrameLoop::Run() {
    while (!impl_->quit.load()) {
        g_main_context_iteration(impl_->context, TRUE);
        impl_->wakeups.fetch_add(1, std::memory_order_relaxed);
    }
    impl_->quit.store(false);
}

void FrameLoop::Quit() {
    impl_->quit.store(true);
    g_main_context_wakeup(impl_->context);
}

double FrameLoop::Now() {
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

std::uint64_t FrameLoop::Wakeups() const {
    return impl_->wakeups.load(std::memory_order_relaxed);
}

}  // namespace lumivane
