/*
 * Loads DirectX .x meshes. loadXMesh checks the header, inflates compressed files into their
 * uncompressed form, and pre-scans the tokens so that no declared element count exceeds the bytes
 * left. Assimp then parses, triangulates and converts the mesh to left-handed. Builder walks the
 * node tree depth first, recording each frame's matrices and face range and baking vertices into
 * world space. Normals are computed, each part's triangles are reordered for the vertex cache,
 * vertices are renumbered in first-use order and a bounding sphere is set; createMeshBuffers
 * copies the result into managed device buffers.
 */
#include "platform/gfxutil/x_mesh.h"

#include <sys/stat.h>
#include <zlib.h>

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <algorithm>
#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace lumivane::gfx {
namespace {

// Files above 256 MiB are refused, both before a file is read and for bytes already in memory.
constexpr size_t kMaxFileBytes = size_t{256} << 20;
// Decompressed data beyond this is refused; a mesh within the index limits is
// a few megabytes even as text.
constexpr size_t kMaxInflatedBytes = size_t{64} << 20;
// The .x header: magic "xof " at offset 0, a format tag at 8 ("txt ", "bin ", "tzip" or "bzip")
// and the float size at 12.
constexpr size_t kHeaderBytes = 16;

// Always returns false, so callers can write return fail(...) or ok = fail(...); a null error
// pointer is allowed.
bool fail(std::string* error, const char* reason) {
    if (error)
        *error = reason;
    return false;
}

// Little-endian reads; the caller must make sure the bytes exist.
uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t readU32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// --- Compressed files ------------------------------------------------------
// After the header: the total size (4 bytes), then blocks of [uncompressed
// size: 2][compressed size: 2]["CK"][raw deflate data], each block using the
// previous block's output as its dictionary. The result is handed on as the
// equivalent uncompressed file.
bool inflateMsZip(std::span<const uint8_t> in, std::vector<uint8_t>& out, std::string* error) {
    // The header is copied with its format tag rewritten: "tzip" becomes "txt " and anything else
    // "bin ". This relies on in holding at least kHeaderBytes, which loadXMesh checks before
    // calling.
    out.assign(in.begin(), in.begin() + kHeaderBytes);
    const char* plain = std::memcmp(in.data() + 8, "tzip", 4) == 0 ? "txt " : "bin ";
    std::memcpy(out.data() + 8, plain, 4);
    // The 4-byte total size after the header is skipped and never used.
    if (in.size() < kHeaderBytes + 4)
        return fail(error, "truncated compressed data");

    z_stream zs{};
    // Negative window bits select raw deflate, with no zlib header or checksum.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return fail(error, "cannot start decompression");
    bool ok = true;
    size_t pos = kHeaderBytes + 4;
    size_t previousStart = out.size();
    // Stops when fewer than 4 bytes remain for a block header; a shorter tail is ignored.
    while (ok && pos + 4 <= in.size()) {
        const uint16_t blockSize = readU16(in.data() + pos);
        const uint16_t packedSize = readU16(in.data() + pos + 2);
        pos += 4;
        // packedSize includes the two "CK" bytes, so it must be at least 2 and the block must end
        // inside the input.
        if (packedSize < 2 || pos + packedSize > in.size() || in[pos] != 'C' ||
            in[pos + 1] != 'K') {
            ok = fail(error, "damaged compressed block");
            break;
        }
        // Checked before the resize, so no block can grow the output past 64 MiB.
        if (out.size() + blockSize > kMaxInflatedBytes) {
            ok = fail(error, "decompressed data too large");
            break;
        }
        const size_t start = out.size();
        // Each block is a fresh deflate stream. The first block has start == previousStart, so it
        // gets no dictionary and never sees the header. Later blocks get exactly the previous
        // block's output as their dictionary.
        inflateReset(&zs);
        if (start > previousStart)
            inflateSetDictionary(&zs, out.data() + previousStart,
                                 static_cast<uInt>(start - previousStart));
        out.resize(start + blockSize);
        zs.next_in = const_cast<Bytef*>(in.data() + pos + 2);
        zs.avail_in = packedSize - 2u;
        zs.next_out = out.data() + start;
        zs.avail_out = blockSize;
        // The block is inflated as far as it fits; an empty block may report Z_BUF_ERROR, which is
        // accepted.
        const int ret = inflate(&zs, Z_SYNC_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END && !(ret == Z_BUF_ERROR && blockSize == 0)) {
            ok = fail(error, "damaged compressed block");
            break;
        }
        // The output shrinks to the bytes actually produced, so a block that inflates short of its
        // declared size leaves no unwritten bytes.
        out.resize(start + (blockSize - zs.avail_out));
        previousStart = start;
        pos += packedSize;
    }
    inflateEnd(&zs);
    return ok;
}

// --- Count guard -----------------------------------------------------------
// The importer sizes its arrays from the counts a file declares before it
// reads the elements, so a damaged count could ask for gigabytes. Every
// element takes at least one byte, so a count larger than the bytes left is
// refused here, before the importer sees the data.

enum class TokenKind : uint8_t { End, Name, Number, OpenBrace, CloseBrace, Template, Other };

// offset is where the token starts, so the bytes left after a count can be measured from it; value
// only means something when integer is set.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string name;
    bool integer = false;
    uint64_t value = 0;
    size_t offset = 0;
};

