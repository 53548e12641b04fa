/*
 * Checks that the settings file and autostart entry paths are built under XDG_CONFIG_HOME, with
 * the fixture's home_ as that directory. An unset, empty or relative value falls back to
 * ~/.config.
 */
#include "platform/system/config_paths.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "temp_config_home.h"

namespace lumivane {
namespace {

class ConfigPaths : public TempConfigHome {};

TEST_F(ConfigPaths, FilesLiveUnderXdgConfigHome) {
    EXPECT_EQ(UserConfigDir(), home_);
    EXPECT_EQ(SettingsFilePath(), home_ / "Vellorim/Tessaloom/settings.ini");
    EXPECT_EQ(AutostartEntryPath(), home_ / "autostart/Lumivane.desktop");
}

TEST_F(ConfigPaths, UnsetOrRelativeXdgConfigHomeMeansDotConfig) {
    const std::filesystem::path dot_config = std::filesystem::path(g_get_home_dir()) / ".config";
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", value);
        EXPECT_EQ(UserConfigDir(), dot_config) << (value ? value : "(unset)");
    }
    EXPECT_EQ(UserConfigDir(), home_) << "a change is seen at once";
}

}  // namespace
}  // namespace lumivane
