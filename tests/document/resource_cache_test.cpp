/*
 * Tests ResourceCache on a NullDevice: loading textures and meshes from embedded bytes, files on
 * disk, named resource modules and the program's own resources, and which of these are shared.
 * Embedded bytes make a new object on every call. Files and module resources are loaded once and
 * then returned from the cache. A lookup that fails falls back to the entry's bytes, and a texture
 * that fails entirely still reports a default size. `SetOwnResources` sets process-wide state, so
 * each test that sets it clears it again with an empty list before it ends.
 * `ResourceCache::Current` follows the most recently constructed cache that is still alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/resource_cache.h"
#include "platform/gfx/null_device.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// A real picture to load: the shared module's 64 x 64 border texture.
ByteVector BorderPicture() {
    // Both lookups return handles that are dereferenced directly, so the test assumes this module
    // and its picture 6 are present.
    const auto bytes = FindResourceModule(u"common_res.dll")->Find(ResourceType::Picture, 6);
    return ByteVector(bytes->begin(), bytes->end());
}

// `size` is derived from the data length, so an entry given no bytes has size 0 and can load only
// from its module or file.
ResourceEntry Entry(std::uint32_t id, const ds_string& module, const ds_string& name,
                    const ByteVector& data = {}) {
    ResourceEntry entry;
    entry.id = id;
    entry.module = module;
    entry.name = name;
    entry.data = data;
    entry.size = static_cast<std::uint32_t>(data.size());
    return entry;
}

// A flat grid of `columns` x `rows` quads, two triangles each, as a text .x file.
std::string GridMesh(int columns, int rows) {
    // Writes the vertex count first. A 10 x 5 grid has 11 * 6 = 66 vertices, one on each grid
    // corner at (c, r, 0).
    std::string x = "xof 0302txt 0032\nMesh Grid {\n" +
                    std::to_string((columns + 1) * (rows + 1)) + ";\n";
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            x += std::to_string(c) + ".0;" + std::to_string(r) + ".0;0.0;";
            // Each vertex ends with a comma except the last, which closes the list with ";;".
            x += (r == rows && c == columns) ? ";\n" : ",\n";
        }
    }
    // Writes the face count, two per cell: 10 x 5 gives 100.
    x += std::to_string(columns * rows * 2) + ";\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // `a` is the cell's lower-left vertex and `b` is the vertex one row above it. With 10
            // columns and r = c = 0: a = 0, b = 11, so the faces are (0, 11, 1) and (1, 11, 12).
            const int a = r * (columns + 1) + c;
            const int b = a + columns + 1;
            x += "3;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(a + 1) +
                 ";,\n";
            x += "3;" + std::to_string(a + 1) + "," + std::to_string(b) + "," +
                 std::to_string(b + 1) + ";";
            // Only the last face closes the face list with ";;". The others end with a comma.
            x += (r == rows - 1 && c == columns - 1) ? ";\n" : ",\n";
        }
    }
    return x + "}\n";
}

ByteVector Bytes(const std::string& text) { return ByteVector(text.begin(), text.end()); }

// Each test gets a fresh cache on a 64 x 64 null device. That cache becomes `Current()` when it is
// built.
class MeshesResourceCache : public ::testing::Test {
protected:
    gfx::NullDevice device{64, 64};
    ResourceCache cache{device};
};

// Current behaves like a stack: destroying `inner` restores the fixture's cache as current.
TEST_F(MeshesResourceCache, MostRecentCacheIsCurrent) {
    EXPECT_EQ(ResourceCache::Current(), &cache);
    {
        ResourceCache inner(device);
        EXPECT_EQ(ResourceCache::Current(), &inner);
    }
    EXPECT_EQ(ResourceCache::Current(), &cache);
}

// The name here is only a label. An entry with bytes is decoded from those bytes and not looked up
// by path.
TEST_F(MeshesResourceCache, EntryWithBytesLoadsEachTimeAndAFileOnce) {
    const ByteVector picture = BorderPicture();
    const ResourceEntry withBytes = Entry(0, u"", u"C:\\pictures\\border.png", picture);
    const TextureInfo first = cache.LoadTexture(withBytes);
    ASSERT_TRUE(first.texture);
    EXPECT_EQ(first.width, 64u);
    // The aspect is height over width, so a 64 x 64 picture gives 1.0.
    EXPECT_EQ(first.aspect, 1.0f);
    EXPECT_NE(cache.LoadTexture(withBytes).texture, first.texture) << "bytes are not cached";

    // The process id in the name keeps test runs that happen at the same time from sharing one
    // temporary file.
    const fs::path file = fs::temp_directory_path() / ("lumivane-cache-" + std::to_string(::getpid()) + ".png");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    }
    const ResourceEntry fromFile = Entry(0, u"", FromUtf8(file.string()));
    const TextureInfo loaded = cache.LoadTexture(fromFile);
    ASSERT_TRUE(loaded.texture);
    // The file is deleted before the second load. Getting the same texture back proves the second
    // load came from the cache and not from disk.
    fs::remove(file);
    EXPECT_EQ(cache.LoadTexture(fromFile).texture, loaded.texture) << "the file is loaded once";
}

// Module pictures are cached under module and id. The texture keeps the picture's 1024 x 768 size,
// so its aspect is 768 / 1024 = 0.75.
TEST_F(MeshesResourceCache, ModulePicturesAreSharedAndFallBackToTheEntrysBytes) {
    const TextureInfo a = cache.LoadTexture(Entry(5, u"common_res.dll", u""));
    ASSERT_TRUE(a.texture);
    EXPECT_EQ(a.width, 1024u) << "the picture's own size";
    EXPECT_EQ(a.height, 768u);
    EXPECT_EQ(a.aspect, 0.75f);
    EXPECT_EQ(a.texture.desc().width, 1024u);
    EXPECT_EQ(a.texture.desc().height, 768u) << "not enlarged";
    // Module names match regardless of case: the uppercase name returns the texture cached under
    // the lowercase one.
    EXPECT_EQ(cache.LoadTexture(Entry(5, u"COMMON_RES.DLL", u"")).texture, a.texture);

    // No resource 999 in the module: the entry's own bytes are used.
    const TextureInfo fallback = cache.LoadTexture(Entry(999, u"common_res.dll", u"", BorderPicture()));
    ASSERT_TRUE(fallback.texture);
    EXPECT_EQ(fallback.width, 64u);
    // Id 998 is also missing from the module, and this entry has no bytes to fall back on, so no
    // texture results.
    EXPECT_FALSE(cache.LoadTexture(Entry(998, u"common_res.dll", u"")).texture);
}

// Without a module and without bytes, the texture is empty but still reports 800 x 600, so aspect
// 600 / 800 = 0.75.
TEST_F(MeshesResourceCache, MissingModuleGivesTheDefaultSizeUnlessTheBytesLoad) {
    const TextureInfo orphan = cache.LoadTexture(Entry(5, u"other.dll", u""));
    EXPECT_FALSE(orphan.texture);
    EXPECT_EQ(orphan.width, 800u);
    EXPECT_EQ(orphan.height, 600u);
    EXPECT_EQ(orphan.aspect, 0.75f);

    const TextureInfo rescued = cache.LoadTexture(Entry(6, u"other.dll", u"", BorderPicture()));
    ASSERT_TRUE(rescued.texture);
    EXPECT_EQ(rescued.width, 64u);
}

TEST_F(MeshesResourceCache, OwnResourcesAreThePrograms) {
    // Static, so the bytes and the table stay valid for the rest of the test run.
    static const ByteVector kPicture = BorderPicture();
    static const ModuleResource kOwn[] = {{110, ResourceType::Picture, kPicture}};
    SetOwnResources(kOwn);
    const gfx::Texture own = cache.LoadOwnTexture(110);
    ASSERT_TRUE(own);
    // A 64 x 64 texture has levels 64, 32, 16, 8, 4, 2 and 1, which makes seven.
    EXPECT_EQ(own.desc().levels, 7u) << "a full mip chain for 64 x 64";
    EXPECT_EQ(cache.LoadOwnTexture(110), own);
    EXPECT_FALSE(cache.LoadOwnTexture(54)) << "any other id gives nothing";
    // An entry with no name and no module reads the program's own resources too.
    EXPECT_TRUE(cache.LoadTexture(Entry(110, u"", u"")).texture);
    // Clears the process-wide resources so later tests do not see id 110.
    SetOwnResources({});
}

TEST_F(MeshesResourceCache, MeshesOfAModuleAreSharedByIdAndBytesMakeTheirOwn) {
    static const ByteVector kGrid = Bytes(GridMesh(10, 5));
    static const ModuleResource kOwn[] = {{70, ResourceType::Picture, kGrid}};

    // Not in the module yet: nothing, and the failure is not remembered.
    EXPECT_FALSE(cache.LoadMesh(Entry(70, u"", u""), 32).vertexBuffer);
    SetOwnResources(kOwn);
    const LoadedMesh own = cache.LoadMesh(Entry(70, u"", u""), 32);
    // Cleared straight after the load. The later lookups for id 70 can then succeed only through
    // the mesh cache.
    SetOwnResources({});
    ASSERT_TRUE(own.vertexBuffer);
    EXPECT_EQ(own.faceCount, 100u);
    // Each face has three 16-bit indices, which is 6 bytes. 100 faces give 600 bytes.
    EXPECT_EQ(own.indexBuffer.size(), 600u) << "100 faces x 6 bytes";
    EXPECT_EQ(own.vertexBuffer.size(), own.vertexCount * 32);
    // The grid spans x 0 to 10 and y 0 to 5, so the centre is (5, 2.5, 0). The radius reaches a
    // corner: sqrt(5 * 5 + 2.5 * 2.5).
    EXPECT_NEAR(own.centre.x, 5.0f, 1e-4f);
    EXPECT_NEAR(own.radius, std::sqrt(25.0f + 6.25f), 1e-3f);
    // The same id from another module answers with the first mesh loaded.
    EXPECT_EQ(cache.LoadMesh(Entry(70, u"common_res.dll", u""), 32).vertexBuffer, own.vertexBuffer);

    // A module that cannot be found: the entry's bytes, made anew each time.
    const LoadedMesh fromBytes = cache.LoadMesh(Entry(71, u"other.dll", u"", kGrid), 32);
    ASSERT_TRUE(fromBytes.vertexBuffer);
    EXPECT_NE(cache.LoadMesh(Entry(71, u"other.dll", u"", kGrid), 32).vertexBuffer,
              fromBytes.vertexBuffer);

    // A 24-byte vertex stride is refused. Only 32 is accepted.
    EXPECT_FALSE(cache.LoadMeshBytes(kGrid, 24).vertexBuffer) << "only 32-byte vertices";
    // A header followed by a cut-off mesh body yields no mesh and does not throw.
    EXPECT_FALSE(cache.LoadMeshBytes(Bytes("xof 0302txt 0032\nMesh {"), 32).vertexBuffer);
}

// Entries of no module, as a scene document carries its meshes: embedded
// bytes or a file on disk load from those, even when the program's own
// resources hold a mesh under the same id.
TEST_F(MeshesResourceCache, EntriesOfNoModuleLoadTheirOwnBytesOrFile) {
    // The program's own id 0 holds a 1 x 1 grid of 2 faces, so a result of 12 faces proves the
    // entry's own data was used.
    static const ByteVector kOwnGrid = Bytes(GridMesh(1, 1));
    static const ModuleResource kOwn[] = {{0, ResourceType::Picture, kOwnGrid}};
    const ByteVector grid = Bytes(GridMesh(3, 2));
    const fs::path file =
        fs::temp_directory_path() / ("lumivane-mesh-" + std::to_string(::getpid()) + ".x");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any load reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(grid.data()),
                                                static_cast<std::streamsize>(grid.size()));
    const ds_string path = FromUtf8(file.string());
    SetOwnResources(kOwn);
    struct Case {
        const char* name;
        ResourceEntry entry;
    };
    const Case cases[] = {
        {"embedded bytes", Entry(0, u"", u"leaf.x", grid)},
        {"embedded bytes without a name", Entry(0, u"", u"", grid)},
        {"a file on disk", Entry(0, u"", path)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedMesh mesh = cache.LoadMesh(c.entry, 32);
        ASSERT_TRUE(mesh.vertexBuffer);
        // 3 x 2 cells at two faces each give 12.
        EXPECT_EQ(mesh.faceCount, 12u) << "the entry's own 3 x 2 grid, not the program's";
    }
    SetOwnResources({});
    fs::remove(file);
    // The mesh for this path was loaded in the loop, yet once the file is gone the load finds
    // nothing. Unlike a texture from a file, a mesh from a file is not served from a cache.
    EXPECT_FALSE(cache.LoadMesh(Entry(0, u"", path), 32).vertexBuffer) << "a file gone: nothing";
}

}  // namespace
}  // namespace lumivane
