/*
 * Covers DocumentResources, which turns a document's stored tables into device objects on a
 * NullDevice. The tables hold embedded pictures, frame times, saved files and brushes. Nothing is
 * decoded at construction; each link is loaded on its first request and the result is kept, so
 * repeated requests return the same set, effect, mesh or brush. Links whose path ends in ".dll",
 * and links with an empty path, are served from module resources; the program's own resources come
 * from SetOwnResources. That is process-wide state, so each test sets it and then clears it.
 * Creation and sharing are checked by counting the calls the NullDevice records.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/archive_writer.h"
#include "document/document_resources.h"
#include "platform/gfx/image.h"
#include "platform/gfx/null_device.h"

namespace lumivane {
namespace {

// A PNG made from 0xAARRGGBB pixels, through a temporary file.
ByteVector Png(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> pixels) {
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    const std::string path =
        ::testing::TempDir() + "lumivane-docres-" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(gfx::writePng(gfx::Image{width, height, std::move(pixels)}, path));
    std::ifstream in(path, std::ios::binary);
    ByteVector bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    return bytes;
}

// One colour fills every pixel; the tests only look at the picture's size.
ByteVector Picture(std::uint32_t width, std::uint32_t height) {
    return Png(width, height, std::vector<std::uint32_t>(std::size_t{width} * height, 0xFF336699));
}

ByteVector Text(const std::string& text) {
    return ByteVector(text.begin(), text.end());
}

// Size is set to the data length; the module-file checks below expect size to equal data.size()
// for entries built by DocumentResources too.
ResourceEntry Embedded(const ds_string& name, const ByteVector& data) {
    ResourceEntry entry;
    entry.name = name;
    entry.data = data;
    entry.size = static_cast<std::uint32_t>(data.size());
    return entry;
}

constexpr const char* kEffect = R"(technique Main
 pass P
  fragment <<END
#version 330 core
uniform sampler2D Mask;
in vec4 v_tc0;
out vec4 c;
void main() { c = texture(Mask, v_tc0.xy); }
END
)";

// A flat 2 x 1 grid as a text .x file.
constexpr const char* kMesh =
    "xof 0302txt 0032\nMesh Grid {\n6;\n0.0;0.0;0.0;,\n1.0;0.0;0.0;,\n2.0;0.0;0.0;,\n"
    "0.0;1.0;0.0;,\n1.0;1.0;0.0;,\n2.0;1.0;0.0;;\n4;\n3;0,3,1;,\n3;1,3,4;,\n3;1,4,2;,\n"
    "3;2,4,5;;\n}\n";

// The numbers only make each key distinct; none of these paths is read from disk, and an unlisted
// path yields nothing.
const FileLinkKey kPhoto{u"C:\\pictures\\lake.jpg", 1300000000};
const FileLinkKey kSequence{u"C:\\pictures\\flame.png", 1300000001};
const FileLinkKey kDamaged{u"C:\\pictures\\broken.png", 1300000002};
const FileLinkKey kSingleWithTimes{u"C:\\pictures\\still.png", 1300000003};
const FileLinkKey kSound{u"C:\\sounds\\birds.wav", 1300000004};
const FileLinkKey kEffectFile{u"C:\\fx\\glow.fx", 1300000005};
// A compiled effect of another program under a module id we carry no program for.
const FileLinkKey kForeignEffect{u"common_res.dll", 9990};
// An empty path with number 41 resolves to the program's own resource 41, which the effect test
// provides as a fallback program.
const FileLinkKey kOwnForeignEffect{u"", 41};
const FileLinkKey kLeaf{u"C:\\meshes\\leaf.x", 1300000006};
const Guid kBrush = *Guid::Parse(u"{619BAD23-9E3A-47BF-8095-BF6A0512C203}");
const Guid kBrokenBrush = *Guid::Parse(u"{00000000-0000-0000-0000-000000000001}");

// Built fresh for each fixture, so every test starts with nothing decoded and no device calls
// made.
DS_DocResManager StoredTables() {
    DS_DocResManager stored;
    const ByteVector frame = Picture(4, 2);
    stored.images.push_back({kPhoto, {Embedded(u"lake.jpg", Picture(8, 4))}});
    stored.images.push_back(
        {kSequence,
         {Embedded(u"f0.png", frame), Embedded(u"f1.png", frame), Embedded(u"f2.png", frame)}});
    // A damaged first frame keeps its place; the pictures after it still load.
    stored.images.push_back(
        {kDamaged, {Embedded(u"broken.png", Text("not a picture")), Embedded(u"ok.png", frame)}});
    stored.images.push_back({kSingleWithTimes, {Embedded(u"still.png", frame)}});
    // Three times for the three frames of kSequence, kept in the same order as the frames.
    stored.frameTimes.push_back({kSequence, {0.5f, 0.25f, 1.0f}});
    // A time for a single-picture link, which the frame-order test expects to be dropped.
    stored.frameTimes.push_back({kSingleWithTimes, {2.0f}});
    stored.savedFiles.push_back({kSound, {Embedded(u"birds.wav", Text("RIFF...."))}});
    stored.savedFiles.push_back({kEffectFile, {Embedded(u"glow.fx", Text(kEffect))}});
    // Compiled for another program: not our effect format.
    stored.savedFiles.push_back(
        {kForeignEffect, {Embedded(u"", ByteVector{0x01, 0x09, 0xFF, 0xFE, 0x00})}});
    stored.savedFiles.push_back({kOwnForeignEffect, {Embedded(u"", ByteVector{0x01, 0x09})}});
    stored.savedFiles.push_back({kLeaf, {Embedded(u"leaf.x", Text(kMesh))}});
    // A picture link listed again among the files keeps its picture.
    stored.savedFiles.push_back({kPhoto, {Embedded(u"other.bin", Text("x"))}});
    stored.brushes.push_back({kBrush, u"", 1, NamedBlob{u"", Picture(8, 8), 0}});
    // Bytes that are no picture, so this brush must give an object without a mask.
    stored.brushes.push_back({kBrokenBrush, u"", 1, NamedBlob{u"", Text("damaged"), 0}});
    return stored;
}

// rfind(prefix, 0) == 0 holds only when the call's text begins with the prefix, so "createTexture"
// also counts calls with any arguments after it.
std::size_t CallsStartingWith(const gfx::NullDevice& device, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(device.calls().begin(), device.calls().end(),
                      [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

class DocumentResourcesTest : public ::testing::Test {
  protected:
    // Declaration order matters: members are built in this order and each later one takes the one
    // before it by reference.
    gfx::NullDevice device{64, 64};
    ResourceCache cache{device};
    DocumentResources resources{StoredTables(), device, cache};
};

// A link names a module only when the text after its last dot is "dll" in any letter case. That
// dot must also come after the last backslash: "C:\a.dll\b" is no module, and neither is "dll"
// with no dot.
TEST(DocumentResourcesModuleNames, ExtensionIsTheTextAfterTheLastDot) {
    const struct {
        const char16_t* path;
        bool module;
    } cases[] = {
        {u"common_res.dll", true},
        {u"COMMON_RES.DLL", true},
        {u"effects.DlL", true},
        {u"x.dll.png", false},
        {u"C:\\a.dll\\b", false},
        {u"dll", false},
        {u"", false},
        {u"x.dlls", false},
        {u"a.b.dll", true},
        {u"C:\\v1.2\\common_res.dll", true},
        {u"C:\\pictures\\a.jpg", false},
    };
    for (const auto& c : cases) {
        // The number 5 plays no part; only the path decides.
        EXPECT_EQ(NamesResourceModule(FileLinkKey{c.path, 5}), c.module) << ToUtf8(c.path);
    }
}

// Embedded pictures give one texture per entry in stored order; the size comes from the picture
// itself.
TEST_F(DocumentResourcesTest, EmbeddedPicturesBecomeTextureSetsInFrameOrder) {
    const TextureSet& photo = resources.GetTextureSet(kPhoto);
    ASSERT_EQ(photo.textures.size(), 1u);
    EXPECT_TRUE(photo.textures[0]);
    EXPECT_EQ(photo.width, 8u);
    EXPECT_EQ(photo.height, 4u);
    // The aspect is height over width: 4 / 8 = 0.5.
    EXPECT_EQ(photo.aspect, 0.5f);
    EXPECT_TRUE(photo.frameTimes.empty());

    const TextureSet& sequence = resources.GetTextureSet(kSequence);
    ASSERT_EQ(sequence.textures.size(), 3u);
    EXPECT_NE(sequence.textures[0], sequence.textures[1]) << "one texture per frame";
    EXPECT_EQ(sequence.frameTimes, (std::vector<float>{0.5f, 0.25f, 1.0f}));

    EXPECT_TRUE(resources.GetTextureSet(kSingleWithTimes).frameTimes.empty())
        << "frame times belong to sequences only";

    // The pictures' files stay available, and an embedded picture wins over a
    // file listed under the same link.
    const ResourceEntry* file = resources.GetFileData(kPhoto);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name, u"lake.jpg");
    ASSERT_NE(resources.FileEntries(kSequence), nullptr);
    EXPECT_EQ(resources.FileEntries(kSequence)->size(), 3u);
}

// Nothing is decoded before an item asks: a scene shows its first slide
// without waiting for the pictures of the others.
TEST_F(DocumentResourcesTest, PicturesAndBrushesBecomeTexturesOnTheirFirstRequest) {
    // Construction decodes nothing, so the device has made no texture yet.
    EXPECT_EQ(CallsStartingWith(device, "createTexture"), 0u);
    resources.GetTextureSet(kPhoto);
    EXPECT_EQ(CallsStartingWith(device, "createTexture"), 1u);
    resources.GetTextureSet(kPhoto);
    resources.GetModuleTextureSet(kPhoto);  // the embedded picture, not a pack
    EXPECT_EQ(CallsStartingWith(device, "createTexture"), 1u);
    ASSERT_NE(resources.GetBrushObject(kBrush), nullptr);
    // Asking for the brush makes two textures, its picture and its 512-square mask, so the count
    // goes from 1 to 3.
    EXPECT_EQ(CallsStartingWith(device, "createTexture"), 3u) << "the brush picture and its mask";
}

// The damaged first entry stays in place as an empty texture, so the frames keep their positions.
TEST_F(DocumentResourcesTest, DamagedPictureLeavesAnEmptyEntryAndTheRestLoads) {
    const TextureSet& set = resources.GetTextureSet(kDamaged);
    ASSERT_EQ(set.textures.size(), 2u);
    EXPECT_FALSE(set.textures[0]);
    EXPECT_TRUE(set.textures[1]);
    // The size stays 0 even though the second frame is 4 x 2, so the set's size is taken only from
    // its first frame.
    EXPECT_EQ(set.width, 0u) << "no size for a frame that did not load";
    EXPECT_TRUE(resources.GetTextureSet(kPhoto).textures[0]);
}

TEST_F(DocumentResourcesTest, TwoItemsOnOneLinkShareTheSetAndTheEffect) {
    // Checks both an embedded link and a module link: the second request returns the same set and
    // makes no new texture.
    for (const FileLinkKey& key : {kPhoto, FileLinkKey{u"common_res.dll", 6}}) {
        const TextureSet& first = resources.GetTextureSet(key);
        const std::size_t made = CallsStartingWith(device, "createTexture");
        const TextureSet& second = resources.GetTextureSet(key);
        EXPECT_EQ(&first, &second) << ToUtf8(key.path);
        EXPECT_EQ(CallsStartingWith(device, "createTexture"), made);
    }

    const gfx::Effect first = resources.GetEffect(kEffectFile);
    ASSERT_TRUE(first);
    EXPECT_EQ(resources.GetEffect(kEffectFile), first);
    // One effect is compiled per link, however many times it is asked for.
    EXPECT_EQ(CallsStartingWith(device, "createEffect"), 1u);
}

TEST_F(DocumentResourcesTest, ModuleLinksLoadTheModulePicture) {
    const FileLinkKey key{u"common_res.dll", 5};
    const TextureSet& set = resources.GetTextureSet(key);
    ASSERT_EQ(set.textures.size(), 1u);
    EXPECT_TRUE(set.textures[0]);
    // The size is that of the module's picture, not of anything stored in the document.
    EXPECT_EQ(set.width, 1024u);
    EXPECT_EQ(set.height, 768u);
    const std::vector<ResourceEntry>* files = resources.FileEntries(key);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->size(), 1u);
    // The file entry for a module link records the module and resource id and carries no name.
    EXPECT_EQ(files->front().module, u"common_res.dll");
    EXPECT_EQ(files->front().id, 5u);
    EXPECT_TRUE(files->front().name.empty());

    // "x.dll.png" is a file from disk, not a module: nothing to load.
    EXPECT_TRUE(resources.GetTextureSet(FileLinkKey{u"C:\\x.dll.png", 5}).empty());
}

TEST_F(DocumentResourcesTest, EmptyLinkAsksForAnEntryWithEmptyModuleAndName) {
    static const ByteVector kOwnPicture = Picture(16, 16);
    static const ModuleResource kOwn[] = {{7, ResourceType::Picture, kOwnPicture}};
    SetOwnResources(kOwn);
    const FileLinkKey key{u"", 7};
    const TextureSet& set = resources.GetTextureSet(key);
    // Cleared before the assertions, because a failing ASSERT leaves the test at once and would
    // otherwise leave own resources set for later tests.
    SetOwnResources({});
    ASSERT_EQ(set.textures.size(), 1u);
    EXPECT_TRUE(set.textures[0]);
    EXPECT_EQ(set.width, 16u);
    const std::vector<ResourceEntry>* files = resources.FileEntries(key);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->size(), 1u);
    EXPECT_TRUE(files->front().module.empty());
    EXPECT_TRUE(files->front().name.empty());
    EXPECT_EQ(files->front().id, 7u);
}

TEST_F(DocumentResourcesTest, FileDataOfMissingLinksIsNull) {
    const ResourceEntry* sound = resources.GetFileData(kSound);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->data, Text("RIFF...."));

    const FileLinkKey notEmbedded{u"C:\\sounds\\rain.wav", 99};
    EXPECT_EQ(resources.GetFileData(notEmbedded), nullptr);
    // A missing link stays null on later requests as well.
    EXPECT_EQ(resources.GetFileData(notEmbedded), nullptr) << "asked again";
    EXPECT_TRUE(resources.GetTextureSet(notEmbedded).empty());

    // Module links get their file from the module's picture resources; a
    // missing module or resource leaves the file without bytes.
    const struct {
        FileLinkKey key;
        bool bytes;
    } modules[] = {
        {{u"common_res.dll", 6}, true},
        {{u"common_res.dll", 9999}, false},
        {{u"other.dll", 6}, false},
    };
    // A module link always gets an entry; it holds bytes only when the module and the resource id
    // both exist, and its size always matches its bytes.
    for (const auto& c : modules) {
        const ResourceEntry* entry = resources.GetFileData(c.key);
        ASSERT_NE(entry, nullptr) << ToUtf8(c.key.path) << " #" << c.key.number;
        EXPECT_EQ(!entry->data.empty(), c.bytes) << ToUtf8(c.key.path) << " #" << c.key.number;
        EXPECT_EQ(entry->size, entry->data.size());
    }
}

TEST_F(DocumentResourcesTest, EffectsComeFromTheirFileOrTheModuleOnce) {
    // An embedded effect of another program is used without loading the
    // module's file; with no program of ours for it there is no effect, and
    // the outcome is kept.
    EXPECT_FALSE(resources.GetEffect(kForeignEffect));
    EXPECT_FALSE(resources.GetEffect(kForeignEffect));
    // Only one effect creation is tried across both requests, so a failed outcome is also kept and
    // not retried.
    EXPECT_EQ(CallsStartingWith(device, "createEffect"), 1u);
    // The embedded entry stays the link's only file; the module's file is not added.
    EXPECT_EQ(resources.FileEntries(kForeignEffect)->size(), 1u);

    // A module link without a file takes the module's effect program, and an
    // embedded file of another program falls back to it.
    static const std::string kProgram = kEffect;
    static const std::span<const std::uint8_t> kProgramBytes{
        reinterpret_cast<const std::uint8_t*>(kProgram.data()), kProgram.size()};
    // Two own Data resources with the same program: 40 for a link with no file, 41 as the fallback
    // for kOwnForeignEffect.
    static const ModuleResource kOwn[] = {{40, ResourceType::Data, kProgramBytes},
                                          {41, ResourceType::Data, kProgramBytes}};
    SetOwnResources(kOwn);
    const gfx::Effect own = resources.GetEffect(FileLinkKey{u"", 40});
    // kOwnForeignEffect's embedded bytes are not our effect format, so its effect comes from own
    // resource 41.
    const gfx::Effect fallback = resources.GetEffect(kOwnForeignEffect);
    SetOwnResources({});
    EXPECT_TRUE(own);
    EXPECT_TRUE(fallback);
    // The two links share a program but not an effect, since effects are kept per link.
    EXPECT_NE(own, fallback) << "one effect per link";
    EXPECT_EQ(resources.FileEntries(kOwnForeignEffect)->size(), 1u);
    // With no such resource, or no file at all, there is no effect.
    EXPECT_FALSE(resources.GetEffect(FileLinkKey{u"common_res.dll", 9999}));
    EXPECT_FALSE(resources.GetEffect(FileLinkKey{u"C:\\fx\\missing.fx", 1}));
}

TEST_F(DocumentResourcesTest, ModuleImageSequencePacks) {
    const ByteVector frame = Picture(4, 4);
    // The pack is written as a count and the frame times, then a count and the resource entries:
    // here times 1 and 3 and frames a.png and b.png.
    DS_IOF_W pack;
    pack.WriteCount(2);
    pack.WriteUnsigned(1);
    pack.WriteUnsigned(3);
    pack.WriteCount(2);
    pack.WriteResourceEntry(Embedded(u"a.png", frame));
    pack.WriteResourceEntry(Embedded(u"b.png", frame));
    static std::vector<std::uint8_t> whole;
    static std::vector<std::uint8_t> cut;
    whole = pack.Bytes();
    // Dropping the last 10 bytes leaves the second entry incomplete, so resource 101 is a pack
    // that does not read.
    cut.assign(whole.begin(), whole.end() - 10);
    static const ModuleResource kOwn[] = {{100, ResourceType::Picture, whole},
                                          {101, ResourceType::Picture, cut}};
    SetOwnResources(kOwn);

    const TextureSet& set = resources.GetModuleTextureSet(FileLinkKey{u"", 100});
    ASSERT_EQ(set.textures.size(), 2u);
    EXPECT_TRUE(set.textures[0] && set.textures[1]);
    // The frame times come from the pack itself, not from the document's frame-time table.
    EXPECT_EQ(set.frameTimes, (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(set.width, 4u);
    EXPECT_EQ(resources.FileEntries(FileLinkKey{u"", 100})->size(), 2u);
    // The set is kept, so a second request returns the same object.
    EXPECT_EQ(&resources.GetModuleTextureSet(FileLinkKey{u"", 100}), &set);

    // A cut pack, a missing id and an unknown module each give an empty set with no frame times.
    for (const FileLinkKey& empty :
         {FileLinkKey{u"", 101}, FileLinkKey{u"", 102}, FileLinkKey{u"other.dll", 100}}) {
        EXPECT_TRUE(resources.GetModuleTextureSet(empty).empty()) << empty.number;
        EXPECT_TRUE(resources.GetModuleTextureSet(empty).frameTimes.empty()) << empty.number;
    }
    SetOwnResources({});
}

TEST_F(DocumentResourcesTest, FontsAreKeptPerKeyAndReplaced) {
    FontMediaParam param;
    param.height = 20;
    param.face = u"DejaVu Sans";
    // Fonts are kept under the GUID passed in; the weight comes back as 700 though the parameters
    // set none.
    std::shared_ptr<gfx::Font> first = resources.CreateFont(kBrush, param);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->desc().height, 20);
    EXPECT_EQ(first->desc().weight, 700u);
    EXPECT_FALSE(first->desc().italic);
    EXPECT_EQ(first->desc().face, "DejaVu Sans");

    // Watches the first font without holding it; once the caller drops its reference, only the
    // resources could still keep it.
    const std::weak_ptr<gfx::Font> replaced = first;
    first.reset();
    param.italic = 1;
    const std::shared_ptr<gfx::Font> second = resources.CreateFont(kBrush, param);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->desc().italic);
    // Creating a font under the same key releases the font kept before it.
    EXPECT_TRUE(replaced.expired()) << "the font kept before is released";
}

TEST_F(DocumentResourcesTest, BrushObjectsAre512SquareAndSurviveReleaseAndRestore) {
    BrushMaskObject* brush = resources.GetBrushObject(kBrush);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(resources.GetBrushObject(kBrush), brush);
    const auto isSquare = [](const gfx::Texture& t) {
        return t && t.desc().width == 512 && t.desc().height == 512;
    };
    EXPECT_TRUE(isSquare(brush->texture()));
    // The mask is 512 square whatever the picture's size; the picture itself stays 8 wide.
    EXPECT_EQ(brush->source().desc().width, 8u);

    resources.ReleaseDeviceObjects();
    // Releasing device objects empties the mask but keeps the brush object; restoring remakes the
    // mask under the same pointer.
    EXPECT_FALSE(brush->texture());
    resources.RestoreDeviceObjects();
    EXPECT_TRUE(isSquare(brush->texture()));
    EXPECT_EQ(resources.GetBrushObject(kBrush), brush);

    EXPECT_EQ(resources.GetBrushObject(Guid{}), nullptr) << "no brush under that GUID";
    BrushMaskObject* broken = resources.GetBrushObject(kBrokenBrush);
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->texture()) << "a damaged brush picture gives no mask";
}

TEST_F(DocumentResourcesTest, MeshesComeFromTheLinksFileAndAreShared) {
    // The mesh is read from the link's saved file; the grid file has four triangles.
    const LoadedMesh leaf = resources.GetMesh(kLeaf);
    ASSERT_TRUE(leaf.vertexBuffer);
    EXPECT_EQ(leaf.faceCount, 4u);
    // A second request returns the same vertex buffer instead of loading the file again.
    EXPECT_EQ(resources.GetMesh(kLeaf).vertexBuffer, leaf.vertexBuffer);

    EXPECT_EQ(resources.GetMesh(FileLinkKey{u"C:\\meshes\\missing.x", 1}).vertexCount, 0u);
    // A missing file and bytes that are no mesh both give an empty mesh, with zero vertices.
    EXPECT_EQ(resources.GetMesh(kSound).vertexCount, 0u) << "bytes that are no mesh";
}

}  // namespace
}  // namespace lumivane
