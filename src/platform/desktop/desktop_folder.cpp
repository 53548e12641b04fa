/*
 * Lists the desktop folder, watches it for changes and performs the desktop's file operations, all
 * through GIO. Each call builds its own GFile from path_ and frees it through Ref, so calls share
 * no GIO state; only Watch lives as long as the object. A monitor signal starts at most one short
 * timeout, and that timeout calls the `changed` callback once. Operations on several files go on
 * past a failure: each failure overwrites *error, the result is false if any file failed, and the
 * files that succeeded stay done.
 */
#include "platform/desktop/desktop_folder.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace lumivane::desk {

namespace {

// File managers' own stored positions, newest first.
constexpr const char* kManagerAttributes[] = {
    "metadata::nemo-icon-position",
    "metadata::caja-icon-position",
    "metadata::nautilus-icon-position",
};

// Fetched with every listed entry: name, labels, icon, type, the hidden and backup flags, the
// thumbnail path, and the whole metadata namespace, so both our position key and the file
// managers' keys come back in a single query.
constexpr char kListAttributes[] =
    "standard::name,standard::display-name,standard::icon,standard::type,"
    "standard::is-hidden,standard::is-backup,thumbnail::path,metadata::*";

// Milliseconds a burst of changes is gathered before one notice.
constexpr guint kChangeDelayMs = 60;

// Lets a GObject be held by unique_ptr, so every early return in this file drops its reference.
template <class T>
struct Unref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using Ref = std::unique_ptr<T, Unref<T>>;

// Takes ownership of `error` and frees it; with a null error only `what` comes back.
std::string Say(const std::string& what, GError* error) {
    std::string text = what;
    if (error != nullptr) {
        text += ": ";
        text += error->message;
        g_error_free(error);
    }
    return text;
}

std::optional<IconPosition> ParsePosition(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    int x = 0, y = 0;
    char end = 0;
    // The trailing %c makes sscanf count 3 when anything follows the numbers, and that case is
    // rejected. For example "120,48" parses, while "120,48px" (3 fields) and "-5,10" (negative)
    // both give nullopt.
    if (std::sscanf(text, "%d,%d%c", &x, &y, &end) != 2 || x < 0 || y < 0) {
        return std::nullopt;
    }
    return IconPosition{x, y};
}

// Only valid UTF-8 is returned, so a label never holds broken bytes.
std::string Utf8Or(const char* text, const std::string& fallback) {
    if (text != nullptr && g_utf8_validate(text, -1, nullptr)) {
        return text;
    }
    return fallback;
}

// The name with " (2)", " (3)", … before its extension until nothing has it in the folder.
Ref<GFile> FreeChild(GFile* folder, const std::string& name) {
    Ref<GFile> child(g_file_get_child(folder, name.c_str()));
    if (!g_file_query_exists(child.get(), nullptr)) {
        return child;
    }
    // The search starts at index 1 so that a leading dot is not read as an extension: ".profile"
    // gets " (2)" appended. "notes.tar.gz" splits at the first dot, into "notes" and ".tar.gz",
    // giving "notes (2).tar.gz".
    const std::size_t dot = name.find('.', 1);
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 2;; ++n) {
        child.reset(
            g_file_get_child(folder, (stem + " (" + std::to_string(n) + ")" + ext).c_str()));
        if (!g_file_query_exists(child.get(), nullptr)) {
            return child;
        }
    }
}

// A folder's contents copied one by one: GIO copies single files only.
bool CopyTree(GFile* source, GFile* target, GError** error) {
    // The type is taken without following links, so a symlink to a folder is copied as a link by
    // g_file_copy and not walked into.
    const GFileType type =
        g_file_query_file_type(source, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr);
    if (type != G_FILE_TYPE_DIRECTORY) {
        return g_file_copy(
            source, target,
            static_cast<GFileCopyFlags>(G_FILE_COPY_NOFOLLOW_SYMLINKS | G_FILE_COPY_ALL_METADATA),
            nullptr, nullptr, nullptr, error);
    }
    // This fails when the target already exists, so a folder copy never merges into one that is
    // already there.
    if (!g_file_make_directory(target, nullptr, error)) {
        return false;
    }
    Ref<GFileEnumerator> children(g_file_enumerate_children(
        source, "standard::name", G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, error));
    if (!children) {
        return false;
    }
    for (;;) {
        GFileInfo* info = nullptr;
        GFile* child = nullptr;
        // Per GIO, info and child belong to the enumerator and last only until the next call, so
        // each is used before looping again. A null info with a true result means the listing is
        // done.
        if (!g_file_enumerator_iterate(children.get(), &info, &child, nullptr, error)) {
            return false;
        }
        if (info == nullptr) {
            return true;
        }
        Ref<GFile> to(g_file_get_child(target, g_file_info_get_name(info)));
        // The first failing child ends the whole copy; whatever was copied before it stays in the
        // target.
        if (!CopyTree(child, to.get(), error)) {
            return false;
        }
    }
}

}  // namespace

