#include "platform/ui/gtk_session.h"

#include <gtk/gtk.h>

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

bool Start() {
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

}  // namespace lumivane::ui
