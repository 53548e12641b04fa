/*
 * Puts text or file URIs on the CLIPBOARD selection and reads file URIs back. CopyFiles offers
 * three targets that GiveFiles serves on demand from a heap copy of the URIs, which the clipboard
 * owns until ForgetFiles frees it. RequestFiles asks first for the file-manager target and falls
 * back to a plain URI list; the heap Got it passes is handed along the chained callbacks and
 * deleted by the last one.
 */
#include "platform/ui/file_clipboard.h"

#include <gtk/gtk.h>

#include <sstream>

namespace lumivane::ui {

namespace {

constexpr const char* kCopiedFiles = "x-special/gnome-copied-files";
// These are the info numbers given with each target; GiveFiles switches on them to pick the
// format.
enum Target : guint { kCopiedFilesTarget, kUriListTarget, kTextTarget };

using Got = std::function<void(const std::vector<std::string>&, bool)>;

// The separator goes only between parts: {a, b} with "\n" gives "a\nb", and an empty list gives
// "".
std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) {
            joined += separator;
        }
        joined += part;
    }
    return joined;
}

void GiveFiles(GtkClipboard*, GtkSelectionData* data, guint target, gpointer owned) {
    const auto& uris = *static_cast<std::vector<std::string>*>(owned);
    std::string text;
    switch (target) {
        case kCopiedFilesTarget:
            text = "copy\n" + Join(uris, "\n");
            gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                                   reinterpret_cast<const guchar*>(text.data()),
                                   static_cast<gint>(text.size()));
            break;
        case kUriListTarget:
            // In a text/uri-list every line, the last included, ends in CRLF.
            text = Join(uris, "\r\n") + "\r\n";
            gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                                   reinterpret_cast<const guchar*>(text.data()),
                                   static_cast<gint>(text.size()));
            break;
        default:
            // Any text target; gtk_selection_data_set_text converts to the encoding that target
            // asks for.
            text = Join(uris, "\n");
            gtk_selection_data_set_text(data, text.c_str(), static_cast<gint>(text.size()));
            break;
    }
}

void ForgetFiles(GtkClipboard*, gpointer owned) {
    delete static_cast<std::vector<std::string>*>(owned);
}

void GotUris(GtkClipboard*, gchar** uris, gpointer data) {
    auto* got = static_cast<Got*>(data);
    std::vector<std::string> list;
    // uris is null when the clipboard has no URI list; then nothing is reported.
    for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
        list.emplace_back(*uri);
    }
    if (!list.empty()) {
        (*got)(list, false);
    }
    // This is the last callback of the request chain, so it frees the Got.
    delete got;
}

void GotCopiedFiles(GtkClipboard* clipboard, GtkSelectionData* data, gpointer user) {
    const guchar* bytes = gtk_selection_data_get_data(data);
    const gint length = gtk_selection_data_get_length(data);
    if (bytes == nullptr || length <= 0) {
        // Not from a file manager: a plain list of URIs, if any.
        gtk_clipboard_request_uris(clipboard, &GotUris, user);
        return;
    }
    // "copy" or "cut", then one URI a line.
    std::istringstream lines(std::string(reinterpret_cast<const char*>(bytes), length));
    std::string operation, line;
    // Only "cut" means move; any other first line counts as a copy.
    std::getline(lines, operation);
    std::vector<std::string> uris;
    while (std::getline(lines, line)) {
        // A trailing CR is cut so CRLF data parses the same; blank lines are dropped.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            uris.push_back(line);
        }
    }
    auto* got = static_cast<Got*>(user);
    if (!uris.empty()) {
        (*got)(uris, operation == "cut");
    }
    delete got;
}

}  // namespace

void CopyText(const std::string& text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                           static_cast<gint>(text.size()));
}

void CopyFiles(const std::vector<std::string>& uris) {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(list, gdk_atom_intern_static_string(kCopiedFiles), 0, kCopiedFilesTarget);
    gtk_target_list_add_uri_targets(list, kUriListTarget);
    gtk_target_list_add_text_targets(list, kTextTarget);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), targets,
                                static_cast<guint>(count), &GiveFiles, &ForgetFiles,
                                new std::vector<std::string>(uris));
    // gtk_clipboard_set_with_data copies the table, so it can be freed right away.
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
}

void RequestFiles(std::function<void(const std::vector<std::string>& uris, bool move)> got) {
    gtk_clipboard_request_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                   gdk_atom_intern_static_string(kCopiedFiles), &GotCopiedFiles,
                                   new Got(std::move(got)));
}

}  // namespace lumivane::ui
