#include "platform/system/config_paths.h"

#include <glib.h>

namespace lumivane {

std::filesystem::path UserConfigDir() {
    // Not g_get_user_config_dir(): it keeps the first answer for the life of the
    // process. A relative XDG_CONFIG_HOME is invalid and ignored, as the base
    // directory rules require.
    const char* xdg = g_getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && g_path_is_absolute(xdg)) {
        return xdg;
    }
    return std::filesystem::path(g_get_home_dir()) / ".config";
}

std::filesystem::path SettingsFilePath() {
    return UserConfigDir() / "Vellorim" / "Tessaloom" / "settings.ini";
}

std::filesystem::path AutostartEntryPath() {
    return UserConfigDir() / "autostart" / "Lumivane.desktop";
}

}  // namespace lumivane
