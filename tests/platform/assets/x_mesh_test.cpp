/*
 * These tests load .x meshes in text, binary, compressed text and compressed binary form, and
 * check counts, normals, the bounding sphere, frame placement, texture coordinates, the vertex
 * limit and GPU buffer creation. They also check that damaged inputs fail with a message. BinaryX
 * builds a binary token stream through chained calls after a 16-byte header, and compress wraps
 * any uncompressed file in a single stored deflate block. Text fixtures are read from box.x under
 * LUMIVANE_TEST_DATA, or under the working directory when it is unset. missesPerTriangle scores
 * index orders with a simulated 32-entry LRU cache, before and after optimizeVertexCache.
 */
#include "platform/gfxutil/x_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/null_device.h"

namespace lumivane::gfx {
namespace {

using Bytes = std::vector<uint8_t>;

std::string dataPath(const std::string& name) {
    const char* root = std::getenv("LUMIVANE_TEST_DATA");
    // An unset variable falls back to ".", so fixtures then resolve relative to the directory the
    // tests run from.
    return std::string(root ? root : ".") + "/assets/" + name;
}

Bytes readFixture(const std::string& name) {
    std::ifstream in(dataPath(name), std::ios::binary);
    // If the file cannot be opened, the stream yields no characters and the result is an empty
    // vector.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes fromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Binary .x tokens.
class BinaryX {
  public:
    // The header is 16 bytes, and bytes 8 to 11 give the format ("bin " here, "txt " in text
    // files); compress reads and rewrites those four bytes.
    BinaryX() { append("xof 0302bin 0032"); }
    // A name is token 1, then a 32-bit length, then the raw characters with no terminator.
    BinaryX& name(const std::string& s) {
        word(1);
        dword(static_cast<uint32_t>(s.size()));
        append(s);
        return *this;
    }
    // An integer list is token 6, then a 32-bit count, then that many 32-bit values.
    BinaryX& ints(const std::vector<uint32_t>& v) {
        word(6);
        dword(static_cast<uint32_t>(v.size()));
        for (uint32_t x : v)
            dword(x);
        return *this;
    }
    BinaryX& floats(const std::vector<float>& v) {
        word(7);
        dword(static_cast<uint32_t>(v.size()));
        // Each float is written as its IEEE bit pattern, copied with memcpy into a uint32_t.
        for (float f : v) {
            uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            dword(bits);
        }
        return *this;
    }
    // Tokens 10 and 11 open and close a braced block.
    BinaryX& open() { return word(10); }
    BinaryX& close() { return word(11); }
    const Bytes& bytes() const { return bytes_; }

  private:
    // Every word, and each half of a dword, is written low byte first.
    BinaryX& word(uint16_t w) {
        bytes_.push_back(static_cast<uint8_t>(w));
        bytes_.push_back(static_cast<uint8_t>(w >> 8));
        return *this;
    }
    void dword(uint32_t d) {
        word(static_cast<uint16_t>(d));
        word(static_cast<uint16_t>(d >> 16));
    }
    void append(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    Bytes bytes_;
};

// The box of box.x without normals or texture coordinates: 8 vertices, 12 faces.
Bytes binaryBox() {
    BinaryX x;
    // This produces Frame Box { Mesh { … } }: each template keyword and object name is a separate
    // name token.
    x.name("Frame").name("Box").open().name("Mesh").open();
    // A count of 8, then 24 floats: the eight corners of a cube spanning −1..1.
    x.ints({8}).floats(
        {-1, -1, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1, -1, -1, 1, -1, 1, 1, 1, 1, 1, 1, -1, 1});
    // The face list is a count of 6, then six quads, each "4" followed by four corner indices (31
    // values), which the loader turns into 12 triangles.
    x.ints({6, 4, 0, 1, 2, 3, 4, 7, 6, 5, 4, 4, 4, 5, 1, 0,
            4, 3, 2, 6, 7, 4, 1, 5, 6, 2, 4, 4, 0, 3, 7});
    x.close().close();
    return x.bytes();
}

// The compressed form: the body after the header in one block of stored
// (uncompressed) deflate data.
Bytes compress(const Bytes& plain) {
    // The 16-byte header is kept, and its format field becomes "tzip" or "bzip" to match the
    // original "txt " or "bin ".
    Bytes out(plain.begin(), plain.begin() + 16);
    std::memcpy(out.data() + 8, std::memcmp(plain.data() + 8, "txt ", 4) == 0 ? "tzip" : "bzip", 4);
    const auto body = static_cast<uint16_t>(plain.size() - 16);
    auto put16 = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // After the header come the whole file's size as 32 bits (a low half and a zero high half, so
    // inputs stay under 65536 bytes), then the block's uncompressed size and its compressed size.
    // The compressed size is 2 for "CK", 5 for the stored-block header, plus the body.
    put16(plain.size());
    put16(0);
    put16(body);
    put16(2u + 5u + body);
    // With the 16-byte header and the three size fields, this 'C' lands at offset 24, the byte
    // damagedMeshes overwrites.
    out.push_back('C');
    out.push_back('K');
    // The stored block's LEN is followed by NLEN, its one's complement, which deflate readers
    // check against LEN.
    out.push_back(0x01);  // final block, stored
    put16(body);
    put16(static_cast<uint16_t>(~body));
    out.insert(out.end(), plain.begin() + 16, plain.end());
    return out;
}

// n separate triangles in text form: 3n vertices.
Bytes separateTriangles(uint32_t n) {
    // Triangle i uses the corners (i,0,0), (i,1,0) and (i,0,1), indexed 3i, 3i+1 and 3i+2, so no
    // vertex is shared. List entries are separated by "," and the last one ends with ";".
    std::string text = "xof 0302txt 0032\nMesh {\n" + std::to_string(3 * n) + ";\n";
    for (uint32_t i = 0; i < n; ++i) {
        const std::string x = std::to_string(i);
        text += x + ";0;0;," + x + ";1;0;," + x + ";0;1;" + (i + 1 < n ? "," : ";") + "\n";
    }
    text += std::to_string(n) + ";\n";
    for (uint32_t i = 0; i < n; ++i)
        text += "3;" + std::to_string(3 * i) + "," + std::to_string(3 * i + 1) + "," +
                std::to_string(3 * i + 2) + (i + 1 < n ? ";," : ";;") + "\n";
    return fromText(text + "}\n");
}

Vector3 faceNormal(const XMesh& mesh, uint32_t face) {
    const Vector3 a = mesh.vertices[mesh.indices[face * 3]].position;
    const Vector3 b = mesh.vertices[mesh.indices[face * 3 + 1]].position;
    const Vector3 c = mesh.vertices[mesh.indices[face * 3 + 2]].position;
    // The normal follows the winding a → b → c, so it shows which way each face points.
    return normalize(cross(b - a, c - a));
}

struct FormatCase {
    const char* name;
    Bytes (*bytes)();
    uint32_t vertices;
    uint32_t faces;
};

class AssetsXMeshFormats : public ::testing::TestWithParam<FormatCase> {};

// All indices must be in range, every normal must have unit length, and every position must lie
// within the sphere, with 1e-6 relative slack.
TEST_P(AssetsXMeshFormats, LoadsCountsBuffersAndSphere) {
    const FormatCase& c = GetParam();
    std::string error;
    const auto mesh = loadXMesh(c.bytes(), &error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->vertexCount(), c.vertices);
    EXPECT_EQ(mesh->faceCount(), c.faces);
    for (uint16_t index : mesh->indices)
        ASSERT_LT(index, mesh->vertexCount());
    for (const MeshVertex& v : mesh->vertices) {
        EXPECT_NEAR(length(v.normal), 1.0f, 1e-5f);
        EXPECT_LE(length(v.position - mesh->sphere.centre), mesh->sphere.radius * (1 + 1e-6f));
    }

    int64_t liveAtStart = liveObjectCount();
    {
        NullDevice device(64, 64);
        MeshBuffers buffers = createMeshBuffers(device, *mesh);
        ASSERT_TRUE(buffers.vertexBuffer && buffers.indexBuffer);
        // Each face takes 6 bytes of index buffer (three 16-bit indices) and each vertex 32 bytes,
        // and the index buffer's contents must match mesh->indices byte for byte.
        EXPECT_EQ(buffers.indexBuffer.size(), c.faces * 6);
        EXPECT_EQ(buffers.vertexBuffer.size(), c.vertices * 32);
        EXPECT_EQ(buffers.faceCount, c.faces);
        const void* stored = buffers.indexBuffer.lock();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(std::memcmp(stored, mesh->indices.data(), c.faces * 6), 0);
        buffers.indexBuffer.unlock();
    }
    EXPECT_EQ(liveObjectCount(), liveAtStart);
}

INSTANTIATE_TEST_SUITE_P(
    All, AssetsXMeshFormats,
    ::testing::Values(FormatCase{"Text", [] { return readFixture("box.x"); }, 27, 13},
                      FormatCase{"Binary", binaryBox, 8, 12},
                      FormatCase{"CompressedText", [] { return compress(readFixture("box.x")); },
                                 27, 13},
                      FormatCase{"CompressedBinary", [] { return compress(binaryBox()); }, 8, 12}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AssetsXMesh, FramesPlaceTheirMeshesAndKeepTheirFaces) {
    const auto mesh = loadXMeshFile(dataPath("box.x"));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->frames.size(), 2u);
    const MeshFrame& box = mesh->frames[0];
    const MeshFrame& lid = mesh->frames[1];
    EXPECT_EQ(box.name, "Box");
    EXPECT_EQ(box.parent, -1);
    EXPECT_EQ(box.firstFace, 0u);
    EXPECT_EQ(box.faceCount, 12u);
    EXPECT_EQ(lid.name, "Lid");
    EXPECT_EQ(lid.parent, 0);
    EXPECT_EQ(lid.firstFace, 12u);
    EXPECT_EQ(lid.faceCount, 1u);
    // The lid's combined transform is the box's (1, 2, 3) followed by its own (0, 3, 0), which
    // gives (1, 5, 3).
    EXPECT_EQ(lid.local, translation(0, 3, 0));
    EXPECT_EQ(lid.combined, translation(1, 5, 3));

    // The box's corners moved by (1, 2, 3); the lid's triangle by (1, 5, 3).
    for (uint32_t f = 0; f < mesh->faceCount(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const Vector3 p = mesh->vertices[mesh->indices[f * 3 + k]].position;
            // The box's corners are ±1 around (1, 2, 3), so the three distances from that centre
            // sum to exactly 3.
            if (f < 12)
                EXPECT_NEAR(std::abs(p.x - 1) + std::abs(p.y - 2) + std::abs(p.z - 3), 3.0f, 1e-6f);
            else
                EXPECT_GE(p.y, 5.0f);
        }
    }
}

TEST(AssetsXMesh, NormalsFollowTheFilesSplitsAndPointOutwards) {
    // Split per side: every vertex normal is its face's normal, and the box's
    // faces point away from its centre (1, 2, 3).
    const auto split = loadXMesh(readFixture("box.x"));
    ASSERT_TRUE(split);
    for (uint32_t f = 0; f < 12; ++f) {
        const Vector3 n = faceNormal(*split, f);
        const Vector3 p = split->vertices[split->indices[f * 3]].position;
        // For a point on a side of a 2-unit cube, its offset from the centre along that side's
        // outward normal is 1, so any value above 0.9 shows the face points outward.
        EXPECT_GT(dot(n, p - Vector3{1, 2, 3}), 0.9f) << "face " << f;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(dot(split->vertices[split->indices[f * 3 + k]].normal, n), 1.0f, 1e-5f);
    }

    // Shared corners: three sides at right angles weigh the same, so each
    // normal points along the corner's diagonal.
    const auto shared = loadXMesh(binaryBox());
    ASSERT_TRUE(shared);
    for (const MeshVertex& v : shared->vertices) {
        const Vector3 diagonal = normalize(v.position - shared->sphere.centre);
        // Each of the binary box's corners is shared by three perpendicular sides. Their equally
        // weighted normals average to the corner's diagonal, and the radius is the corner distance
        // √3.
        EXPECT_NEAR(dot(v.normal, diagonal), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(shared->sphere.radius, std::sqrt(3.0f), 1e-5f);
}

TEST(AssetsXMesh, TextureCoordinatesKeepTheFilesOrientation) {
    const auto mesh = loadXMesh(readFixture("box.x"));
    ASSERT_TRUE(mesh);
    // Corner (-1, 1, -1) of the front side (placed at (0, 3, 2)) has (0, 0).
    bool found = false;
    for (uint32_t f = 0; f < 12; ++f) {
        // Only faces whose normal has z near −1 are checked. The file's corner (−1, 1, −1), moved
        // by (1, 2, 3), appears as (0, 3, 2), and (0, 0) there shows the v coordinate was not
        // flipped.
        if (faceNormal(*mesh, f).z > -0.5f)
            continue;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = mesh->vertices[mesh->indices[f * 3 + k]];
            if (v.position == Vector3{0, 3, 2}) {
                EXPECT_EQ(v.texCoord, (Vector2{0, 0}));
                found = true;
            }
        }
    }
    EXPECT_TRUE(found);
}

TEST(AssetsXMesh, IndexLimitBoundsTheVertexCount) {
    // kMaxMeshVertices / 3 separate triangles give exactly kMaxMeshVertices vertices, so the limit
    // itself is accepted and one more triangle is refused with a message.
    const auto largest = loadXMesh(separateTriangles(kMaxMeshVertices / 3));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->vertexCount(), kMaxMeshVertices);

    std::string error;
    EXPECT_FALSE(loadXMesh(separateTriangles(kMaxMeshVertices / 3 + 1), &error));
    EXPECT_NE(error, "");
}

std::vector<Bytes> damagedMeshes() {
    const Bytes text = readFixture("box.x");
    const Bytes binary = binaryBox();
    Bytes badBlock = compress(binary);
    // Offset 24 is the 'C' of the block marker in compress's layout.
    badBlock[24] = 'X';  // the block's "CK"
    Bytes hugeBinaryCount = binary;
    // The vertex count (the first integer list's only value) made enormous.
    const uint8_t mesh[] = {6, 0, 1, 0, 0, 0, 8, 0, 0, 0};
    auto at = std::search(hugeBinaryCount.begin(), hugeBinaryCount.end(), std::begin(mesh),
                          std::end(mesh));
    // Bytes 6 to 9 are the count's little-endian value; setting them to F0 00 00 7F makes it
    // 0x7F0000F0.
    at[6] = 0xF0;
    at[9] = 0x7F;
    // Beyond the commented ones, the cases are: no bytes, a bare header, text with no header, text
    // and binary cut in half, and the bad block marker. Then come huge vertex, face and normal
    // counts, a face index of 7 with only 3 vertices, and a frame with no mesh.
    return {
        {},
        fromText("xof 0302txt 0032"),
        fromText("not a mesh at all, just some words"),
        Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.size() / 2)),
        Bytes(binary.begin(), binary.begin() + static_cast<std::ptrdiff_t>(binary.size() / 2)),
        badBlock,
        hugeBinaryCount,
        fromText("xof 0302txt 0032\nMesh { 4000000000; 0.0;0.0;0.0;; 1; 3; 0,1,2;; }\n"),
        fromText("xof 0302txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; "
                 "3000000000; 3; 0,1,2;; }\n"),
        fromText(
            "xof 0302txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3; 0,1,2;; "
            "MeshNormals { 400000000; 0.0;0.0;1.0;; 1; 3; 0,0,0;; } }\n"),
        fromText("xof 0302txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; "
                 "1; 3; 0,1,7;; }\n"),
        fromText("xof 0302txt 0032\nFrame Empty { }\n"),
        // A count written negative, which the importer reads as a huge unsigned one.
        fromText("xof 0302txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; "
                 "-1; 3; 0,1,2;; }\n"),
        // A face without corners: Assimp's triangulation aborted the process on it.
        fromText("xof 0302txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; "
                 "2; 3; 0,1,2;, 0;; }\n"),
    };
}

TEST(AssetsXMesh, DamagedDataGivesNothing) {
    const std::vector<Bytes> cases = damagedMeshes();
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string error;
        // Every case must both fail and leave a non-empty error message.
        EXPECT_FALSE(loadXMesh(cases[i], &error)) << "case " << i;
        EXPECT_NE(error, "") << "case " << i;
    }
    // dataPath("") ends in "/assets/", a directory.
    EXPECT_FALSE(loadXMeshFile(dataPath("")));  // a directory
    EXPECT_FALSE(loadXMeshFile(dataPath("missing.x")));