class Scanner {
  public:
    // Scanning starts past the header; list floats take 8 bytes for "0064" files and 4 otherwise.
    Scanner(std::span<const uint8_t> data, bool binary, bool doubles)
        : data_(data), binary_(binary), floatBytes_(doubles ? 8 : 4), pos_(kHeaderBytes) {}

    Token next() { return binary_ ? nextBinary() : nextText(); }

  private:
    size_t left() const { return data_.size() - pos_; }

    Token nextBinary() {
        Token t;
        // Inside a list, each call returns the next element as a Number without reading a type
        // word; float elements carry no value and have integer false.
        if (listLeft_ > 0) {
            t.offset = pos_;
            t.kind = TokenKind::Number;
            t.integer = listIntegers_;
            if (listIntegers_)
                t.value = readU32(data_.data() + pos_);
            pos_ += listIntegers_ ? 4 : floatBytes_;
            --listLeft_;
            return t;
        }
        // Fewer than two bytes left gives an End token, which ends the scan.
        if (left() < 2)
            return t;
        t.offset = pos_;
        const uint16_t type = readU16(data_.data() + pos_);
        pos_ += 2;
        switch (type) {
            case 1:  // name
            case 2:  // string, with its terminating token
            {
                if (left() < 4)
                    return Token{};
                const uint32_t n = readU32(data_.data() + pos_);
                pos_ += 4;
                const size_t extra = type == 2 ? 2 : 0;
                // Written as two checks so that n + extra cannot wrap around.
                if (n > left() || left() - n < extra)
                    return Token{};
                t.kind = type == 1 ? TokenKind::Name : TokenKind::Other;
                if (type == 1)
                    t.name.assign(reinterpret_cast<const char*>(data_.data() + pos_), n);
                pos_ += n + extra;
                return t;
            }
            case 3:  // integer
                if (left() < 4)
                    return Token{};
                t.kind = TokenKind::Number;
                t.integer = true;
                t.value = readU32(data_.data() + pos_);
                pos_ += 4;
                return t;
            case 5:  // GUID
                if (left() < 16)
                    return Token{};
                pos_ += 16;
                t.kind = TokenKind::Other;
                return t;
            case 6:  // integer list
            case 7:  // float list
            {
                if (left() < 4)
                    return Token{};
                const uint64_t n = readU32(data_.data() + pos_);
                pos_ += 4;
                listIntegers_ = type == 6;
                // n is 64 bits wide, so n × 8 cannot overflow before it is compared with the bytes
                // left.
                if (n * (listIntegers_ ? 4 : floatBytes_) > left())
                    return Token{};  // the list runs past the end: the importer stops too
                listLeft_ = n;
                t.kind = TokenKind::Other;
                return t;
            }
            case 10:
                t.kind = TokenKind::OpenBrace;
                return t;
            case 11:
                t.kind = TokenKind::CloseBrace;
                return t;
            case 31:
                t.kind = TokenKind::Template;
                return t;
            default:
                t.kind = TokenKind::Other;
                return t;
        }
    }

