/*
 * Sends a desktop notification in two asynchronous steps on the main loop: g_bus_get fetches the
 * session bus, then OnBus calls the server's Notify, and OnAnswer only checks the reply. Title,
 * text and icon travel in a heap Pending that OnBus takes over with a unique_ptr, so it is freed
 * on every path out of it. A failure at either step goes to Report, which removes the remote D-Bus
 * error name and passes the message to Diagnose.
 */
#include "platform/ui/desktop_notification.h"

#include <gio/gio.h>

#include <memory>

#include "platform/system/diagnostics.h"

namespace lumivane::ui {

namespace {

constexpr char kApplication[] = "Lumivane";

void Report(GError* failure) {
    // Removes the remote error name that GDBus puts before the server's message, so the diagnostic
    // reads plainly.
    g_dbus_error_strip_remote_error(failure);
    Diagnose(std::string("no desktop notification (is a notification server running?): ") +
             failure->message);
    g_error_free(failure);
}

void OnAnswer(GObject* connection, GAsyncResult* result, gpointer) {
    GError* failure = nullptr;
    GVariant* answer =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &failure);
    // The reply holds the notification's id, which is not kept.
    if (answer != nullptr) {
        g_variant_unref(answer);
    } else {
        Report(failure);
    }
}

struct Pending {
    std::string title;
    std::string text;
    std::string icon;
};

void OnBus(GObject*, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* failure = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &failure);
    if (bus == nullptr) {
        Report(failure);
        return;
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Notify gets no replaced id (0), no actions and the server's default timeout (-1); the
    // desktop-entry hint names the player's desktop file.
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("org.lumivane.Lumivane"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    g_dbus_connection_call(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify",
        g_variant_new("(susss@asa{sv}i)", kApplication, 0u, pending->icon.c_str(),
                      pending->title.c_str(), pending->text.c_str(), g_variant_new_strv(nullptr, 0),
                      &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &OnAnswer, nullptr);
    g_object_unref(bus);
}

}  // namespace

void ShowDesktopNotification(const std::string& title, const std::string& text,
                             const std::filesystem::path& icon) {
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, &OnBus, new Pending{title, text, icon.string()});
}

}  // namespace lumivane::ui
