#include "app/help_pages.h"

#include <optional>

#include "platform/system/autostart.h"

namespace lumivane {

std::filesystem::path PageFile(std::string_view name, const std::filesystem::path& pages_dir) {
    const std::filesystem::path file = std::filesystem::path(name).filename();
    if (!pages_dir.empty()) {
        return pages_dir / file;
    }
    std::error_code ignored;
    if (const std::optional<std::filesystem::path> exe = ExecutablePath()) {
        const std::filesystem::path installed =
            exe->parent_path().parent_path() / "share" / "doc" / "lumivane" / file;
        if (std::filesystem::is_regular_file(installed, ignored)) {
            return installed;
        }
    }
    return std::filesystem::path(LUMIVANE_SOURCE_DOCS_DIR) / file;
}

}  // namespace lumivane
