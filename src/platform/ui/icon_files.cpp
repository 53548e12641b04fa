/*
 * Writes the tray icon as a small hicolor icon theme in a given folder: one PNG per size, an
 * optional SVG, an index.theme listing those folders, and a copy of the largest PNG at the
 * folder's top. Every file goes through WriteFile, which leaves a file alone when SameBytes
 * reports a match and otherwise writes a temporary file named with the process id, then renames it
 * over the target. WriteIconFiles stops at the first failing write, leaving its message in error.
 */
#include "platform/ui/icon_files.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace lumivane::ui {

namespace {

bool SameBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> have{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
    return in.eof() && have.size() == bytes.size() &&
           std::equal(have.begin(), have.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool WriteFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
               std::string* error) {
    if (SameBytes(file, bytes)) {
        return true;
    }
    std::error_code failure;
    // Errors here are not reported; a folder that is still missing makes the write below fail.
    std::filesystem::create_directories(file.parent_path(), failure);
    std::filesystem::path temporary = file;
    // For 48x48/apps/name.png in process 4242 the temporary is name.png.tmp-4242, so two players
    // writing at once never share one.
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            *error = "cannot write the tray icon file " + temporary.string();
            std::filesystem::remove(temporary, failure);
            return false;
        }
    }
    // The rename replaces the target in one step within the same file system, so a reader sees the
    // old file or the new one, never a partial one.
    std::filesystem::rename(temporary, file, failure);
    if (failure) {
        *error = "cannot write the tray icon file " + file.string() + ": " + failure.message();
        // failure is reused only to silence remove's own error; the message was built before.
        std::filesystem::remove(temporary, failure);
        return false;
    }
    return true;
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::filesystem::path DefaultIconDir() {
    return std::filesystem::path(g_get_user_runtime_dir()) / "lumivane" / "icons";
}

std::filesystem::path IconFile(const std::filesystem::path& dir, std::string_view name, int size) {
    // Size 48 gives dir/hicolor/48x48/apps/<name>.png.
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    return dir / "hicolor" / folder / "apps" / (std::string(name) + ".png");
}

bool WriteIconFiles(const std::filesystem::path& dir, std::string_view name,
                    std::span<const IconImage> images, std::span<const std::uint8_t> svg,
                    std::string* error) {
    std::error_code failure;
    std::filesystem::create_directories(dir, failure);
    if (failure) {
        *error =
            "cannot make the folder " + dir.string() + " for the tray icon: " + failure.message();
        return false;
    }
    // replace with owner_all leaves read, write and search for the owner and nothing for others; a
    // failure here is not reported.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, failure);
    // A theme index of its own, used only where the system has no hicolor theme.
    std::string index =
        "[Icon Theme]\nName=Hicolor\nComment=Lumivane's tray icon\nDirectories=scalable/apps";
    // The scalable section is always present, even when no SVG is written.
    std::string sections = "\n[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n";
    const IconImage* largest = nullptr;
    for (const IconImage& image : images) {
        const std::string folder = std::to_string(image.size) + "x" + std::to_string(image.size);
        // For sizes 16 and 48, Directories becomes "scalable/apps,16x16/apps,48x48/apps".
        index += "," + folder + "/apps";
        sections +=
            "\n[" + folder + "/apps]\nSize=" + std::to_string(image.size) + "\nType=Fixed\n";
        if (!WriteFile(IconFile(dir, name, image.size), image.png, error)) {
            return false;
        }
        // Strictly greater, so of two images with the same size the first one is kept.
        if (largest == nullptr || image.size > largest->size) {
            largest = &image;
        }
    }
    index += "\n" + sections;
    const std::string file_name(name);
    // The index is written first, the SVG only when given, the top-level PNG only when there was
    // an image; && stops at the first failure.
    return WriteFile(dir / "hicolor" / "index.theme", Bytes(index), error) &&
           (svg.empty() ||
            WriteFile(dir / "hicolor" / "scalable" / "apps" / (file_name + ".svg"), svg, error)) &&
           (largest == nullptr || WriteFile(dir / (file_name + ".png"), largest->png, error));
}

}  // namespace lumivane::ui