    Token nextText() {
        Token t;
        while (pos_ < data_.size()) {
            const char c = static_cast<char>(data_[pos_]);
            // "#" and "//" comments run to the end of the line.
            if (c == '#' || (c == '/' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '/')) {
                while (pos_ < data_.size() && data_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            t.offset = pos_;
            if (c == '{' || c == '}') {
                ++pos_;
                t.kind = c == '{' ? TokenKind::OpenBrace : TokenKind::CloseBrace;
                return t;
            }
            // Quoted strings and angle-bracketed values are skipped up to their closing character;
            // an unclosed one runs to the end and ends the scan.
            if (c == '"' || c == '<') {
                const char close = c == '"' ? '"' : '>';
                ++pos_;
                while (pos_ < data_.size() && data_[pos_] != close)
                    ++pos_;
                ++pos_;
                t.kind = TokenKind::Other;
                return t;
            }
            if (isNameStart(c)) {
                const size_t start = pos_;
                while (pos_ < data_.size() && isNameChar(static_cast<char>(data_[pos_])))
                    ++pos_;
                t.name.assign(reinterpret_cast<const char*>(data_.data() + start), pos_ - start);
                // The word "template" starts a template definition, which countsFit skips whole.
                t.kind = t.name == "template" ? TokenKind::Template : TokenKind::Name;
                return t;
            }
            // A run of digits, signs, dots and exponent letters is one number, and it is an
            // integer only if nothing but digits follows an optional leading sign. "12" gives the
            // integer 12, "1.5" gives a non-integer, and "-3" gives 2^40. Values saturate at 2^40,
            // far above the file limit, so any overlong digit string fails the count check.
            if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
                t.kind = TokenKind::Number;
                t.integer = true;
                const bool negative = c == '-';
                if (c == '-' || c == '+')
                    ++pos_;
                while (pos_ < data_.size()) {
                    const char d = static_cast<char>(data_[pos_]);
                    if (d >= '0' && d <= '9') {
                        t.value = std::min<uint64_t>(t.value * 10 + static_cast<uint64_t>(d - '0'),
                                                     uint64_t{1} << 40);
                    } else if (d == '.' || d == '-' || d == '+' || d == 'e' || d == 'E') {
                        t.integer = false;
                    } else {
                        break;
                    }
                    ++pos_;
                }
                // The importer reads a count written negative as unsigned: a huge one.
                if (negative && t.integer && t.value != 0)
                    t.value = uint64_t{1} << 40;
                return t;
            }
            // Commas, semicolons, whitespace and other bytes are passed over.
            ++pos_;  // separators and anything the importer will judge
        }
        return t;
    }

    static bool isNameStart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    }
    static bool isNameChar(char c) {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    std::span<const uint8_t> data_;
    bool binary_;
    size_t floatBytes_;
    size_t pos_;
    uint64_t listLeft_ = 0;
    bool listIntegers_ = false;
};

// For Mesh and MeshNormals a first count n is followed by 3n coordinates, so secondAt = 1 + 3n is
// the index of the second count; 8 vertices put it at index 25.
struct OpenObject {
    std::string type;
    uint64_t numbers = 0;     // numeric values read so far
    uint64_t secondAt = ~0u;  // position of a second count (after an array of vectors)
};

// Which values of the standard templates are element counts.
bool countsFit(std::span<const uint8_t> data, bool binary, bool doubles) {
    // Each open object is typed by the first name before its brace, so "Mesh body {" records Mesh.
    // The numbers read directly inside it are counted, and values at count positions are checked
    // against the bytes left.
    Scanner scanner(data, binary, doubles);
    std::vector<OpenObject> open;
    std::vector<std::string> names;
    for (Token t = scanner.next(); t.kind != TokenKind::End; t = scanner.next()) {
        switch (t.kind) {
            case TokenKind::Template: {
                // Template bodies declare layouts, not data, so everything up to the matching
                // close brace is skipped.
                int depth = 0;
                for (t = scanner.next(); t.kind != TokenKind::End; t = scanner.next()) {
                    if (t.kind == TokenKind::OpenBrace)
                        ++depth;
                    else if (t.kind == TokenKind::CloseBrace && --depth <= 0)
                        break;
                }
                break;
            }
            case TokenKind::Name:
                names.push_back(std::move(t.name));
                break;
            case TokenKind::OpenBrace:
                // A brace with no name before it gets an empty type, and none of its numbers are
                // counts.
                open.push_back({names.empty() ? std::string() : names.front()});
                names.clear();
                break;
            case TokenKind::CloseBrace:
                if (!open.empty())
                    open.pop_back();
                names.clear();
                break;
            case TokenKind::Number: {
                names.clear();
                if (open.empty())
                    break;
                OpenObject& o = open.back();
                // Only the innermost open object advances, so numbers inside a child object count
                // toward the child.
                const uint64_t index = o.numbers++;
                bool isCount = false;
                if (o.type == "Mesh" || o.type == "MeshNormals") {
                    // secondAt is only set from an integer first value; otherwise only index 0 is
                    // a count.
                    if (index == 0 && t.integer)
                        o.secondAt = 1 + 3 * t.value;
                    isCount = index == 0 || index == o.secondAt;
                } else if (o.type == "MeshTextureCoords" || o.type == "MeshVertexColors" ||
                           o.type == "SkinWeights" || o.type == "VertexDuplicationIndices") {
                    isCount = index == 0;
                } else if (o.type == "MeshMaterialList") {
                    // Here the first two values are both checked as counts.
                    isCount = index <= 1;
                } else if (o.type == "AnimationKey") {
                    isCount = index == 1;
                }
                // data.size() − t.offset is the bytes from the count's own token to the end. Every
                // element takes at least a byte, so a count of 1000 with 600 bytes left fails.
                if (isCount && t.integer && t.value > data.size() - t.offset)
                    return false;
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// --- Building the mesh -----------------------------------------------------

Matrix toMatrix(const aiMatrix4x4& a) {
    // Assimp keeps column vectors; ours are rows, so the storage transposes.
    const float in[4][4] = {{a.a1, a.a2, a.a3, a.a4},
                            {a.b1, a.b2, a.b3, a.b4},
                            {a.c1, a.c2, a.c3, a.c4},
                            {a.d1, a.d2, a.d3, a.d4}};
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = in[c][r];
    return m;
}

struct Builder {
    const aiScene& scene;
    XMesh& mesh;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // Face runs that are optimised separately: one per mesh part, so each
    // frame's (and each material's) faces stay together.
    std::vector<std::pair<uint32_t, uint32_t>> groups;
    bool tooLarge = false;

    // Matrices compose row-vector style, combined = local × parentCombined, so a vertex is moved
    // by its own frame first. firstFace is the face count before the frame's meshes and faceCount
    // is filled in after them, so the range covers the frame's own meshes and not its children's.
    void addNode(const aiNode& node, int32_t parent, const Matrix& parentCombined, bool isRoot) {
        const Matrix local = toMatrix(node.mTransformation);
        const Matrix combined = local * parentCombined;
        // For the synthetic root self stays −1, so its children are reported as top-level frames.
        int32_t self = parent;
        // A file with several top-level frames gets a synthetic root of the
        // importer's; only the file's own frames are reported.
        const bool synthetic = isRoot && node.mName == aiString("$dummy_root");
        if (!synthetic) {
            self = static_cast<int32_t>(mesh.frames.size());
            mesh.frames.push_back({node.mName.C_Str(), parent, local, combined,
                                   static_cast<uint32_t>(indices.size() / 3), 0});
        }
        for (unsigned i = 0; i < node.mNumMeshes && !tooLarge; ++i) {
            // Mesh indices past the scene's mesh list are skipped.
            if (node.mMeshes[i] < scene.mNumMeshes)
                addMesh(*scene.mMeshes[node.mMeshes[i]], combined);
        }
        if (!synthetic)
            mesh.frames[static_cast<size_t>(self)].faceCount =
                static_cast<uint32_t>(indices.size() / 3) -
                mesh.frames[static_cast<size_t>(self)].firstFace;
        for (unsigned i = 0; i < node.mNumChildren && !tooLarge; ++i)
            addNode(*node.mChildren[i], self, combined, false);
    }

    void addMesh(const aiMesh& part, const Matrix& combined) {
        // This bound spans all parts before unused vertices are dropped; kMaxMeshVertices itself
        // is checked after renumbering.
        if (vertices.size() + part.mNumVertices > size_t{kMaxMeshVertices} * 64) {
            tooLarge = true;  // far beyond any limit: stop before copying more
            return;
        }
        const auto base = static_cast<uint32_t>(vertices.size());
        const uint32_t firstIndex = static_cast<uint32_t>(indices.size());
        const bool hasUv = part.HasTextureCoords(0);
        for (unsigned v = 0; v < part.mNumVertices; ++v) {
            const aiVector3D& p = part.mVertices[v];
            // Positions are baked into world space by the combined matrix, and the w of the result
            // is dropped; vertices without a first UV set keep the default texCoord.
            const Vector4 placed = transform(Vector3{p.x, p.y, p.z}, combined);
            MeshVertex out;
            out.position = {placed.x, placed.y, placed.z};
            if (hasUv)
                out.texCoord = {part.mTextureCoords[0][v].x, part.mTextureCoords[0][v].y};
            vertices.push_back(out);
        }
        for (unsigned f = 0; f < part.mNumFaces; ++f) {
            const aiFace& face = part.mFaces[f];
            if (face.mNumIndices != 3)
                continue;  // points and lines are not drawn
            // A triangle with a corner out of range is dropped; the file is not refused for it.
            if (face.mIndices[0] >= part.mNumVertices || face.mIndices[1] >= part.mNumVertices ||
                face.mIndices[2] >= part.mNumVertices)
                continue;
            for (int k = 0; k < 3; ++k)
                indices.push_back(base + face.mIndices[k]);
        }
        // A part that contributes no triangles adds no group.
        if (indices.size() > firstIndex)
            groups.emplace_back(firstIndex, static_cast<uint32_t>(indices.size()) - firstIndex);
    }
};

// Per-vertex normals: the unit normals of the faces using the vertex, each
// weighted by the face's angle at that vertex.
bool hasFaceWithoutCorners(const aiScene& scene) {
    // Any face with zero indices in any mesh makes the whole file refused.
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& part = *scene.mMeshes[m];
        for (unsigned f = 0; f < part.mNumFaces; ++f)
            if (part.mFaces[f].mNumIndices == 0)
                return true;
    }
    return false;
}

// Each face normal comes from the cross product of two edges, weighted by the corner angle, the
// acos of the dot of the unit edges. A right-angled corner adds n × π/2, and the clamp keeps dots
// rounded past ±1 inside acos's range. A degenerate face adds zero, since normalize of a zero
// vector is zero, and a vertex used by no face gets a zero normal.
void computeNormals(std::vector<MeshVertex>& vertices, std::span<const uint32_t> indices) {
    std::vector<Vector3> sum(vertices.size());
    for (size_t f = 0; f + 2 < indices.size(); f += 3) {
        const uint32_t ids[3] = {indices[f], indices[f + 1], indices[f + 2]};
        const Vector3 p[3] = {vertices[ids[0]].position, vertices[ids[1]].position,
                              vertices[ids[2]].position};
        const Vector3 n = normalize(cross(p[1] - p[0], p[2] - p[0]));
        for (int k = 0; k < 3; ++k) {
            const Vector3 a = normalize(p[(k + 1) % 3] - p[k]);
            const Vector3 b = normalize(p[(k + 2) % 3] - p[k]);
            const float angle = std::acos(std::clamp(dot(a, b), -1.0f, 1.0f));
            sum[ids[k]] += n * angle;
        }
    }
    for (size_t v = 0; v < vertices.size(); ++v)
        vertices[v].normal = normalize(sum[v]);
}

}  // namespace

// Forsyth's linear-speed vertex cache optimisation: repeatedly emit the
// triangle whose vertices score best, favouring vertices in the simulated
// cache and vertices with few triangles left.
void optimizeVertexCache(std::span<uint32_t> triangleIndices, uint32_t vertexCount) {
    constexpr int kCacheSize = 32;
    const size_t triangleCount = triangleIndices.size() / 3;
    // Zero or one triangle has no order to improve. Every index must be below vertexCount.
    if (triangleCount < 2)
        return;

    // A vertex scores 0.75 in the three newest slots, (1 − (slot − 3) ÷ 29)^1.5 further back and 0
    // outside the cache, plus 2 ÷ √remaining. Slot 3 with 4 triangles left gives 1 + 1 = 2; a
    // vertex with no triangles left scores −1.
    auto vertexScore = [](int cachePosition, uint32_t remaining) {
        if (remaining == 0)
            return -1.0f;
        float score = 0;
        if (cachePosition >= 0) {
            if (cachePosition < 3) {
                score = 0.75f;
            } else {
                const float scaled =
                    1.0f - static_cast<float>(cachePosition - 3) / (kCacheSize - 3);
                score = std::pow(scaled, 1.5f);
            }
        }
        return score + 2.0f / std::sqrt(static_cast<float>(remaining));
    };

    // A counting pass and then prefix sums: firstTriangle[v] is where v's triangles start in the
    // flat adjacency array. Counts 2, 1, 3 give starts 0, 2, 3, 6.
    std::vector<uint32_t> remaining(vertexCount, 0);
    for (size_t i = 0; i < triangleCount * 3; ++i)
        ++remaining[triangleIndices[i]];
    std::vector<uint32_t> firstTriangle(vertexCount + 1, 0);
    for (uint32_t v = 0; v < vertexCount; ++v)
        firstTriangle[v + 1] = firstTriangle[v] + remaining[v];
    std::vector<uint32_t> adjacency(triangleCount * 3);
    {
        // A write cursor per vertex, starting at each vertex's first slot.
        std::vector<uint32_t> fill(firstTriangle.begin(), firstTriangle.end() - 1);
        for (size_t t = 0; t < triangleCount; ++t)
            for (int k = 0; k < 3; ++k)
                adjacency[fill[triangleIndices[t * 3 + k]]++] = static_cast<uint32_t>(t);
    }

    std::vector<int> cachePos(vertexCount, -1);
    std::vector<float> score(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
        score[v] = vertexScore(-1, remaining[v]);
    std::vector<bool> emitted(triangleCount, false);

    std::vector<uint32_t> output;
    output.reserve(triangleCount * 3);
    // Most recent first; a triangle may push three over the size before the trim.
    std::array<uint32_t, kCacheSize + 3> cache{};
    size_t cached = 0;
    size_t scanFrom = 0;
    int64_t best = -1;
    // Used when no cached vertex has a triangle left: it returns the lowest-numbered triangle not
    // yet emitted. scanFrom only moves forward, because emitted triangles stay emitted.
    auto pickAnyBest = [&]() -> int64_t {
        while (scanFrom < triangleCount && emitted[scanFrom])
            ++scanFrom;
        return scanFrom < triangleCount ? static_cast<int64_t>(scanFrom) : -1;
    };
    best = pickAnyBest();
    while (best >= 0) {
        const auto t = static_cast<size_t>(best);
        emitted[t] = true;
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = triangleIndices[t * 3 + k];
            output.push_back(v);
            --remaining[v];
            // Drop the triangle from the vertex's live list.
            const auto live = adjacency.begin() + firstTriangle[v];
            // v's live triangles are the first remaining[v] entries of its range. The emitted
            // triangle is swapped to the slot just past them, so it drops out of the live prefix.
            const auto liveEnd = live + remaining[v] + 1;
            std::iter_swap(std::find(live, liveEnd, static_cast<uint32_t>(t)), liveEnd - 1);
            // Move the vertex to the front of the cache.
            const auto end = cache.begin() + static_cast<ptrdiff_t>(cached);
            auto it = std::find(cache.begin(), end, v);
            // A vertex not yet cached is written at index cached and then rotated to the front,
            // shifting the others back one slot; a cached vertex rotates from its slot to the
            // front.
            if (it == end) {
                *it = v;
                ++cached;
            }
            std::rotate(cache.begin(), it, it + 1);
        }
        // Vertices pushed past 32 slots are evicted and scored again as uncached.
        for (; cached > kCacheSize; --cached) {
            const uint32_t evicted = cache[cached - 1];
            cachePos[evicted] = -1;
            score[evicted] = vertexScore(-1, remaining[evicted]);
        }
        // Every cached vertex may have moved slot, so all of them are scored again.
        for (size_t i = 0; i < cached; ++i) {
            cachePos[cache[i]] = static_cast<int>(i);
            score[cache[i]] = vertexScore(static_cast<int>(i), remaining[cache[i]]);
        }
        // Only triangles of cached vertices changed score; the best of them goes next.
        best = -1;
        float bestScore = -1;
        // On equal scores the first one found wins, which belongs to the most recent vertex.
        for (size_t i = 0; i < cached; ++i) {
            const uint32_t v = cache[i];
            for (uint32_t a = 0; a < remaining[v]; ++a) {
                const uint32_t tri = adjacency[firstTriangle[v] + a];
                const float s = score[triangleIndices[tri * 3]] +
                                score[triangleIndices[tri * 3 + 1]] +
                                score[triangleIndices[tri * 3 + 2]];
                if (s > bestScore) {
                    bestScore = s;
                    best = tri;
                }
            }
        }
        if (best < 0)
            best = pickAnyBest();
    }
    // The output holds the same triangles with their corner order kept, so winding is unchanged.
    std::copy(output.begin(), output.end(), triangleIndices.begin());
}

// The centre is the mean of the positions and the radius the distance to the farthest vertex. This
// encloses every vertex but need not be the smallest such sphere; empty input gives the default
// sphere.
BoundingSphere computeBoundingSphere(std::span<const MeshVertex> vertices) {
    BoundingSphere sphere;
    if (vertices.empty())
        return sphere;
    Vector3 sum;
    for (const MeshVertex& v : vertices)
        sum += v.position;
    sphere.centre = sum * (1.0f / static_cast<float>(vertices.size()));
    float radiusSq = 0;
    for (const MeshVertex& v : vertices) {
        const Vector3 d = v.position - sphere.centre;
        radiusSq = std::max(radiusSq, dot(d, d));
    }
    sphere.radius = std::sqrt(radiusSq);
    return sphere;
}

std::optional<XMesh> loadXMesh(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), "xof ", 4) != 0) {
        fail(error, "not an .x file");
        return std::nullopt;
    }
    if (bytes.size() > kMaxFileBytes) {
        fail(error, "file too large");
        return std::nullopt;
    }
    // "txt " and "tzip" are text, "bin " and "bzip" binary, and the zip forms compressed; "0064"
    // at offset 12 means 8-byte floats in binary lists.
    const char* format = reinterpret_cast<const char*>(bytes.data() + 8);
    const bool compressed =
        std::memcmp(format, "tzip", 4) == 0 || std::memcmp(format, "bzip", 4) == 0;
    const bool binary = std::memcmp(format, "bin ", 4) == 0 || std::memcmp(format, "bzip", 4) == 0;
    const bool doubles = std::memcmp(bytes.data() + 12, "0064", 4) == 0;
    std::vector<uint8_t> inflated;
    if (compressed) {
        if (!inflateMsZip(bytes, inflated, error))
            return std::nullopt;
        // From here bytes views the inflated copy, which lives until the function returns.
        bytes = inflated;
    }
    if (!countsFit(bytes, binary, doubles)) {
        fail(error, "a declared count exceeds the data");
        return std::nullopt;
    }

