/*
 * Builds the run-time resource caches from the stored resource tables and answers each item's
 * request by link key or GUID. Embedded pictures are recorded as unloaded and become texture sets
 * on their first request. Links with no embedded files fall back to the resource modules fetched
 * through the cache. Most results are kept in maps, so later requests return the same object.
 * Brush masks and render targets are released before a device reset and made again afterwards.
 */
#include "document/document_resources.h"

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "document/archive_reader.h"
#include "document/format_error.h"
#include "document/resource_buffer.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

namespace {

constexpr std::uint32_t kMeshVertexSize = 32;

// Folds only ASCII capitals; any other character is compared as it is.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// A link number that cannot be a resource id (negative or too large) finds
// no resource.
std::optional<std::uint32_t> ResourceId(const FileLinkKey& key) {
    // A number below 0 or above 4294967295 (for example -1 or 4294967296) gives no id, so no
    // module lookup is made for it.
    if (key.number < 0 || key.number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(key.number);
}

std::string LinkName(const FileLinkKey& key) {
    return ToUtf8(key.path) + " #" + std::to_string(key.number);
}

}  // namespace

bool NamesResourceModule(const FileLinkKey& key) {
    // Only the last dot counts: "a.b.DLL" has the extension "DLL" and matches, "x.dll.png" does
    // not, and a name without a dot never does.
    const std::size_t dot = key.path.rfind(u'.');
    if (dot == ds_string::npos) {
        return false;
    }
    const std::u16string_view extension = std::u16string_view(key.path).substr(dot + 1);
    constexpr std::u16string_view kDll = u"dll";
    // Checking the length first rejects extensions such as "dl" or "dlls" before the letters are
    // compared.
    if (extension.size() != kDll.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kDll.size(); ++i) {
        if (Lower(extension[i]) != kDll[i]) {
            return false;
        }
    }
    return true;
}

DocumentResources::DocumentResources(DS_DocResManager stored, gfx::Device& device,
                                     ResourceCache& cache)
    : device_(device), cache_(cache) {
    // Later rows of a key replace earlier ones, as when the tables are read into maps.
    for (LinkedFrameTimes& row : stored.frameTimes) {
        frameTimes_[row.key] = std::move(row.times);
    }
    // Gathering the rows into a local map first makes later duplicate rows win, and gives each key
    // exactly one entry in unloadedImages_.
    std::map<FileLinkKey, std::vector<ResourceEntry>> images;
    for (LinkedFiles& row : stored.images) {
        images[row.key] = std::move(row.entries);
    }
    for (auto& [key, entries] : images) {
        unloadedImages_.insert(key);
        fileData_[key] = std::move(entries);
    }
    // Other files: a link that is also a picture keeps the picture's files.
    std::map<FileLinkKey, std::vector<ResourceEntry>> files;
    for (LinkedFiles& row : stored.savedFiles) {
        files[row.key] = std::move(row.entries);
    }
    for (auto& [key, entries] : files) {
        // try_emplace leaves an image key's entries in place, so a saved-file row with the same
        // key is dropped.
        fileData_.try_emplace(key, std::move(entries));
    }
    for (BrushRecord& brush : stored.brushes) {
        brushPictures_[brush.guid] = std::move(brush.blob.data);
    }
}

DocumentResources::~DocumentResources() {
    ReleaseDeviceObjects();
}

TextureSet DocumentResources::MakeTextureSet(const std::vector<ResourceEntry>& entries) {
    TextureSet set;
    set.textures.reserve(entries.size());
    for (const ResourceEntry& entry : entries) {
        TextureInfo loaded = cache_.LoadTexture(entry);
        // The set's size and aspect come from the first entry, even when that entry's texture
        // failed to load.
        if (set.textures.empty()) {
            set.width = loaded.width;
            set.height = loaded.height;
            set.aspect = loaded.aspect;
        }
        set.textures.push_back(std::move(loaded.texture));
    }
    return set;
}

TextureSet& DocumentResources::LoadedSet(const FileLinkKey& key) {
    // operator[] creates an empty set for an unknown key, which callers then fill in place through
    // the returned reference.
    TextureSet& set = textureSets_[key];
    if (const auto unloaded = unloadedImages_.find(key); unloaded != unloadedImages_.end()) {
        // Erasing before loading means an embedded picture is decoded only once, even when every
        // frame fails to load.
        unloadedImages_.erase(unloaded);
        const std::vector<ResourceEntry>& entries = fileData_[key];
        set = MakeTextureSet(entries);
        // Frame times are attached only to sequences; a single picture never carries them, even if
        // the table has times for it.
        if (entries.size() > 1) {
            if (const auto times = frameTimes_.find(key); times != frameTimes_.end()) {
                set.frameTimes = times->second;
            }
        }
    }
    return set;
}

void DocumentResources::AddModuleEntry(std::vector<ResourceEntry>& list, const FileLinkKey& key,
                                       std::optional<ResourceType> type) {
    ResourceEntry entry;
    entry.module = key.path;
    const std::optional<std::uint32_t> id = ResourceId(key);
    // An invalid id is stored as 0, and the entry is still added, with no bytes.
    entry.id = id.value_or(0);
    // With no type, or no module or resource, the entry names the module and id but carries no
    // data.
    if (type && id) {
        if (const ResourceModule* module = cache_.GetModule(key.path)) {
            if (const auto bytes = module->Find(*type, *id)) {
                entry.data.assign(bytes->begin(), bytes->end());
                entry.size = static_cast<std::uint32_t>(bytes->size());
            }
        }
    }
    list.push_back(std::move(entry));
}

const ResourceEntry* DocumentResources::GetFileData(const FileLinkKey& key) {
    // The lookup creates an empty list, so FileEntries reports the key afterwards even when this
    // returns null.
    std::vector<ResourceEntry>& list = fileData_[key];
    if (list.empty() && NamesResourceModule(key)) {
        // When the module or its resource is missing, the entry is still added with empty data, so
        // the pointer is not null.
        AddModuleEntry(list, key, ResourceType::Picture);
    }
    return list.empty() ? nullptr : &list.front();
}

const TextureSet& DocumentResources::GetTextureSet(const FileLinkKey& key) {
    TextureSet& set = LoadedSet(key);
    if (!set.empty()) {
        return set;
    }
    std::vector<ResourceEntry>& list = fileData_[key];
    // Reached only when the link holds no unloaded embedded picture and its set is empty, which
    // covers links the document does not embed.
    if (NamesResourceModule(key) || key.path.empty()) {
        // The texture loader takes a module entry's picture from the module itself.
        if (list.empty()) {
            AddModuleEntry(list, key, std::nullopt);
        }
        // A front entry added earlier by GetFileData, with picture bytes, is reused here. The set
        // then has one texture slot even if loading failed, so it is not built again.
        set = MakeTextureSet({list.front()});
    }
    return set;
}

const TextureSet& DocumentResources::GetModuleTextureSet(const FileLinkKey& key) {
    TextureSet& set = LoadedSet(key);
    if (!set.empty()) {
        return set;
    }
    const std::optional<std::uint32_t> id = ResourceId(key);
    const ResourceModule* module = id ? cache_.GetModule(key.path) : nullptr;
    // No id, no module, or no picture resource returns the empty set, which stays empty and is
    // looked up again on the next call.
    const auto pack = module != nullptr ? module->Find(ResourceType::Picture, *id) : std::nullopt;
    if (!pack) {
        return set;
    }
    // The pack: a count and that many frame times, then a count and that many entries.
    std::vector<float> times;
    std::vector<ResourceEntry> entries;
    try {
        ResourceBuffer buffer(*pack);
        DS_IOF_R<ResourceBuffer> archive(buffer);
        const std::uint32_t timeCount = archive.Count();
        for (std::uint32_t i = 0; i < timeCount; ++i) {
            // Each stored time is read as an unsigned integer and converted to float.
            times.push_back(static_cast<float>(archive.Unsigned()));
        }
        const std::uint32_t entryCount = archive.Count();
        for (std::uint32_t i = 0; i < entryCount; ++i) {
            ResourceEntry entry;
            archive.ReadResourceEntry(entry);
            entries.push_back(std::move(entry));
        }
    } catch (const FormatError& error) {
        if (DiagnosticsEnabled()) {
            Diagnose("image sequence " + LinkName(key) + " is damaged: " + error.what());
        }
        // A damaged pack is not cached: the empty set is returned, and the next request parses the
        // pack again.
        return set;
    }
    set = MakeTextureSet(entries);
    set.frameTimes = std::move(times);
    // A list handed out before is left as it is, so its entries stay put.
    if (std::vector<ResourceEntry>& list = fileData_[key]; list.empty()) {
        list = std::move(entries);
    }
    return set;
}

gfx::Effect DocumentResources::GetEffect(const FileLinkKey& key) {
    if (const auto it = effects_.find(key); it != effects_.end()) {
        // Failed outcomes are cached too, so an effect that does not compile is not compiled again
        // for the same key.
        return it->second;
    }
    auto compile = [&](std::span<const std::uint8_t> bytes) {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Text resources often end with a terminating NUL.
        while (!text.empty() && text.back() == '\0') {
            text.remove_suffix(1);
        }
        std::string errors;
        gfx::Effect effect = device_.createEffect(text, &errors);
        if (!effect && DiagnosticsEnabled()) {
            Diagnose("effect " + LinkName(key) + " not made: " + errors);
        }
        return effect;
    };

    std::vector<ResourceEntry>& list = fileData_[key];
    bool fromModule = false;
    if (list.empty() && (NamesResourceModule(key) || key.path.empty())) {
        // A module link reads its effect from the module's Data resource and, through fromModule,
        // skips the fallback below, which would look up the same resource again.
        AddModuleEntry(list, key, ResourceType::Data);
        fromModule = true;
    }
    gfx::Effect effect;
    // An entry with no bytes, such as a module entry whose resource is missing, is not compiled.
    if (!list.empty() && !list.front().data.empty()) {
        effect = compile(list.front().data);
    }
    // Documents carry effects compiled for another program; the module the
    // link names (the shared module, for documents) holds our own program
    // under the same id.
    const std::optional<std::uint32_t> id = ResourceId(key);
    const ResourceModule* module = id ? cache_.GetModule(key.path) : nullptr;
    if (!effect && !fromModule && module != nullptr) {
        if (const auto bytes = module->Find(ResourceType::Data, *id)) {
            effect = compile(*bytes);
        }
    }
    effects_[key] = effect;
    return effect;
}

std::shared_ptr<gfx::Font> DocumentResources::CreateFont(const Guid& key,
                                                         const FontMediaParam& font) {
    // Erasing first means that a failed create leaves no earlier font under the key.
    fonts_.erase(key);
    gfx::FontDesc desc;
    desc.height = font.height;
    desc.weight = font.weight;
    desc.italic = font.italic != 0;
    desc.face = ToUtf8(font.face);
    std::shared_ptr<gfx::Font> made = gfx::Font::create(desc);
    if (made) {
        fonts_[key] = made;
    }
    return made;
}

BrushMaskObject* DocumentResources::GetBrushObject(const Guid& key) {
    if (const auto it = brushObjects_.find(key); it != brushObjects_.end()) {
        return it->second.get();
    }
    const auto brush = brushPictures_.find(key);
    if (brush == brushPictures_.end()) {
        return nullptr;
    }
    // The mask is made at the default size. If the picture bytes do not decode, the object is
    // still kept, with an empty mask, so the result is not null.
    auto& slot = brushObjects_[key];
    slot =
        std::make_unique<BrushMaskObject>(device_, cache_.LoadTextureBytes(brush->second).texture);
    return slot.get();
}

gfx::Texture DocumentResources::GetBrushTexture(const Guid& key) {
    const auto brush = brushPictures_.find(key);
    // Each call loads the bytes again and returns a new texture; nothing is kept.
    return brush == brushPictures_.end() ? gfx::Texture()
                                         : cache_.LoadTextureBytes(brush->second).texture;
}

LoadedMesh DocumentResources::GetMesh(const FileLinkKey& key) {
    LoadedMesh& record = meshes_[key];
    // A vertex count of 0 marks a load that has not happened or has failed, so the load is tried
    // again.
    if (record.vertexCount == 0) {
        const ResourceEntry* entry = GetFileData(key);
        if (entry != nullptr && !entry->data.empty()) {
            // kMeshVertexSize is passed to the mesh loader as the size of one vertex.
            record = cache_.LoadMeshBytes(entry->data, kMeshVertexSize);
        }
    }
    return record;
}

namespace {

void MakeRenderTarget(gfx::Device& device, RenderTargetRecord& record) {
    // The texture is made in the default pool, which is why ReleaseDeviceObjects drops it and
    // RestoreDeviceObjects makes it again.
    record.texture = device.createTexture(record.width, record.height, 1, gfx::usage::RenderTarget,
                                          gfx::Format::A8R8G8B8, gfx::Pool::Default);
    record.surface = record.texture.surface(0);
}

}  // namespace

RenderTargetRecord* DocumentResources::GetRenderTarget(const Guid& key, std::uint32_t width,
                                                       std::uint32_t height) {
    RenderTargetRecord& record = renderTargets_[key];
    // A call for 640x480 makes the target, a second call for 640x480 returns it unchanged, and a
    // call for 800x600 makes it again.
    if (!record.texture || record.width != width || record.height != height) {
        record.width = width;
        record.height = height;
        // The surface is level 0 of the texture, so it is released before the texture.
        record.surface.reset();
        record.texture.reset();
        // While the device is not Ok, the record keeps the new size with an empty texture, and
        // RestoreDeviceObjects makes the target later.
        if (device_.status() == gfx::DeviceStatus::Ok) {
            MakeRenderTarget(device_, record);
        }
    }
    return &record;
}

FileLinkKey DocumentResources::AddLegacyImage(std::vector<ResourceEntry> files,
                                              std::vector<float> frameTimes) {
    if (files.empty()) {
        return {};
    }
    const ResourceEntry& first = files.front();
    const FileLinkKey key = first.id != 0
                                ? FileLinkKey{first.module, static_cast<std::int64_t>(first.id)}
                                : FileLinkKey{first.name, legacyImages_++};
    TextureSet set = MakeTextureSet(files);
    if (files.size() > 1) {
        set.frameTimes = std::move(frameTimes);
    }
    // This stops LoadedSet from replacing the set below with one built from an earlier embedded
    // row.
    unloadedImages_.erase(key);
    textureSets_[key] = std::move(set);
    fileData_[key] = std::move(files);
    return key;
}

void DocumentResources::RestoreDeviceObjects() {
    // Masks and targets that survived (no reset since they were made) are kept.
    for (auto& [key, brush] : brushObjects_) {
        // Only objects that were released are made again; a surviving mask or target is not
        // rebuilt.
        if (!brush->texture()) {
            brush->Restore();
        }
    }
    for (auto& [key, target] : renderTargets_) {
        if (!target.texture) {
            MakeRenderTarget(device_, target);
        }
    }
}

void DocumentResources::ReleaseDeviceObjects() {
    for (auto& [key, brush] : brushObjects_) {
        brush->Release();
    }
    for (auto& [key, target] : renderTargets_) {
        target.surface.reset();
        target.texture.reset();
    }
    for (auto& [key, effect] : effects_) {
        effect.releaseTextures();
    }
}

// Unlike the getters, this uses find, so a lookup never adds an entry.
const std::vector<ResourceEntry>* DocumentResources::FileEntries(const FileLinkKey& key) const {
    const auto it = fileData_.find(key);
    return it != fileData_.end() ? &it->second : nullptr;
}

}  // namespace lumivane
