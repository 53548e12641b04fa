/*
 * Finds the bytes of the scene to play. ReadSceneFile checks a named file. OwnSceneDocument looks
 * first for a document appended to the running executable, then for a built-in resource. Both
 * return raw bytes that the caller loads itself.
 */
#include "app/scene_source.h"

#include "document/format_error.h"
#include "scene/scene_document.h"
#include "platform/system/appended_scene.h"
#include "platform/system/autostart.h"
#include "platform/system/regular_file.h"
#include "platform/system/resource_module.h"

namespace lumivane {

namespace {
constexpr std::uint32_t kSceneResource = 107;
}  // namespace

std::optional<std::vector<std::uint8_t>> ReadSceneFile(const std::filesystem::path& file,
                                                       std::string* why) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadRegularFile(file.string(), bytes, error)) {
        *why = "the scene " + file.string() + " cannot be read: " + error;
        return std::nullopt;
    }
    // The document is loaded only as a check and then thrown away. A FormatError becomes the
    // reason in *why, and any other exception passes to the caller.
    try {
        LoadSceneDocument(bytes);
    } catch (const FormatError& format) {
        *why = "the scene " + file.string() + " is not a scene document Lumivane can play (" +
               format.what() + ")";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> OwnSceneDocument() {
    if (const std::optional<std::filesystem::path> self = ExecutablePath()) {
        if (auto carried = ReadAppendedScene(*self)) {
            return carried;
        }
    }
    const ResourceModule* own = FindResourceModule(u"");
    const auto builtIn =
        own != nullptr ? own->Find(ResourceType::Picture, kSceneResource) : std::nullopt;
    if (!builtIn) {
        return std::nullopt;
    }
    // Copied into a vector so the result owns its bytes, like the other sources.
    return std::vector<std::uint8_t>(builtIn->begin(), builtIn->end());
}

}  // namespace lumivane
