/*
 * Converts scene documents between their binary form and JSON, in both directions. DumpDocument
 * loads the bytes and lets JsonDumper, a field visitor, walk the header, root and resources; it
 * mirrors each object, array and section as nested JSON and puts resource bytes inline as base64
 * or into numbered files. Bytes past the resource table are added as "trailing". BuildDocument
 * drives a JsonBuilder through the same VisitFields calls to fill a fresh SceneDocument, saves it
 * and appends any trailing bytes. BuildSceneFile first reads and parses a JSON file and turns each
 * failure into an error message.
 */
#include "scene_json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>

#include "document/field_visitor.h"
#include "document/item_io.h"
#include "embedded_bytes.h"
#include "platform/system/regular_file.h"
#include "scene_json_builder.h"
#include "scene/scene_document.h"

namespace lumivane::tools {

namespace {

namespace fs = std::filesystem;

// A high surrogate must be followed at once by a low one, and a low one may not stand alone;
// u"\xD800A" fails.
bool IsWellFormedUtf16(const ds_string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Text that survives the trip through UTF-8; anything else as its code units.
Json StringToJson(const ds_string& text) {
    // Ill-formed text becomes {"utf16": [units]}; a lone 0xD800 gives {"utf16": [55296]}.
    if (IsWellFormedUtf16(text)) {
        return ToUtf8(text);
    }
    Json units = Json::array();
    for (char16_t c : text) {
        units.push_back(static_cast<unsigned>(c));
    }
    return Json{{"utf16", units}};
}

// The shortest decimal form that reads back as the same float; non-finite
// values as strings.
Json FloatToJson(float value) {
    // NaN and the infinities go out as strings, since JSON numbers cannot hold them.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char text[32];
    // to_chars on a float gives its shortest round-trip digits. Read as a double, 0.1f becomes the
    // double 0.1 rather than 0.100000001490116..., so it prints as 0.1. If the double does not
    // narrow back to the same float, or the sign of zero is lost, the exact widened value is used
    // instead.
    const auto result = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    std::from_chars(text, result.ptr, shortest);
    if (static_cast<float>(shortest) == value && std::signbit(shortest) == std::signbit(value)) {
        return shortest;
    }
    return static_cast<double>(value);
}

// Keeps ASCII letters, digits, '.', '-' and '_' and turns every other byte into '_', so "my
// photo.jpg" becomes "my_photo.jpg". An empty result, ".", or ".." becomes "file".
std::string SafeFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        out += ok ? c : '_';
    }
    return out.empty() || out == "." || out == ".." ? "file" : out;
}

// The last component of a stored path, split at both separators.
std::string BaseName(const ds_string& path) {
    // Both separators count because stored paths may use backslashes: C:\Pictures\lake.jpg gives
    // lake.jpg.
    const std::string text = ToUtf8(path);
    const std::size_t cut = text.find_last_of("\\/");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Each visited field is written into the JSON node on top of stack_. Begin calls push the new
// object, array or section node and End calls pop it. A null key means the parent is an array, and
// the value is appended to it.
class JsonDumper final : public FieldVisitor {
public:
    JsonDumper(Json& root, const DumpOptions& options) : options_(options) {
        stack_.push_back(&root);
    }

    bool Supplies() const override { return false; }

    void Unsigned(const char* key, std::uint32_t& v) override { Put(key, v); }
    void Signed(const char* key, std::int32_t& v) override { Put(key, v); }
    void Float(const char* key, float& v) override { Put(key, FloatToJson(v)); }
    void Byte(const char* key, std::uint8_t& v) override { Put(key, v); }
    void Int64(const char* key, std::int64_t& v) override { Put(key, v); }
    void String(const char* key, ds_string& v) override { Put(key, StringToJson(v)); }
    void GuidValue(const char* key, Guid& v) override { Put(key, ToUtf8(v.ToString())); }

    void Entry(const char* key, ResourceEntry& v) override {
        Json entry{{"id", v.id},
                   {"module", StringToJson(v.module)},
                   {"name", StringToJson(v.name)},
                   {"size", v.size},
                   {"sha256", Sha256Hex(v.data)}};
        AttachBytes(entry, v.data, v.name.empty() ? v.module : v.name);
        Put(key, std::move(entry));
    }

    void Blob(const char* key, NamedBlob& v) override {
        Json blob{{"name", StringToJson(v.name)}, {"size", v.size}, {"sha256", Sha256Hex(v.data)}};
        AttachBytes(blob, v.data, v.name);
        Put(key, std::move(blob));
    }

    void BeginObject(const char* key) override { Open(key, Json::object()); }
    void EndObject() override { stack_.pop_back(); }
    std::uint32_t BeginArray(const char* key, std::uint32_t count) override {
        Open(key, Json::array());
        return count;
    }
    void EndArray() override { stack_.pop_back(); }
    // A section node starts with its class name and version, and the section's fields are added to
    // that same object.
    void BeginSection(const char* key, SectionTag& tag) override {
        Open(key, Json{{"class", StringToJson(tag.className)}, {"version", tag.version}});
    }
    void EndSection() override { stack_.pop_back(); }
    ds_string PeekClass(const char*) override { return {}; }

private:
    void Put(const char* key, Json value) {
        Json& top = *stack_.back();
        if (key != nullptr) {
            top[key] = std::move(value);
        } else {
            top.push_back(std::move(value));
        }
    }

    // The stacked pointer is taken after insertion. Nothing more is added to top while the new
    // node is open, because every Put and Open goes to the node on top of the stack.
    void Open(const char* key, Json value) {
        Json& top = *stack_.back();
        if (key != nullptr) {
            top[key] = std::move(value);
            stack_.push_back(&top[key]);
        } else {
            top.push_back(std::move(value));
            stack_.push_back(&top.back());
        }
    }

    // With extractDir set, each blob goes to its own file, named by a running count plus a
    // sanitised base name. The third blob from C:\Pictures\lake.jpg becomes "2-lake.jpg", and the
    // count keeps blobs with the same name apart. A failed write throws runtime_error.
    void AttachBytes(Json& out, const ByteVector& data, const ds_string& sourceName) {
        if (!options_.extractDir) {
            out["base64"] = Base64Encode(data);
            return;
        }
        const std::string name =
            std::to_string(fileCount_++) + "-" + SafeFileName(BaseName(sourceName));
        const fs::path path = *options_.extractDir / name;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        if (!file) {
            throw std::runtime_error("cannot write " + path.string());
        }
        out["file"] = path.generic_string();
    }

    const DumpOptions& options_;
    std::vector<Json*> stack_;
    std::size_t fileCount_ = 0;
};

}  // namespace

Json DumpDocument(std::span<const std::uint8_t> bytes, const DumpOptions& options) {
    // Loading comes first, so a damaged document fails before the extract directory is made.
    // loaded.end is the offset where the parsed document stops.
    LoadedSceneDocument loaded = LoadSceneDocument(bytes);
    if (options.extractDir) {
        fs::create_directories(*options.extractDir);
    }
    SceneDocument& doc = loaded.document;
    Json out = Json::object();
    JsonDumper dumper(out, options);
    dumper.String("header", doc.header);
    doc.root.VisitFields(dumper, "root");
    doc.resources.VisitFields(dumper, "resources");
    // Goes through the same Blob path, so trailing bytes are kept inline or extracted like any
    // other blob.
    if (loaded.end < bytes.size()) {
        // Bytes after the resource table: the player ignores them, the tools keep them.
        NamedBlob trailing;
        trailing.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(loaded.end), bytes.end());
        trailing.size = static_cast<std::uint32_t>(trailing.data.size());
        trailing.name = u"trailing";
        dumper.Blob("trailing", trailing);
    }
    return out;
}

