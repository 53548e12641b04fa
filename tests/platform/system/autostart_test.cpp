/*
 * Checks that registering writes an autostart desktop entry a session would launch, that
 * unregistering removes it, and how IsAutostartRegistered judges an entry it finds. The fixture
 * reads the written file back with GLib's key file parser, then splits and expands its Exec value
 * the way a launcher would, so the tests compare the real command line and not the raw text. Cases
 * cover a register and unregister round trip, entries written by hand, paths full of quotes, shell
 * characters and percent signs, paths that are refused, and ExecutablePath against the running
 * program.
 */
#include "platform/system/autostart.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_config_home.h"

namespace lumivane {
namespace {

class Autostart : public TempConfigHome {
  protected:
    // The one file the tests expect RegisterAutostart to write and UnregisterAutostart to delete.
    std::filesystem::path Entry() const { return home_ / "autostart" / "Lumivane.desktop"; }

    // The command a session would run for the entry: the Exec value split as
    // a shell would, then field codes expanded as a launcher does with no
    // files to pass ("%%" is a percent sign, any other "%x" goes away).
    std::vector<std::string> LaunchedArguments() const {
        g_autoptr(GKeyFile) entry = g_key_file_new();
        g_autoptr(GError) failure = nullptr;
        // A failed load records a test failure and returns an empty list, so the caller's
        // comparison fails instead of the test crashing.
        if (!g_key_file_load_from_file(entry, Entry().c_str(), G_KEY_FILE_NONE, &failure)) {
            ADD_FAILURE() << failure->message;
            return {};
        }
        g_autofree char* exec = g_key_file_get_string(entry, "Desktop Entry", "Exec", nullptr);
        g_auto(GStrv) argv = nullptr;
        // A missing Exec key gives a null string. A parse failure means the quoting in the entry
        // is broken.
        if (exec == nullptr || !g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
            ADD_FAILURE() << "no usable Exec in the entry";
            return {};
        }
        std::vector<std::string> arguments;
        for (char** argument = argv; *argument != nullptr; ++argument) {
            std::string expanded;
            for (const char* c = *argument; *c != '\0'; ++c) {
                if (*c != '%') {
                    expanded += *c;
                } else if (*++c == '%') {
                    expanded += '%';
                } else if (*c == '\0') {
                    // A lone trailing percent leaves c on the terminator. Without this break, the
                    // outer loop's ++c would step past the end of the string.
                    break;
                }
            }
            arguments.push_back(expanded);
        }
        return arguments;
    }
};

TEST_F(Autostart, RegisterWritesTheEntryAndUnregisterDeletesIt) {
    const std::filesystem::path exe = "/opt/lumivane/bin/lumivane";
    EXPECT_FALSE(IsAutostartRegistered(exe));
    std::string error;
    ASSERT_TRUE(RegisterAutostart(exe, &error)) << error;
    EXPECT_TRUE(IsAutostartRegistered(exe));
    // Registration is tied to the exact path, not to the entry merely existing.
    EXPECT_FALSE(IsAutostartRegistered("/opt/lumivane/bin/other"));
    const std::string text = ReadText(Entry());
    for (const char* line : {"[Desktop Entry]", "Type=Application", "Name=Lumivane",
                             "Exec=\"/opt/lumivane/bin/lumivane\" -d"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from:\n" << text;
    }

    ASSERT_TRUE(UnregisterAutostart(&error)) << error;
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_FALSE(IsAutostartRegistered(exe));
    // A second unregister with nothing left to delete must still succeed.
    EXPECT_TRUE(UnregisterAutostart(&error)) << "an entry already gone is fine: " << error;
}

TEST_F(Autostart, RegisteredOnlyWhenTheEntryRunsThePathAfterItsStart) {
    const std::filesystem::path exe = "/opt/lumivane/lumivane";
    const struct {
        const char* entry;
        bool registered;
    } kCases[] = {
        {"[Desktop Entry]\nExec=\"/opt/lumivane/lumivane\" -d\n", true},
        {"[Desktop Entry]\nExec=/opt/lumivane/lumivane -d\n", false},
        {"[Desktop Entry]\nExec=\"/opt/elsewhere/lumivane\" -d\n", false},
        {"[Desktop Entry]\nName=Lumivane\n", false},
        {"[Desktop Entry]\nExec=\"/opt/lumivane/lumivane\" -d\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=\"/opt/lumivane/lumivane\" -d\n"
         "X-GNOME-Autostart-enabled=false\n",
         false},
        {"not a desktop entry \"/opt/lumivane/lumivane\"\n", false},
    };
    // Each case overwrites the same entry file. Only a quoted, matching Exec counts. An unquoted
    // path, another path, a hidden entry, a disabled entry, and text that is not a key file all
    // read as unregistered.
    for (const auto& c : kCases) {
        WriteText(Entry(), c.entry);
        EXPECT_EQ(IsAutostartRegistered(exe), c.registered) << c.entry;
    }
}

TEST_F(Autostart, AwkwardPathsRunExactlyThePlayerWithDashD) {
    // Each path must come back as exactly two arguments. Embedded quotes, $ and backticks,
    // backslashes, percent codes and the trailing space all survive both shell splitting and field
    // code expansion.
    const char* kPaths[] = {
        "/home/me/My \"Live\" Walls/lumivane",
        "/tmp/x\" -q \"y/lumivane",
        "/tmp/$HOME and `id`/lumivane",
        "/tmp/back\\slash\\/lumivane",
        "/tmp/100% sure %f/lumivane",
        "/tmp/it's; rm -rf ~/lumivane",
        "/tmp/  leading and trailing  /lumivane ",
    };
    for (const char* path : kPaths) {
        SCOPED_TRACE(path);
        std::string error;
        // Each iteration registers over the entry left by the previous path.
        ASSERT_TRUE(RegisterAutostart(path, &error)) << error;
        EXPECT_EQ(LaunchedArguments(), (std::vector<std::string>{path, "-d"}));
        EXPECT_TRUE(IsAutostartRegistered(path));
    }
}

TEST_F(Autostart, PathsThatCannotBeRegisteredAreRefusedWithAReason) {
    for (const char* path : {"", "lumivane", "/tmp/not-utf8-\xff/lumivane"}) {
        std::string error;
        EXPECT_FALSE(RegisterAutostart(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(Entry()));

    // A regular file standing where the autostart folder belongs makes registration fail, and the
    // error must name that folder.
    WriteText(home_ / "autostart", "a file where the folder belongs");
    std::string error;
    EXPECT_FALSE(RegisterAutostart("/opt/lumivane/lumivane", &error));
    EXPECT_NE(error.find((home_ / "autostart").string()), std::string::npos) << error;
}

TEST(ExecutablePath, IsThisProgram) {
    const std::optional<std::filesystem::path> exe = ExecutablePath();
    ASSERT_TRUE(exe.has_value());
    EXPECT_TRUE(exe->is_absolute());
    // equivalent compares the files both paths resolve to, so a symlinked or differently spelled
    // path still passes.
    EXPECT_TRUE(std::filesystem::equivalent(*exe, "/proc/self/exe")) << *exe;
}

}  // namespace
}  // namespace lumivane
