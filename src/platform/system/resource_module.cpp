/*
 * Looks up resources by type and id in fixed tables. The program's own module is a function-local
 * static that SetOwnResources replaces. The shared module is built on its first request from
 * SharedModuleResources().
 */
#include "platform/system/resource_module.h"

#include <algorithm>

namespace lumivane {

namespace {

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    // Only A to Z are folded, so the shared module's name matches in any ASCII letter case.
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return lower(x) == lower(y);
           });
}

ResourceModule& OwnModule() {
    static ResourceModule module(u"", {});
    return module;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> ResourceModule::Find(ResourceType type,
                                                                   std::uint32_t id) const {
    // Linear scan; the first entry with that id and type wins.
    for (const ModuleResource& resource : resources_) {
        if (resource.id == id && resource.type == type) {
            return resource.bytes;
        }
    }
    return std::nullopt;
}

const ResourceModule* FindResourceModule(std::u16string_view name) {
    if (name.empty()) {
        return &OwnModule();
    }
    if (EqualIgnoringAsciiCase(name, kSharedModuleName)) {
        static const ResourceModule shared(std::u16string(kSharedModuleName),
                                           SharedModuleResources());
        return &shared;
    }
    return nullptr;
}

void SetOwnResources(std::span<const ModuleResource> resources) {
    // Assigns into the same static object, so pointers already returned by FindResourceModule for
    // "" see the new table.
    OwnModule() = ResourceModule(u"", resources);
}

}  // namespace lumivane