    Assimp::Importer importer;
    // Only structure validation runs first, so the check below sees the faces before
    // triangulation.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(),
                                                       aiProcess_ValidateDataStructure, "x");
    if (!scene || !scene->mRootNode) {
        fail(error, importer.GetErrorString());
        return std::nullopt;
    }
    // The reader takes a face without corners for a polygon, and the triangulation then
    // aborts the process on the mesh: such data is refused before it gets there.
    if (hasFaceWithoutCorners(*scene)) {
        fail(error, "a face without corners");
        return std::nullopt;
    }
    // Polygons become triangles and identical vertices are joined; the handedness, UV and winding
    // flips are applied together.
    scene = importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                         aiProcess_MakeLeftHanded | aiProcess_FlipUVs |
                                         aiProcess_FlipWindingOrder);
    if (!scene || !scene->mRootNode) {
        fail(error, importer.GetErrorString());
        return std::nullopt;
    }

    XMesh mesh;
    // The walk starts from the root with the identity as parent matrix, so frames, vertices and
    // indices come out in node order.
    Builder builder{*scene, mesh, {}, {}, {}, false};
    builder.addNode(*scene->mRootNode, -1, Matrix::identity(), true);
    if (builder.tooLarge) {
        fail(error, "too many vertices");
        return std::nullopt;
    }
    std::vector<uint32_t>& indices = builder.indices;
    if (indices.empty()) {
        fail(error, "no triangles");
        return std::nullopt;
    }
    // The face limit is checked before the costly cache optimisation.
    if (indices.size() / 3 > kMaxMeshFaces) {
        fail(error, "too many faces");
        return std::nullopt;
    }

    // Normals are computed over all vertices before renumbering; the unused ones are dropped
    // afterwards.
    computeNormals(builder.vertices, indices);
    // Each group is one part's run, so triangles never move between parts and every frame's face
    // range stays valid.
    for (const auto& [first, count] : builder.groups)
        optimizeVertexCache(std::span(indices).subspan(first, count),
                            static_cast<uint32_t>(builder.vertices.size()));

    // Vertices in the order the triangles first use them; unused ones go.
    std::vector<uint32_t> remap(builder.vertices.size(), std::numeric_limits<uint32_t>::max());
    uint32_t used = 0;
    // The first use of a vertex assigns the next number, so indices 5, 2, 5, 7 become 0, 1, 0, 2;
    // vertices no triangle uses get no number and are dropped.
    for (uint32_t& index : indices) {
        if (remap[index] == std::numeric_limits<uint32_t>::max())
            remap[index] = used++;
        index = remap[index];
    }
    if (used > kMaxMeshVertices) {
        fail(error, "too many vertices");
        return std::nullopt;
    }
    mesh.vertices.resize(used);
    for (size_t v = 0; v < remap.size(); ++v)
        if (remap[v] != std::numeric_limits<uint32_t>::max())
            mesh.vertices[remap[v]] = builder.vertices[v];
    mesh.indices.assign(indices.begin(), indices.end());
    mesh.sphere = computeBoundingSphere(mesh.vertices);
    return mesh;
}

