/*
 * Watches power, session lock and screen saver state over D-Bus, and calls on_change whenever the
 * combined SessionState changes. Start asks asynchronously for four proxies: UPower and the logind
 * manager on the system bus, and two screen saver services on the session bus. Each ready callback
 * stores its proxy and subscribes to its signals. Every property, signal or owner change ends in
 * Update, which rebuilds the state from cached properties and the saver flags and reports only a
 * difference. One cancellable is shared by all requests and is cancelled in the destructor.
 */
#include "platform/system/session_watch.h"

#include <gio/gio.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/system/diagnostics.h"

namespace lumivane {

namespace {

// Creating a proxy does not start a service that is not running.
constexpr GDBusProxyFlags kProxyFlags =
    static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START_AT_CONSTRUCTION);

// False for a missing proxy, an absent service, an uncached property or a non-boolean value, so an
// unknown state counts as off.
bool BoolProperty(GDBusProxy* proxy, const char* name) {
    if (proxy == nullptr) {
        return false;
    }
    gchar* owner = g_dbus_proxy_get_name_owner(proxy);
    if (owner == nullptr) {
        return false;  // the service is gone: its cached values are stale
    }
    g_free(owner);
    GVariant* value = g_dbus_proxy_get_cached_property(proxy, name);
    const bool on = value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
                    g_variant_get_boolean(value) != FALSE;
    if (value != nullptr) {
        g_variant_unref(value);
    }
    return on;
}

}  // namespace

struct SessionWatch::Impl {
    std::function<void()> on_change;
    SessionState state;
    // Shared by every asynchronous request; cancelling it in the destructor stops those still
    // pending.
    GCancellable* cancellable = g_cancellable_new();
    GDBusProxy* upower = nullptr;
    GDBusProxy* logind = nullptr;   // the manager
    GDBusProxy* session = nullptr;  // this process's session
    // Slot 0 is org.freedesktop.ScreenSaver and slot 1 org.gnome.ScreenSaver, as set up in Start;
    // saver_active holds their last known state in the same order.
    GDBusProxy* screen_savers[2] = {nullptr, nullptr};
    bool saver_active[2] = {false, false};

    ~Impl() {
        g_cancellable_cancel(cancellable);
        for (GDBusProxy* proxy : {upower, logind, session, screen_savers[0], screen_savers[1]}) {
            if (proxy != nullptr) {
                // Every handler was connected with this Impl as data, so disconnecting by data
                // removes all of them before the reference is dropped.
                g_signal_handlers_disconnect_by_data(proxy, this);
                g_object_unref(proxy);
            }
        }
        g_object_unref(cancellable);
    }

    void Update() {
        SessionState next;
        next.onBattery = BoolProperty(upower, "OnBattery");
        next.locked = BoolProperty(session, "LockedHint");
        next.screenSaver = saver_active[0] || saver_active[1];
        // Unchanged states are dropped, so repeated signals do not call on_change again.
        if (next == state) {
            return;
        }
        state = next;
        Diagnose(std::string("session: ") + (state.locked ? "locked" : "unlocked") + ", screen saver " +
                 (state.screenSaver ? "active" : "off") + ", " +
                 (state.onBattery ? "on battery" : "on mains power"));
        on_change();
    }

