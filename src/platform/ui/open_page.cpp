/*
 * Checks that the file exists, turns its absolute path into a file URI and asks GIO to launch the
 * desktop's default program for that URI, putting the reason into `error` on failure.
 */
#include "platform/ui/open_page.h"

#include <gio/gio.h>

namespace lumivane::ui {

bool OpenPage(const std::filesystem::path& file, std::string* error) {
    // An error while checking counts the same as a missing file.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) {
        *error = "the page " + file.string() + " is not there";
        return false;
    }
    GError* failure = nullptr;
    // g_filename_to_uri accepts only absolute paths, so a relative path is made absolute first.
    gchar* uri = g_filename_to_uri(std::filesystem::absolute(file).c_str(), nullptr, &failure);
    const bool opened =
        uri != nullptr && g_app_info_launch_default_for_uri(uri, nullptr, &failure) != FALSE;
    if (!opened) {
        *error = "cannot open " + file.string() + ": " +
                 (failure != nullptr ? failure->message : "no program for it");
    }
    // Both calls accept null, so they run on every path.
    g_clear_error(&failure);
    g_free(uri);
    return opened;
}

}  // namespace lumivane::ui
