#include "platform/ui/desktop_notification.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

namespace lumivane::ui {

bool ShowDesktopNotification(const std::string& title, const std::string& text,
                             const std::filesystem::path& icon, std::string* error) {
    if (!notify_is_initted() && !notify_init("Lumivane")) {
        *error = "desktop notifications cannot start";
        return false;
    }
    NotifyNotification* notification =
        notify_notification_new(title.c_str(), text.c_str(), icon.empty() ? nullptr : icon.c_str());
    GError* failure = nullptr;
    const bool shown = notify_notification_show(notification, &failure) != FALSE;
    if (!shown) {
        if (failure != nullptr) {
            g_dbus_error_strip_remote_error(failure);
        }
        *error = std::string("no desktop notification (is a notification server running?): ") +
                 (failure != nullptr ? failure->message : "unknown error");
    }
    g_clear_error(&failure);
    g_object_unref(notification);
    return shown;
}

}  // namespace lumivane::ui