    // Asks for a proxy; `done` gets it (null on failure, diagnosed).
    void NewProxy(GBusType bus, const char* name, const char* path, const char* interface,
                  void (*done)(Impl*, GDBusProxy*)) {
        // Heap-allocated and owned by the callback through unique_ptr, so it is freed on success,
        // failure and cancellation alike.
        struct Request {
            Impl* impl;
            void (*done)(Impl*, GDBusProxy*);
            std::string name;
        };
        g_dbus_proxy_new_for_bus(
            bus, kProxyFlags, nullptr, name, path, interface, cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Request> request(static_cast<Request*>(data));
                GError* error = nullptr;
                GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
                if (proxy == nullptr) {
                    // Cancellation comes only from the destructor and gets no diagnostic.
                    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                        Diagnose("session: cannot watch " + request->name + ": " + error->message);
                    }
                    g_error_free(error);
                    return;
                }
                // done takes over the proxy reference.
                request->done(request->impl, proxy);
            },
            new Request{this, done, name});
    }

    static void OnPropertiesChanged(GDBusProxy*, GVariant*, GStrv, gpointer data) {
        static_cast<Impl*>(data)->Update();
    }
    static void OnOwnerChanged(GObject*, GParamSpec*, gpointer data) {
        static_cast<Impl*>(data)->Update();
    }

    void WatchProperties(GDBusProxy* proxy) {
        // g-properties-changed covers value changes, and notify::g-name-owner covers the service
        // leaving or returning, when BoolProperty switches between cached values and false.
        g_signal_connect(proxy, "g-properties-changed", G_CALLBACK(&OnPropertiesChanged), this);
        g_signal_connect(proxy, "notify::g-name-owner", G_CALLBACK(&OnOwnerChanged), this);
    }

    // logind: find this process's session, again whenever logind (re)appears.
    static void OnLogindOwner(GObject*, GParamSpec*, gpointer data) {
        static_cast<Impl*>(data)->FindSession();
    }
    // Asks logind for the session of this process id; without a logind owner it only refreshes the
    // state, where LockedHint then reads false.
    void FindSession() {
        gchar* owner = g_dbus_proxy_get_name_owner(logind);
        if (owner == nullptr) {
            Update();
            return;
        }
        g_free(owner);
        g_dbus_proxy_call(
            logind, "GetSessionByPID", g_variant_new("(u)", static_cast<guint32>(getpid())),
            G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                GError* error = nullptr;
                GVariant* reply =
                    g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &error);
                if (reply == nullptr) {
                    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                        Diagnose(std::string("session: logind knows no session of this "
                                             "process: ") +
                                 error->message);
                    }
                    g_error_free(error);
                    return;
                }
                const gchar* path = nullptr;
                // &o borrows the path from reply, so reply is released only after NewProxy has
                // been given the path.
                g_variant_get(reply, "(&o)", &path);
                auto* impl = static_cast<Impl*>(data);
                impl->NewProxy(G_BUS_TYPE_SYSTEM, "org.freedesktop.login1", path,
                               "org.freedesktop.login1.Session", [](Impl* self, GDBusProxy* p) {
                                   // A logind restart yields a new session proxy; the old one
                                   // loses its handlers and reference first, so only one is
                                   // watched.
                                   if (self->session != nullptr) {
                                       g_signal_handlers_disconnect_by_data(self->session, self);
                                       g_object_unref(self->session);
                                   }
                                   self->session = p;
                                   self->WatchProperties(p);
                                   self->Update();
                               });
                g_variant_unref(reply);
            },
            this);
    }

    // The screen savers: their state comes from GetActive and the ActiveChanged signal.
    static void OnSaverSignal(GDBusProxy* proxy, gchar*, gchar* signal, GVariant* parameters,
                              gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        // Only ActiveChanged carrying a single boolean counts; other signals of the screen saver
        // are ignored.
        if (g_strcmp0(signal, "ActiveChanged") == 0 &&
            g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
            gboolean active = FALSE;
            g_variant_get(parameters, "(b)", &active);
            impl->saver_active[impl->SaverIndex(proxy)] = active != FALSE;
            impl->Update();
        }
    }
    static void OnSaverOwner(GObject* proxy, GParamSpec*, gpointer data) {
        static_cast<Impl*>(data)->AskSaver(G_DBUS_PROXY(proxy));
    }
    // Any proxy other than the first saver's maps to slot 1.
    int SaverIndex(GDBusProxy* proxy) const { return proxy == screen_savers[0] ? 0 : 1; }

    static void UPowerReady(Impl* self, GDBusProxy* proxy) {
        self->upower = proxy;
        self->WatchProperties(proxy);
        self->Update();
    }
    static void LogindReady(Impl* self, GDBusProxy* proxy) {
        self->logind = proxy;
        // The manager's properties are not read; its owner change only triggers a fresh session
        // lookup.
        g_signal_connect(proxy, "notify::g-name-owner", G_CALLBACK(&OnLogindOwner), self);
        self->FindSession();
    }
    template <int Index>
    static void SaverReady(Impl* self, GDBusProxy* proxy) {
        self->screen_savers[Index] = proxy;
        g_signal_connect(proxy, "g-signal", G_CALLBACK(&OnSaverSignal), self);
        g_signal_connect(proxy, "notify::g-name-owner", G_CALLBACK(&OnSaverOwner), self);
        self->AskSaver(proxy);
    }

    // The four requests run independently; each part of the state stays false until its proxy is
    // ready and answers.
    void Start() {
        NewProxy(G_BUS_TYPE_SYSTEM, "org.freedesktop.UPower", "/org/freedesktop/UPower",
                 "org.freedesktop.UPower", &UPowerReady);
        NewProxy(G_BUS_TYPE_SYSTEM, "org.freedesktop.login1", "/org/freedesktop/login1",
                 "org.freedesktop.login1.Manager", &LogindReady);
        NewProxy(G_BUS_TYPE_SESSION, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                 "org.freedesktop.ScreenSaver", &SaverReady<0>);
        NewProxy(G_BUS_TYPE_SESSION, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
                 "org.gnome.ScreenSaver", &SaverReady<1>);
    }
    void AskSaver(GDBusProxy* proxy) {
        // Reset first, so a saver that has left or does not answer GetActive counts as inactive.
        saver_active[SaverIndex(proxy)] = false;
        gchar* owner = g_dbus_proxy_get_name_owner(proxy);
        if (owner == nullptr) {
            Update();
            return;
        }
        g_free(owner);
        g_dbus_proxy_call(
            proxy, "GetActive", nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, nullptr);
                if (reply == nullptr) {
                    return;  // cancelled, or a screen saver without the method
                }
                auto* impl = static_cast<Impl*>(data);
                // A reply of another type leaves the flag at the false set before the call, but
                // Update still runs.
                if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
                    gboolean active = FALSE;
                    g_variant_get(reply, "(b)", &active);
                    impl->saver_active[impl->SaverIndex(G_DBUS_PROXY(source))] = active != FALSE;
                }
                g_variant_unref(reply);
                impl->Update();
            },
            this);
    }
};

// on_change is set before Start, and every callback arrives asynchronously afterwards.
SessionWatch::SessionWatch(std::function<void()> on_change) : impl_(std::make_unique<Impl>()) {
    impl_->on_change = std::move(on_change);
    impl_->Start();
}

SessionWatch::~SessionWatch() = default;

// The last state Update computed; all false until the services answer.
const SessionState& SessionWatch::state() const {
    return impl_->state;
}

}  // namespace lumivane
