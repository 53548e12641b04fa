#pragma once
// The one place where textures are made from picture bytes and buffers from
// mesh files, with caches that share what was loaded. Everything lives in the
// managed pool, so nothing has to be made again after a device reset.
//
// One cache is made at start-up and one by each document's resources; the
// most recently made cache that still exists is the current one. Single
// threaded, like the rest of the scene.

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "document/resource_entry.h"
#include "platform/gfx/device.h"
#include "platform/gfxutil/texture_loader.h"
#include "platform/gfxutil/vector.h"
#include "platform/system/resource_module.h"

namespace lumivane {

// A mesh in device buffers: 32-byte vertices (position, normal, one texture
// coordinate) and 16-bit triangle indices. Empty (null buffers, zero counts)
// when nothing could be loaded. Copies share the buffers.
struct LoadedMesh {
    gfx::VertexBuffer vertexBuffer;
    gfx::IndexBuffer indexBuffer;
    std::uint32_t vertexCount = 0;
    std::uint32_t faceCount = 0;
    float radius = 0;
    Vector3 centre;
};

class ResourceCache {
public:
    // The device must outlive the cache.
    explicit ResourceCache(gfx::Device& device);
    ~ResourceCache();
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // The most recently made cache that still exists, or null.
    static ResourceCache* Current();

    // A built-in module by name; not-found names are not remembered.
    const ResourceModule* GetModule(const ds_string& name);

    // A picture of the program's own resources, with its full mip chain;
    // null when there is none (asked again next time).
    gfx::Texture LoadOwnTexture(std::uint32_t id);

    // From the entry's bytes (entries with a name and bytes, never cached),
    // its file (entries with a name and no bytes), or its module resource,
    // falling back to the entry's own bytes. When the module is not found the
    // size data default to 800 x 600.
    TextureInfo LoadTexture(const ResourceEntry& entry);
    TextureInfo LoadTextureFile(const ds_string& path);
    TextureInfo LoadTextureBytes(std::span<const std::uint8_t> bytes);

    // Only 32-byte vertices are made. An entry of no module loads from its
    // own bytes, else its file; other entries from their module, cached by
    // the resource id alone (a failed load is tried again), or when the
    // module is not found from their bytes or file. Meshes from bytes or
    // files are made anew each time.
    LoadedMesh LoadMesh(const ResourceEntry& entry, std::uint32_t vertexSize);
    LoadedMesh LoadMeshBytes(std::span<const std::uint8_t> bytes, std::uint32_t vertexSize);
    LoadedMesh LoadMeshFile(const ds_string& path, std::uint32_t vertexSize);

private:
    LoadedMesh MakeMesh(std::span<const std::uint8_t> bytes, const ds_string* path,
                        std::uint32_t vertexSize);

    gfx::Device& device_;
    ResourceCache* previous_;

    std::map<std::uint32_t, gfx::Texture> ownTextures_;
    std::map<ds_string, TextureInfo> fileTextures_;
    std::map<std::pair<const ResourceModule*, std::uint32_t>, TextureInfo> moduleTextures_;
    std::map<std::pair<ds_string, std::uint32_t>, TextureInfo> orphanTextures_;
    std::map<std::uint32_t, std::vector<LoadedMesh>> moduleMeshes_;
    std::map<ds_string, const ResourceModule*> modules_;
};

}  // namespace lumivane
