/*
 * Loads textures and meshes named by resource entries, from resource modules, named files or the
 * entry's own bytes, and caches them on its device. Each constructed cache becomes the current one
 * until it is destroyed. Module lookups are remembered once found, and a texture record left empty
 * by a failed load is tried again on the next call.
 */
#include "document/resource_cache.h"

#include <string>

#include "platform/gfxutil/x_mesh.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

namespace {

// Read by Current(); each constructor sets it and keeps the value it replaced in previous_.
ResourceCache* gCurrent = nullptr;

constexpr std::uint32_t kMeshVertexSize = 32;

// Pictures keep their own size: the device samples textures of any size, so
// enlarging them to powers of two would only cost memory (16 MB more for a
// 1920 x 1080 picture) and blur them.
const textures::TextureLoadOptions kPictureOptions{.powerOfTwo = false};

TextureInfo WithAspect(TextureInfo info) {
    // Height over width; for example, 1920 x 1080 gives 0.5625, and a zero width gives 1.
    info.aspect = info.width != 0 ? static_cast<float>(info.height) / static_cast<float>(info.width)
                                  : 1.0f;
    return info;
}

std::string ResourceName(const ds_string& module, std::uint32_t id) {
    // Names a resource in load messages, for example "own resources #7" for the program's own
    // module.
    return (module.empty() ? std::string("own resources") : ToUtf8(module)) + " #" +
           std::to_string(id);
}

}  // namespace

ResourceCache::ResourceCache(gfx::Device& device) : device_(device), previous_(gCurrent) {
    gCurrent = this;
}

ResourceCache::~ResourceCache() {
    // Only when still current: if a later cache has taken over, the pointer is left to it.
    if (gCurrent == this) {
        gCurrent = previous_;
    }
}

ResourceCache* ResourceCache::Current() { return gCurrent; }

const ResourceModule* ResourceCache::GetModule(const ds_string& name) {
    if (const auto it = modules_.find(name); it != modules_.end()) {
        return it->second;
    }
    const ResourceModule* module = FindResourceModule(name);
    if (module != nullptr) {
        modules_.emplace(name, module);
    }
    return module;
}

gfx::Texture ResourceCache::LoadOwnTexture(std::uint32_t id) {
    // operator[] inserts an empty texture on first use; it stays empty when the picture is
    // missing.
    gfx::Texture& cached = ownTextures_[id];
    if (!cached) {
        const ResourceModule* own = GetModule(u"");
        const auto bytes = own != nullptr ? own->Find(ResourceType::Picture, id) : std::nullopt;
        if (bytes) {
            cached = textures::loadTextureFromBytes(device_, *bytes, textures::ownTextureOptions(),
                                                    ResourceName(u"", id))
                         .texture;
        }
    }
    return cached;
}

TextureInfo ResourceCache::LoadTexture(const ResourceEntry& entry) {
    // An entry with a name loads its carried bytes when it has any, else the file of that name;
    // the bytes path is not cached.
    if (!entry.name.empty()) {
        return entry.data.empty() ? LoadTextureFile(entry.name) : LoadTextureBytes(entry.data);
    }
    if (const ResourceModule* module = GetModule(entry.module)) {
        // Keyed by the module pointer and id.
        TextureInfo& record = moduleTextures_[{module, entry.id}];
        if (!record.texture) {
            const auto bytes = module->Find(ResourceType::Picture, entry.id);
            TextureInfo loaded;
            if (bytes) {
                loaded = textures::loadTextureFromBytes(device_, *bytes, kPictureOptions,
                                                        ResourceName(entry.module, entry.id));
            }
            // The entry's own bytes are the fallback when the module has no such picture or the
            // picture fails to load.
            if (!loaded.texture && !entry.data.empty()) {
                loaded = textures::loadTextureFromBytes(device_, entry.data, kPictureOptions,
                                                        ResourceName(entry.module, entry.id));
            }
            record = WithAspect(loaded);
        }
        return record;
    }
    // With no such module, the record is keyed by the module's name instead.
    TextureInfo& record = orphanTextures_[{entry.module, entry.id}];
    if (!record.texture) {
        TextureInfo loaded;
        if (!entry.data.empty()) {
            loaded = textures::loadTextureFromBytes(device_, entry.data, kPictureOptions,
                                                    ResourceName(entry.module, entry.id));
        }
        // Falls back to 800 x 600, aspect 0.75, with no texture, so this branch runs again on
        // every call.
        if (!loaded.texture) {
            // What a picture of a module that is not there is taken to measure.
            loaded.width = 800;
            loaded.height = 600;
        }
        record = WithAspect(loaded);
    }
    return record;
}