std::optional<XMesh> loadXMeshFile(const std::string& path, std::string* error) {
    struct stat info {};
    // Directories and other non-regular files are refused before any read, and the size from stat
    // is checked so that nothing larger is read.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(error, "not a regular file");
        return std::nullopt;
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
        fail(error, "file too large");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    // The buffer is sized from stat, so a file that shrank meanwhile fails the read.
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        fail(error, "cannot read the file");
        return std::nullopt;
    }
    return loadXMesh(bytes, error);
}

MeshBuffers createMeshBuffers(Device& device, const XMesh& mesh) {
    MeshBuffers out;
    // An empty mesh gives empty buffers without touching the device.
    if (mesh.vertices.empty() || mesh.indices.empty())
        return out;
    const auto vertexBytes = static_cast<uint32_t>(mesh.vertices.size() * sizeof(MeshVertex));
    const auto indexBytes = static_cast<uint32_t>(mesh.indices.size() * sizeof(uint16_t));
    VertexBuffer vb = device.createVertexBuffer(vertexBytes, 0, 0, Pool::Managed);
    IndexBuffer ib = device.createIndexBuffer(indexBytes, 0, Pool::Managed);
    void* vdst = vb.lock();
    // When a lock fails, the returned MeshBuffers keeps its defaults: no buffers and zero counts.
    if (!vdst)
        return out;
    std::memcpy(vdst, mesh.vertices.data(), vertexBytes);
    vb.unlock();
    void* idst = ib.lock();
    if (!idst)
        return out;
    std::memcpy(idst, mesh.indices.data(), indexBytes);
    ib.unlock();
    out.vertexBuffer = std::move(vb);
    out.indexBuffer = std::move(ib);
    out.vertexCount = mesh.vertexCount();
    out.faceCount = mesh.faceCount();
    return out;
}

}  // namespace lumivane::gfx