// CheckTopLevel runs outside the try, so its errors pass through unchanged. Inside, unknown
// classes and invalid_argument become JsonErrors that carry the builder's current JSON path. A
// JsonError is rethrown as it is, ahead of the invalid_argument handler.
std::vector<std::uint8_t> BuildDocument(const Json& scene, const fs::path& baseDir,
                                        std::vector<fs::path>* filesRead) {
    JsonBuilder builder(scene, baseDir, filesRead);
    builder.CheckTopLevel();
    SceneDocument doc;
    try {
        builder.String("header", doc.header);
        doc.root.VisitFields(builder, "root");
        // An empty slide list is refused here, before any resources are read.
        if (doc.root.slides.empty()) {
            throw JsonError("$.root.slides", "a scene needs at least one slide");
        }
        doc.resources.VisitFields(builder, "resources");
    } catch (const JsonError&) {
        throw;
    } catch (const UnknownClassError& error) {
        throw builder.ClassError(error);
    } catch (const std::invalid_argument& error) {
        throw JsonError(builder.CurrentPath(), error.what());
    }
    builder.AddEmbedded(doc.resources);
    std::vector<std::uint8_t> bytes = SaveSceneDocument(doc);
    // Appended after saving, so the bytes sit past the resource table, where DumpDocument finds
    // them.
    if (scene.contains("trailing")) {
        NamedBlob trailing;
        builder.Blob("trailing", trailing);
        bytes.insert(bytes.end(), trailing.data.begin(), trailing.data.end());
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> BuildSceneFile(const fs::path& jsonPath,
                                                        std::vector<fs::path>* filesRead,
                                                        std::string& error) {
    // The JSON path is listed first and the builder adds the files it reads. The list keeps what
    // was gathered even when reading, parsing or building fails.
    if (filesRead != nullptr) {
        *filesRead = {jsonPath};
    }
    std::vector<std::uint8_t> text;
    if (!ReadRegularFile(jsonPath.string(), text, error)) {
        error = "cannot read " + jsonPath.string() + ": " + error;
        return std::nullopt;
    }
    Json json;
    try {
        // Comments in the JSON are accepted. The null callback and true keep exceptions on, so
        // malformed text throws parse_error.
        json = Json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& parse) {
        error = jsonPath.string() + ": not JSON: " + parse.what();
        return std::nullopt;
    }
    // Only JsonError becomes a message here; any other exception from BuildDocument reaches the
    // caller.
    try {
        return BuildDocument(json, jsonPath.parent_path(), filesRead);
    } catch (const JsonError& bad) {
        error = jsonPath.string() + ": " + bad.what();
        return std::nullopt;
    }
}

}  // namespace lumivane::tools
