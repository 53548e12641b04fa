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
#include "mask_shapes.h"
#include "platform/system/regular_file.h"
#include "scene/scene_document.h"

namespace lumivane::tools {

namespace {

namespace fs = std::filesystem;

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
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    std::from_chars(text, result.ptr, shortest);
    if (static_cast<float>(shortest) == value && std::signbit(shortest) == std::signbit(value)) {
        return shortest;
    }
    return static_cast<double>(value);
}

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
    const std::string text = ToUtf8(path);
    const std::size_t cut = text.find_last_of("\\/");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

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

// Reads item fields from the scene JSON, naming the JSON path of any value it
// cannot use.
class JsonBuilder final : public FieldVisitor {
public:
    JsonBuilder(const Json& root, fs::path baseDir) : baseDir_(std::move(baseDir)) {
        stack_.push_back(Frame{&root, "$", 0});
    }

    bool Supplies() const override { return true; }

    void Unsigned(const char* key, std::uint32_t& v) override {
        v = Integer<std::uint32_t>(key);
    }
    void Signed(const char* key, std::int32_t& v) override { v = Integer<std::int32_t>(key); }
    void Byte(const char* key, std::uint8_t& v) override { v = Integer<std::uint8_t>(key); }
    void Int64(const char* key, std::int64_t& v) override { v = Integer<std::int64_t>(key); }

    void Float(const char* key, float& v) override {
        const auto [value, path] = Child(key);
        if (value.is_number()) {
            v = static_cast<float>(value.get<double>());
        } else if (value == "nan") {
            v = std::numeric_limits<float>::quiet_NaN();
        } else if (value == "inf") {
            v = std::numeric_limits<float>::infinity();
        } else if (value == "-inf") {
            v = -std::numeric_limits<float>::infinity();
        } else {
            throw JsonError(path, "expected a number, \"nan\", \"inf\" or \"-inf\"");
        }
    }

    void String(const char* key, ds_string& v) override {
        const auto [value, path] = Child(key);
        v = StringFrom(value, path);
    }

    void GuidValue(const char* key, Guid& v) override {
        const auto [value, path] = Child(key);
        const auto guid = value.is_string() ? Guid::Parse(FromUtf8(value.get<std::string>()))
                                            : std::nullopt;
        if (!guid) {
            throw JsonError(path, "expected a GUID such as \"{01234567-89AB-CDEF-0123-456789ABCDEF}\"");
        }
        v = *guid;
    }

    void Entry(const char* key, ResourceEntry& v) override {
        const auto [value, path] = Child(key);
        ExpectObject(value, path);
        v.id = Integer<std::uint32_t>(value, "id", path);
        v.module = StringFrom(Field(value, "module", path), path + ".module");
        v.name = StringFrom(Field(value, "name", path), path + ".name");
        v.data = Bytes(value, path);
        v.size = static_cast<std::uint32_t>(v.data.size());
    }

    void Blob(const char* key, NamedBlob& v) override {
        const auto [value, path] = Child(key);
        ExpectObject(value, path);
        if (IsMaskShape(value)) {
            if (!IsBrushBlob(path)) {
                throw JsonError(path + ".shape", "shapes describe brush masks only");
            }
            v.name = value.contains("name") ? StringFrom(value["name"], path + ".name")
                                            : ds_string{};
            v.data = DrawMaskShape(value, path);
            v.size = static_cast<std::uint32_t>(v.data.size());
            return;
        }
        v.name = StringFrom(Field(value, "name", path), path + ".name");
        v.data = Bytes(value, path);
        v.size = static_cast<std::uint32_t>(v.data.size());
    }

    void BeginObject(const char* key) override {
        const auto [value, path] = Child(key);
        ExpectObject(value, path);
        stack_.push_back(Frame{&value, path, 0});
    }
    void EndObject() override { stack_.pop_back(); }

    std::uint32_t BeginArray(const char* key, std::uint32_t) override {
        const auto [value, path] = Child(key);
        if (!value.is_array()) {
            throw JsonError(path, "expected an array");
        }
        stack_.push_back(Frame{&value, path, 0});
        return static_cast<std::uint32_t>(value.size());
    }
    void EndArray() override { stack_.pop_back(); }

    void BeginSection(const char* key, SectionTag& tag) override {
        const auto [value, path] = Child(key);
        ExpectObject(value, path);
        tag.className = StringFrom(Field(value, "class", path), path + ".class");
        tag.version = Integer<std::uint32_t>(value, "version", path);
        stack_.push_back(Frame{&value, path, 0});
    }
    void EndSection() override { stack_.pop_back(); }

    ds_string PeekClass(const char* key) override {
        const Frame& top = stack_.back();
        const Json* value = nullptr;
        std::string path;
        if (key != nullptr) {
            value = &Field(*top.node, key, top.path);
            path = top.path + "." + key;
        } else {
            if (top.next >= top.node->size()) {
                throw JsonError(top.path, "too few elements");
            }
            value = &(*top.node)[top.next];
            path = top.path + "[" + std::to_string(top.next) + "]";
        }
        ExpectObject(*value, path);
        return StringFrom(Field(*value, "class", path), path + ".class");
    }

