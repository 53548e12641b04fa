#pragma once
// Resource modules: numbered resources built into the program. The program's
// own resources are module "" and the shared module is "common_res.dll".
// Modules are data only: a name that is neither is simply not found, so a
// document can never make the program load code.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumivane {

enum class ResourceType {
    Picture,  // "DDS": pictures, image sequence packs, meshes, scene documents
    Data,     // RCDATA: effect programs
};

struct ModuleResource {
    std::uint32_t id;
    ResourceType type;
    std::span<const std::uint8_t> bytes;
};

class ResourceModule {
public:
    ResourceModule(std::u16string name, std::span<const ModuleResource> resources)
        : name_(std::move(name)), resources_(resources) {}

    const std::u16string& name() const { return name_; }
    // The resource's bytes, or nothing when the module has no such resource.
    std::optional<std::span<const std::uint8_t>> Find(ResourceType type, std::uint32_t id) const;

private:
    std::u16string name_;
    std::span<const ModuleResource> resources_;
};

inline constexpr std::u16string_view kSharedModuleName = u"common_res.dll";

// "" gives the program's own resources, the shared module's name (in any
// letter case) the shared module; anything else nothing.
const ResourceModule* FindResourceModule(std::u16string_view name);

// The program's own resources (its scene document, its dialog picture), set
// once at start-up by the executable that carries them; empty until then.
void SetOwnResources(std::span<const ModuleResource> resources);

// The shared module's table, generated at build time from resources/common/.
std::span<const ModuleResource> SharedModuleResources();

}  // namespace lumivane