    NullDevice device(64, 64);
    // An empty mesh is expected to produce neither buffer.
    const MeshBuffers none = createMeshBuffers(device, XMesh{});
    EXPECT_FALSE(none.vertexBuffer || none.indexBuffer);
}

// Average cache misses per triangle with an LRU cache of 32 vertices.
double missesPerTriangle(const std::vector<uint32_t>& indices) {
    std::array<uint32_t, 32> cache{};  // most recent first
    size_t cached = 0;
    int misses = 0;
    for (uint32_t v : indices) {
        auto end = cache.begin() + static_cast<std::ptrdiff_t>(cached);
        auto it = std::find(cache.begin(), end, v);
        // On a miss the cache grows up to 32 entries and the value overwrites the last slot, which
        // is the least recently used one once the cache is full. On a hit or a miss, the rotate
        // then moves that entry to the front.
        if (it == end) {
            ++misses;
            if (cached < cache.size())
                ++cached;
            it = cache.begin() + static_cast<std::ptrdiff_t>(cached) - 1;
            *it = v;
        }
        std::rotate(cache.begin(), it, it + 1);
    }
    // The miss count is divided by the number of triangles, three indices each.
    return static_cast<double>(misses) / static_cast<double>(indices.size() / 3);
}

TEST(AssetsXMesh, CacheOrderKeepsTrianglesAndCutsMisses) {
    // A 40 × 40 grid of quads in a scrambled order.
    constexpr uint32_t kSide = 41;
    // The 41 × 41 vertex grid gives 40 × 40 quads, each split into two triangles with the same
    // winding: 3200 triangles over 1681 vertices.
    std::vector<std::array<uint32_t, 3>> triangles;
    for (uint32_t y = 0; y + 1 < kSide; ++y) {
        for (uint32_t x = 0; x + 1 < kSide; ++x) {
            const uint32_t v = y * kSide + x;
            triangles.push_back({v, v + kSide, v + 1});
            triangles.push_back({v + 1, v + kSide, v + kSide + 1});
        }
    }
    uint32_t state = 12345;
    // A Fisher–Yates shuffle driven by a fixed-seed linear congruential step, with the low 8 bits
    // dropped, gives the same scrambled order on every run.
    for (size_t i = triangles.size() - 1; i > 0; --i) {
        state = state * 214013 + 2531011;
        std::swap(triangles[i], triangles[(state >> 8) % (i + 1)]);
    }
    std::vector<uint32_t> indices;
    for (const auto& t : triangles)
        indices.insert(indices.end(), t.begin(), t.end());

    std::vector<uint32_t> optimised = indices;
    // The list is reordered in place, and the vertex count passed is the grid's 1681.
    optimizeVertexCache(optimised, kSide * kSide);

    // Same triangles, same winding (each may not be rotated), new order.
    auto canonical = [](const std::vector<uint32_t>& list) {
        std::vector<std::array<uint32_t, 3>> out;
        for (size_t i = 0; i < list.size(); i += 3) {
            std::array<uint32_t, 3> t{list[i], list[i + 1], list[i + 2]};
            // Rotating each triangle so its smallest index leads keeps its winding, since a
            // rotation, unlike a reversal, does not change it. Sorting then makes the comparison
            // ignore triangle order.
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            out.push_back(t);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(canonical(optimised), canonical(indices));
    // The scrambled order is expected to miss more than 1.5 times per triangle and the optimised
    // order fewer than 0.8 times.
    EXPECT_GT(missesPerTriangle(indices), 1.5);
    EXPECT_LT(missesPerTriangle(optimised), 0.8);
}

}  // namespace
}  // namespace lumivane::gfx