// Lives on the heap behind watch_, so its address stays fixed while it is the user data of the
// signal and of the timeout.
struct DesktopFolder::Watch {
    Ref<GFileMonitor> monitor;
    std::function<void()> changed;
    // The id of the scheduled timeout, or 0 when none is scheduled. It keeps a burst of events
    // down to one notice.
    guint pending = 0;

    static void OnChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
        if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT) {
            return;  // the change itself was reported already
        }
        auto* watch = static_cast<Watch*>(self);
        // Only the first event of a burst starts the timer. Events within the next kChangeDelayMs
        // add nothing, because the single Fire call reads the folder afresh through `changed`.
        if (watch->pending == 0) {
            watch->pending = g_timeout_add(kChangeDelayMs, &Watch::Fire, watch);
        }
    }
    static gboolean Fire(gpointer self) {
        auto* watch = static_cast<Watch*>(self);
        // Reset before the callback, so changes made during or after it schedule a new notice.
        watch->pending = 0;
        if (watch->changed) {
            watch->changed();
        }
        // A one-shot source: GLib drops it after this call, which is why pending is already 0.
        return G_SOURCE_REMOVE;
    }
    // The timeout is removed and the handlers are disconnected before cancelling. Otherwise GLib
    // could later call Fire or OnChanged with a freed Watch.
    ~Watch() {
        if (pending != 0) {
            g_source_remove(pending);
        }
        if (monitor) {
            g_signal_handlers_disconnect_by_data(monitor.get(), this);
            g_file_monitor_cancel(monitor.get());
        }
    }
};

std::string DesktopFolder::DefaultPath() {
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    // GLib may give null or an empty string when no desktop directory is configured; ~/Desktop is
    // used then.
    if (dir != nullptr && dir[0] != '\0') {
        return dir;
    }
    char* home = g_build_filename(g_get_home_dir(), "Desktop", nullptr);
    std::string path = home;
    g_free(home);
    return path;
}

DesktopFolder::DesktopFolder(std::string path, std::function<void()> changed)
    : path_(std::move(path)), watch_(std::make_unique<Watch>()) {
    watch_->changed = std::move(changed);
    Ref<GFile> folder(g_file_new_for_path(path_.c_str()));
    // On failure (for example a missing folder) there is simply no monitor: the object works, but
    // `changed` is never called.
    GFileMonitor* monitor =
        g_file_monitor_directory(folder.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    if (monitor != nullptr) {
        watch_->monitor.reset(monitor);
        g_signal_connect(monitor, "changed", G_CALLBACK(&Watch::OnChanged), watch_.get());
    }
}

DesktopFolder::~DesktopFolder() = default;

bool DesktopFolder::exists() const {
    return g_file_test(path_.c_str(), G_FILE_TEST_IS_DIR);
}

std::vector<DesktopEntry> DesktopFolder::List(std::string* error) const {
    std::vector<DesktopEntry> entries;
    Ref<GFile> folder(g_file_new_for_path(path_.c_str()));
    GError* failure = nullptr;
    Ref<GFileEnumerator> children(g_file_enumerate_children(
        folder.get(), kListAttributes, G_FILE_QUERY_INFO_NONE, nullptr, &failure));
    // `error` must be non-null here and at every other failure in this class.
    if (!children) {
        *error = Say("Cannot read the desktop folder " + path_, failure);
        return entries;
    }
    std::vector<std::string> keys;
    for (;;) {
        GFileInfo* info = nullptr;
        GFile* child = nullptr;
        if (!g_file_enumerator_iterate(children.get(), &info, &child, nullptr, &failure)) {
            // A file that vanished while listed ends nothing: what was read is shown.
            *error = Say("Cannot read all of the desktop folder " + path_, failure);
            break;
        }
        if (info == nullptr) {
            break;
        }
        if (g_file_info_get_is_hidden(info) || g_file_info_get_is_backup(info)) {
            continue;
        }
        DesktopEntry entry;
        entry.name = g_file_info_get_name(info);
        char* uri = g_file_get_uri(child);
        entry.uri = uri;
        g_free(uri);
        // Used when GIO gives no display name or one that is not valid UTF-8.
        // g_filename_display_name turns the raw name into something printable.
        char* fallback = g_filename_display_name(entry.name.c_str());
        entry.displayName = Utf8Or(g_file_info_get_display_name(info), fallback);
        g_free(fallback);
        if (GIcon* icon = g_file_info_get_icon(info)) {
            if (char* text = g_icon_to_string(icon)) {
                entry.icon = text;
                g_free(text);
            }
        }
        if (const char* thumb =
                g_file_info_get_attribute_byte_string(info, G_FILE_ATTRIBUTE_THUMBNAIL_PATH)) {
            entry.thumbnail = thumb;
        }
        entry.directory = g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY;
        entry.position = ParsePosition(g_file_info_get_attribute_string(info, kPositionAttribute));
        // The first manager key that parses wins, in the array's order, and later keys are not
        // read.
        for (const char* key : kManagerAttributes) {
            if (!entry.managerPosition) {
                entry.managerPosition = ParsePosition(g_file_info_get_attribute_string(info, key));
            }
        }
        entries.push_back(std::move(entry));
    }
    // Folders first, then in the order a file manager sorts names.
    std::vector<std::pair<std::string, std::size_t>> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        char* key = g_utf8_collate_key_for_filename(entries[i].displayName.c_str(), -1);
        // The "0" or "1" prefix puts folders ahead of files before the collation key is compared.
        // The pairs are sorted with their index, so equal keys keep the order in which they were
        // listed.
        order.emplace_back(std::string(entries[i].directory ? "0" : "1") + key, i);
        g_free(key);
    }
    std::sort(order.begin(), order.end());
    std::vector<DesktopEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& [key, index] : order) {
        sorted.push_back(std::move(entries[index]));
    }
    return sorted;
}