    // Where the builder is, for errors raised outside it.
    const std::string& CurrentPath() const { return stack_.back().path; }

private:
    struct Frame {
        const Json* node;
        std::string path;
        std::size_t next;
    };

    struct Located {
        const Json& value;
        std::string path;
    };

    Located Child(const char* key) {
        Frame& top = stack_.back();
        if (key != nullptr) {
            return {Field(*top.node, key, top.path), top.path + "." + key};
        }
        if (!top.node->is_array() || top.next >= top.node->size()) {
            throw JsonError(top.path, "too few elements");
        }
        const std::size_t index = top.next++;
        return {(*top.node)[index], top.path + "[" + std::to_string(index) + "]"};
    }

    static const Json& Field(const Json& object, const char* key, const std::string& path) {
        ExpectObject(object, path);
        const auto it = object.find(key);
        if (it == object.end()) {
            throw JsonError(path, std::string("missing field \"") + key + "\"");
        }
        return *it;
    }

    // A brush record's picture: "$.resources.brushes[N].blob".
    static bool IsBrushBlob(const std::string& path) {
        constexpr std::string_view kPrefix = "$.resources.brushes[";
        constexpr std::string_view kSuffix = "].blob";
        return path.starts_with(kPrefix) && path.ends_with(kSuffix);
    }

    static void ExpectObject(const Json& value, const std::string& path) {
        if (!value.is_object()) {
            throw JsonError(path, "expected an object");
        }
    }

    template <class T>
    static T IntegerFrom(const Json& value, const std::string& path) {
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                return static_cast<T>(v);
            }
        } else if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            if (v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                (v < 0 || static_cast<std::uint64_t>(v) <=
                              static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
                return static_cast<T>(v);
            }
        }
        throw JsonError(path, "expected an integer from " +
                                  std::to_string(std::numeric_limits<T>::min()) + " to " +
                                  std::to_string(std::numeric_limits<T>::max()));
    }

    template <class T>
    T Integer(const char* key) {
        const auto [value, path] = Child(key);
        return IntegerFrom<T>(value, path);
    }

    template <class T>
    static T Integer(const Json& object, const char* key, const std::string& path) {
        return IntegerFrom<T>(Field(object, key, path), path + "." + key);
    }

    static ds_string StringFrom(const Json& value, const std::string& path) {
        if (value.is_string()) {
            return FromUtf8(value.get<std::string>());
        }
        if (value.is_object() && value.contains("utf16") && value["utf16"].is_array()) {
            ds_string text;
            for (const Json& unit : value["utf16"]) {
                text.push_back(static_cast<char16_t>(IntegerFrom<std::uint16_t>(unit, path + ".utf16")));
            }
            return text;
        }
        throw JsonError(path, "expected a string");
    }

    // The bytes of an entry or blob, from "base64" or "file"; checked
    // against "size" and, when given, "sha256".
    ByteVector Bytes(const Json& value, const std::string& path) const {
        ByteVector data;
        if (value.contains("base64")) {
            const Json& text = value["base64"];
            auto decoded = text.is_string() ? Base64Decode(text.get<std::string>()) : std::nullopt;
            if (!decoded) {
                throw JsonError(path + ".base64", "expected base64 text");
            }
            data = std::move(*decoded);
        } else if (value.contains("file")) {
            const Json& name = value["file"];
            if (!name.is_string()) {
                throw JsonError(path + ".file", "expected a file name");
            }
            data = ReadFile(baseDir_ / name.get<std::string>(), path + ".file");
        } else {
            throw JsonError(path, "needs \"base64\" or \"file\" for its bytes");
        }
        const auto size = Integer<std::uint64_t>(value, "size", path);
        if (size != data.size()) {
            throw JsonError(path + ".size", "says " + std::to_string(size) + " bytes but the data has " +
                                                std::to_string(data.size()));
        }
        if (value.contains("sha256") && value["sha256"] != Sha256Hex(data)) {
            throw JsonError(path + ".sha256", "does not match the data");
        }
        return data;
    }

    static ByteVector ReadFile(const fs::path& file, const std::string& path) {
        std::vector<std::uint8_t> data;
        std::string error;
        if (!ReadRegularFile(file.string(), data, error)) {
            throw JsonError(path, "cannot use " + file.string() + ": " + error);
        }
        return ByteVector(data.begin(), data.end());
    }

    fs::path baseDir_;
    std::vector<Frame> stack_;
};

}  // namespace

Json DumpDocument(std::span<const std::uint8_t> bytes, const DumpOptions& options) {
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

std::vector<std::uint8_t> BuildDocument(const Json& scene, const fs::path& baseDir) {
    JsonBuilder builder(scene, baseDir);
    SceneDocument doc;
    try {
        builder.String("header", doc.header);
        doc.root.VisitFields(builder, "root");
        doc.resources.VisitFields(builder, "resources");
    } catch (const JsonError&) {
        throw;
    } catch (const std::invalid_argument& error) {
        throw JsonError(builder.CurrentPath(), error.what());
    }
    std::vector<std::uint8_t> bytes = SaveSceneDocument(doc);
    if (scene.contains("trailing")) {
        NamedBlob trailing;
        builder.Blob("trailing", trailing);
        bytes.insert(bytes.end(), trailing.data.begin(), trailing.data.end());
    }
    return bytes;
}

}  // namespace lumivane::tools