TextureInfo ResourceCache::LoadTextureFile(const ds_string& path) {
    TextureInfo& record = fileTextures_[path];
    if (!record.texture) {
        record = WithAspect(textures::loadTextureFromFile(device_, ToUtf8(path), kPictureOptions));
    }
    return record;
}

TextureInfo ResourceCache::LoadTextureBytes(std::span<const std::uint8_t> bytes) {
    // Not cached: each call creates a new texture from the bytes.
    return WithAspect(textures::loadTextureFromBytes(device_, bytes, kPictureOptions));
}

LoadedMesh ResourceCache::LoadMesh(const ResourceEntry& entry, std::uint32_t vertexSize) {
    // An entry of no module that carries its bytes or names its file is
    // loaded from those: the program's own resources hold no meshes.
    if (entry.module.empty() && (!entry.data.empty() || !entry.name.empty())) {
        return entry.data.empty() ? LoadMeshFile(entry.name, vertexSize)
                                  : LoadMeshBytes(entry.data, vertexSize);
    }
    // Cached meshes are found by id alone, and only the first is used.
    std::vector<LoadedMesh>& cached = moduleMeshes_[entry.id];
    if (!cached.empty()) {
        return cached.front();
    }
    if (const ResourceModule* module = GetModule(entry.module)) {
        const auto bytes = module->Find(ResourceType::Picture, entry.id);
        LoadedMesh loaded = bytes ? LoadMeshBytes(*bytes, vertexSize) : LoadedMesh{};
        // Kept only when it loaded: a failed load is tried again next time.
        if (loaded.vertexBuffer) {
            cached.push_back(loaded);
        }
        return loaded;
    }
    // With no module found, falls back to the entry's own bytes, else to the file it names.
    return entry.data.empty() ? LoadMeshFile(entry.name, vertexSize)
                              : LoadMeshBytes(entry.data, vertexSize);
}

LoadedMesh ResourceCache::LoadMeshBytes(std::span<const std::uint8_t> bytes,
                                        std::uint32_t vertexSize) {
    return MakeMesh(bytes, nullptr, vertexSize);
}

LoadedMesh ResourceCache::LoadMeshFile(const ds_string& path, std::uint32_t vertexSize) {
    return MakeMesh({}, &path, vertexSize);
}

LoadedMesh ResourceCache::MakeMesh(std::span<const std::uint8_t> bytes, const ds_string* path,
                                   std::uint32_t vertexSize) {
    std::string error;
    // The size is checked before any parsing, and its message goes to the diagnostic below.
    if (vertexSize != kMeshVertexSize) {
        error = "only 32-byte mesh vertices are made";
    }
    std::optional<gfx::XMesh> mesh;
    if (error.empty()) {
        // A path means a file load; otherwise the bytes are parsed, and the loader's message lands
        // in error.
        mesh = path != nullptr ? gfx::loadXMeshFile(ToUtf8(*path), &error)
                               : gfx::loadXMesh(bytes, &error);
    }
    if (!mesh) {
        // A failure is reported only when diagnostics are on, and it always returns an empty mesh.
        if (DiagnosticsEnabled()) {
            Diagnose("mesh " + (path != nullptr ? ToUtf8(*path) : std::string("bytes")) +
                     " not loaded: " + error);
        }
        return {};
    }
    gfx::MeshBuffers buffers = gfx::createMeshBuffers(device_, *mesh);
    // A failure to create the buffers also gives an empty mesh, but with no diagnostic.
    if (!buffers.vertexBuffer || !buffers.indexBuffer) {
        return {};
    }
    LoadedMesh loaded;
    loaded.vertexBuffer = std::move(buffers.vertexBuffer);
    loaded.indexBuffer = std::move(buffers.indexBuffer);
    loaded.vertexCount = buffers.vertexCount;
    loaded.faceCount = buffers.faceCount;
    loaded.radius = mesh->sphere.radius;
    loaded.centre = mesh->sphere.centre;
    return loaded;
}

}  // namespace lumivane
