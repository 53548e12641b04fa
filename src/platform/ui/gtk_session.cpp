#include "platform/ui/gtk_session.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/system/diagnostics.h"

namespace lumivane::ui {

namespace {

// The libraries under the dialog and the tray icon; their warnings are diagnostics too.
constexpr const char* kLibraryLogDomains[] = {
    "Gtk", "Gdk", "GdkPixbuf", "libayatana-appindicator", "LIBDBUSMENU-GLIB", "LIBDBUSMENU-GTK"};

void ToDiagnostics(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
    Diagnose(std::string(domain != nullptr ? domain : "") + ": " +
             (message != nullptr ? message : ""));
}

std::function<void()>& LossCleanup() {
    static std::function<void()> cleanup;
    return cleanup;
}

// GDK's last words before it ends the process for a broken Wayland connection.
bool IsCompositorLoss(std::string_view domain, std::string_view message) {
    constexpr std::string_view kLoss[] = {"Error reading events from display",
                                          "Error flushing display",
                                          "Error dispatching to Wayland display",
                                          "Lost connection to Wayland compositor"};
    return domain == "Gdk" && std::any_of(std::begin(kLoss), std::end(kLoss), [&](auto loss) {
               return message.starts_with(loss);
           });
}

GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    std::string_view domain, message;
    for (gsize i = 0; i < count; ++i) {
        const std::string_view key(fields[i].key);
        const auto* value = static_cast<const char*>(fields[i].value);
        if (value == nullptr || fields[i].length >= 0) {
            continue;  // not a string
        }
        if (key == "GLIB_DOMAIN") {
            domain = value;
        } else if (key == "MESSAGE") {
            message = value;
        }
    }
    if (LossCleanup() && IsCompositorLoss(domain, message)) {
        LossCleanup()();
        std::fputs("lumivane: the connection to the Wayland compositor was lost (the compositor "
                   "or the desktop session ended); the player stops\n",
                   stderr);
        std::fflush(stderr);
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

bool Start() {
    g_log_set_writer_func(&WriteLog, nullptr, nullptr);
    for (const char* domain : kLibraryLogDomains) {
        g_log_set_handler(domain,
                          static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                                      G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO),
                          &ToDiagnostics, nullptr);
    }
    // GTK would switch the process to the user's locale; numbers in scene and effect files
    // are read with the C library in the "C" locale and must stay so. GTK works in UTF-8
    // either way, and the player translates its texts itself.
    gtk_disable_setlocale();
    return gtk_init_check(nullptr, nullptr) != FALSE;
}

}  // namespace

bool StartGtk(std::string* error) {
    static const bool started = Start();
    if (!started && error != nullptr) {
        *error = "GTK cannot open the display \"" +
                 std::string(g_getenv("DISPLAY") != nullptr ? g_getenv("DISPLAY") : "") +
                 "\", so there is no settings dialog and no tray icon";
    }
    return started;
}

void BeforeGtkLosesTheCompositor(std::function<void()> cleanup) {
    LossCleanup() = std::move(cleanup);
}

}  // namespace lumivane::ui