bool DesktopFolder::SavePosition(const std::string& name, IconPosition position,
                                 std::string* error) const {
    Ref<GFile> file(g_file_new_for_path(PathOf(name).c_str()));
    // Written as "x,y", for example "120,48", the form ParsePosition reads back.
    const std::string value = std::to_string(position.x) + "," + std::to_string(position.y);
    GError* failure = nullptr;
    if (!g_file_set_attribute_string(file.get(), kPositionAttribute, value.c_str(),
                                     G_FILE_QUERY_INFO_NONE, nullptr, &failure)) {
        *error = Say("Cannot keep the icon position of " + name +
                         " (file metadata needs GIO's gvfs, package gvfs)",
                     failure);
        return false;
    }
    return true;
}

bool DesktopFolder::Open(const std::vector<std::string>& names, std::string* error) const {
    bool ok = true;
    for (const std::string& name : names) {
        GError* failure = nullptr;
        if (!g_app_info_launch_default_for_uri(UriOf(name).c_str(), nullptr, &failure)) {
            *error = Say("Cannot open " + name, failure);
            ok = false;
        }
    }
    return ok;
}

bool DesktopFolder::Rename(const std::string& name, const std::string& displayName,
                           std::string* newName, std::string* error) const {
    // Each of these would name no file in this folder or another place, so they are refused before
    // GIO is asked.
    if (displayName.empty() || displayName.find('/') != std::string::npos || displayName == "." ||
        displayName == "..") {
        *error = "\"" + displayName + "\" cannot be a file name";
        return false;
    }
    Ref<GFile> file(g_file_new_for_path(PathOf(name).c_str()));
    // GIO renames over nothing: an existing name fails with "exists".
    GError* failure = nullptr;
    Ref<GFile> renamed(g_file_set_display_name(file.get(), displayName.c_str(), nullptr, &failure));
    if (!renamed) {
        *error = Say("Cannot rename " + name, failure);
        return false;
    }
    char* base = g_file_get_basename(renamed.get());
    *newName = base;
    g_free(base);
    return true;
}

bool DesktopFolder::Trash(const std::vector<std::string>& names, std::string* error) const {
    bool ok = true;
    for (const std::string& name : names) {
        Ref<GFile> file(g_file_new_for_path(PathOf(name).c_str()));
        GError* failure = nullptr;
        if (!g_file_trash(file.get(), nullptr, &failure)) {
            *error = Say("Cannot move " + name + " to the trash", failure);
            ok = false;
        }
    }
    return ok;
}

