#pragma once
// The scene's resources at run time, built from the document's resource table
// once a device exists: embedded pictures become texture sets and brush
// pictures brush textures, and every item's request for file bytes, textures,
// effects, fonts, brush masks and meshes is answered from caches keyed by the
// item's link, so items that name the same file share one object.
//
// Links that the document does not carry are looked up in the built-in
// resource modules when their name ends in ".dll" (any letter case); other
// links resolve to nothing. Failures never throw: an item gets an empty set,
// an empty effect, a null pointer, and draws or plays nothing.
//
// Single threaded. The device and the cache must outlive this object;
// references and pointers it returns stay valid until it is destroyed.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "document/brush_mask.h"
#include "document/byte_vector.h"
#include "document/doc_res_manager.h"
#include "document/file_link_key.h"
#include "document/guid.h"
#include "document/resource_cache.h"
#include "params/font_media_param.h"
#include "platform/gfx/device.h"
#include "platform/gfxutil/font.h"

namespace lumivane {

// The textures of one image link in frame order (an entry that could not be
// loaded keeps its place as an empty handle), the frame times in seconds (only
// for sequences), and the size of the first frame's picture as the texture
// loader reported it.
struct TextureSet {
    std::vector<gfx::Texture> textures;
    std::vector<float> frameTimes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float aspect = 1.0f;

    bool empty() const { return textures.empty(); }
};

// A render target kept under a key for the items that draw into it: made at
// the requested size, let go when the device is lost (the record stays, its
// texture empty) and made again when it is restored.
struct RenderTargetRecord {
    gfx::Texture texture;
    gfx::Surface surface;  // the texture's level 0, bound while drawing into it
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// True when the text after the link's last "." is "dll" in any letter case.
bool NamesResourceModule(const FileLinkKey& key);

class DocumentResources {
  public:
    // Takes the stored tables (move them in when the document is not kept).
    // Embedded pictures and brushes become textures on their first request,
    // so a scene shows its first slide without decoding the others first.
    DocumentResources(DS_DocResManager stored, gfx::Device& device, ResourceCache& cache);
    ~DocumentResources();
    DocumentResources(const DocumentResources&) = delete;
    DocumentResources& operator=(const DocumentResources&) = delete;

    // The link's first file. A module link without a file yet gets one whose
    // bytes come from the module's picture resource (none when the module or
    // resource is missing). Null for a link that is neither embedded nor a
    // module.
    const ResourceEntry* GetFileData(const FileLinkKey& key);

    // The link's pictures. Module links and links with an empty name load
    // their picture from the module; a file the document did not embed gives
    // an empty set.
    const TextureSet& GetTextureSet(const FileLinkKey& key);

    // An image sequence packed in a module resource: frame times, then the
    // frames' entries, which become the link's files unless it has some. A
    // missing or damaged pack gives an empty set.
    const TextureSet& GetModuleTextureSet(const FileLinkKey& key);

    // The effect made from the link's file (a module link without a file
    // takes the module's effect program). A file that is not in our effect
    // format falls back to the program under the same id in the module the
    // link names: documents carry effects compiled for another program under
    // links to the shared module. Empty when there is none; the outcome is
    // kept, so a link is compiled once.
    gfx::Effect GetEffect(const FileLinkKey& key);

    // Makes the font for a font parameter and keeps it under the caller's key,
    // replacing the font kept there before. Null when no font can be loaded.
    std::shared_ptr<gfx::Font> CreateFont(const Guid& key, const FontMediaParam& font);

    // The mask of a brush, made on first request; null for a GUID the
    // document has no brush for.
    BrushMaskObject* GetBrushObject(const Guid& key);
    // The picture the document keeps in its brush table under `key`, made
    // into a texture on each call; empty when it keeps none.
    gfx::Texture GetBrushTexture(const Guid& key);

    // The render target kept under `key`, made at width x height on first
    // request (a later request with another size makes it again at that
    // size). Its texture is empty while the device cannot make it.
    RenderTargetRecord* GetRenderTarget(const Guid& key, std::uint32_t width, std::uint32_t height);

    // Registers the texture references of the oldest documents (picture
    // files, and for a sequence its frame times) as an image link: the key is
    // (module, id) of the first file when its id is not 0, else its name with
    // a number counted per registration. The link's pictures are loaded at
    // once; no files give an empty key.
    FileLinkKey AddLegacyImage(std::vector<ResourceEntry> files, std::vector<float> frameTimes);

    // The mesh of a mesh link, from the bytes of the link's first file (a
    // module link's file is loaded from the module first). Kept once it has
    // vertices; a failed load is tried again on the next request.
    LoadedMesh GetMesh(const FileLinkKey& key);

    // After a device reset: the brush masks and render targets that were let
    // go are made again. Effect programs and fonts keep nothing the reset loses.
    void RestoreDeviceObjects();
    // Before a reset and at destruction: the brush masks, the render targets
    // and the effects let go of their textures.
    void ReleaseDeviceObjects();

    // The files kept for a link (null when the link was never seen), for the
    // tools and tests.
    const std::vector<ResourceEntry>* FileEntries(const FileLinkKey& key) const;

  private:
    std::vector<ResourceEntry>& ModuleFileList(const FileLinkKey& key);
    void AddModuleEntry(std::vector<ResourceEntry>& list, const FileLinkKey& key,
                        std::optional<ResourceType> type);
    TextureSet MakeTextureSet(const std::vector<ResourceEntry>& entries);
    // The link's set, made first when it is an embedded picture not made yet.
    TextureSet& LoadedSet(const FileLinkKey& key);

    gfx::Device& device_;
    ResourceCache& cache_;

    std::map<FileLinkKey, std::vector<float>> frameTimes_;
    std::map<FileLinkKey, std::vector<ResourceEntry>> fileData_;
    std::map<FileLinkKey, TextureSet> textureSets_;
    std::map<FileLinkKey, gfx::Effect> effects_;
    std::map<Guid, std::shared_ptr<gfx::Font>> fonts_;
    std::set<FileLinkKey> unloadedImages_;  // embedded pictures not made into textures yet
    std::map<Guid, ByteVector> brushPictures_;
    std::map<Guid, std::unique_ptr<BrushMaskObject>> brushObjects_;
    std::map<FileLinkKey, LoadedMesh> meshes_;
    std::map<Guid, RenderTargetRecord> renderTargets_;
    std::uint32_t legacyImages_ = 0;
};

}  // namespace lumivane