bool DesktopFolder::NewFolder(const std::string& baseName, std::string* created,
                              std::string* error) const {
    Ref<GFile> folder(g_file_new_for_path(path_.c_str()));
    // The names tried are baseName, then "baseName 2" up to "baseName 999". Only an "exists" error
    // moves on to the next number; any other error stops at once.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? baseName : baseName + " " + std::to_string(n);
        Ref<GFile> child(g_file_get_child(folder.get(), name.c_str()));
        GError* failure = nullptr;
        if (g_file_make_directory(child.get(), nullptr, &failure)) {
            *created = name;
            return true;
        }
        if (!g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_EXISTS)) {
            *error = Say("Cannot make a folder in " + path_, failure);
            return false;
        }
        // Freed here because this path does not pass failure on to Say.
        g_error_free(failure);
    }
    *error = "Cannot make a folder in " + path_ + ": every name is taken";
    return false;
}

bool DesktopFolder::Receive(const std::vector<std::string>& uris, bool move,
                            std::vector<std::string>* placed, std::string* error) const {
    Ref<GFile> folder(g_file_new_for_path(path_.c_str()));
    bool ok = true;
    for (const std::string& uri : uris) {
        Ref<GFile> source(g_file_new_for_uri(uri.c_str()));
        Ref<GFile> parent(g_file_get_parent(source.get()));
        // Such a file is skipped without an error and gets no entry in *placed.
        if (parent && g_file_equal(parent.get(), folder.get())) {
            continue;  // dropped on its own folder: it is there already
        }
        char* base = g_file_get_basename(source.get());
        const std::string name = base != nullptr ? base : "";
        g_free(base);
        // A URI for a root gives "/" as its basename; this and the dot names could not become a
        // child of the folder.
        if (name.empty() || name == "/" || name == "." || name == "..") {
            *error = "Cannot place " + uri + " on the desktop: it names no file";
            ok = false;
            continue;
        }
        // The desktop folder lies under the source, so copying or moving the source in would put a
        // folder inside itself.
        if (g_file_has_prefix(folder.get(), source.get())) {
            *error = "Cannot place " + name + " on the desktop: the desktop is inside it";
            ok = false;
            continue;
        }
        Ref<GFile> target = FreeChild(folder.get(), name);
        GError* failure = nullptr;
        // Neither call is given an overwrite flag. The target comes from FreeChild, so an existing
        // file keeps its place; g_file_move fails instead if the name got taken in the meantime.
        const bool done =
            move ? g_file_move(source.get(), target.get(), G_FILE_COPY_NOFOLLOW_SYMLINKS, nullptr,
                               nullptr, nullptr, &failure)
                 : CopyTree(source.get(), target.get(), &failure);
        if (!done) {
            *error =
                Say(std::string(move ? "Cannot move " : "Cannot copy ") + name + " to the desktop",
                    failure);
            ok = false;
            continue;
        }
        // The name actually used, for example "photo (2).jpg" when "photo.jpg" was taken.
        char* placedName = g_file_get_basename(target.get());
        placed->push_back(placedName);
        g_free(placedName);
    }
    return ok;
}

namespace {
// The GIO file-system id, or "" when the query fails or gives none.
std::string FileSystemOf(GFile* file) {
    Ref<GFileInfo> info(g_file_query_info(file, G_FILE_ATTRIBUTE_ID_FILESYSTEM,
                                          G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
    const char* id =
        info ? g_file_info_get_attribute_string(info.get(), G_FILE_ATTRIBUTE_ID_FILESYSTEM)
             : nullptr;
    return id != nullptr ? id : "";
}
}  // namespace

bool DesktopFolder::MovableByRename(const std::vector<std::string>& uris) const {
    Ref<GFile> folder(g_file_new_for_path(path_.c_str()));
    const std::string here = FileSystemOf(folder.get());
    // With an unknown file system for the desktop nothing can be compared, so false is the answer.
    // An empty uri list returns true.
    if (here.empty()) {
        return false;
    }
    for (const std::string& uri : uris) {
        Ref<GFile> file(g_file_new_for_uri(uri.c_str()));
        Ref<GFile> parent(g_file_get_parent(file.get()));
        // A file already in the folder, or one on a different file system (including one whose id
        // cannot be read), makes the whole set false.
        if ((parent && g_file_equal(parent.get(), folder.get())) ||
            FileSystemOf(file.get()) != here) {
            return false;
        }
    }
    return true;
}

std::string DesktopFolder::PathOf(const std::string& name) const {
    char* full = g_build_filename(path_.c_str(), name.c_str(), nullptr);
    std::string path = full;
    g_free(full);
    return path;
}

std::string DesktopFolder::UriOf(const std::string& name) const {
    // Returns "" when the path cannot be made into a URI.
    char* uri = g_filename_to_uri(PathOf(name).c_str(), nullptr, nullptr);
    std::string text = uri != nullptr ? uri : "";
    g_free(uri);
    return text;
}

}  // namespace lumivane::desk
