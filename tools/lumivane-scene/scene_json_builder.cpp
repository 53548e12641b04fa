/*
 * Builds document items from scene JSON by acting as a FieldVisitor: each field call looks up its
 * key in the innermost JSON value and writes the converted value into the item, or leaves the
 * item's default when the key or a whole enclosing value is absent. A stack of frames tracks the
 * open objects, arrays and sections, with each frame's JSON path, array cursor and the keys read
 * from it; closing an object or section rejects any key nothing read. A hint passed through Hint()
 * applies only to the next value or Begin call, and it turns on the authoring forms (colours, file
 * names, boxes, mask shapes). Pictures, files and masks met on the way are gathered in the builder
 * and copied into a resource table by a separate AddEmbedded call after the items are built. Exact
 * JSON made from short forms lives in a deque, so frames can keep pointers to it while more is
 * added.
 */
#include "scene_json_builder.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "class_reference.h"
#include "embedded_bytes.h"
#include "mask_shapes.h"
#include "nearest_name.h"
#include "platform/gfxutil/image_decode.h"
#include "platform/system/regular_file.h"

namespace lumivane::tools {

namespace fs = std::filesystem;

namespace {

void ExpectObject(const Json& value, const std::string& path) {
    if (!value.is_object()) {
        throw JsonError(path, "expected an object");
    }
}

// Accepts JSON integers that fit T, whether nlohmann stores them as unsigned or signed;
// floating-point numbers are rejected even when whole. For example, 300 fails for uint8_t, and -1
// fails for uint32_t because it is below the minimum of 0.
template <class T>
T IntegerFrom(const Json& value, const std::string& path) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            return static_cast<T>(v);
        }
    } else if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        // The upper bound is compared as uint64_t because casting the maximum of uint64_t to
        // int64_t would give -1; negative values already passed the lower bound.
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

// Besides plain UTF-8 text, takes {"utf16": [...]} so that any sequence of 16-bit units can be
// given one by one. Other keys of that object are not checked.
ds_string StringFrom(const Json& value, const std::string& path) {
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

// "#RRGGBB" as the stored 0x00BBGGRR word.
std::optional<std::uint32_t> ColourFrom(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    std::uint32_t rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
    }
    // Swaps the red and blue bytes: "#FF8000" parses to rgb 0xFF8000 and is stored as 0x0080FF.
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// A GUID of our own for a JSON path: the first 16 bytes of its SHA-256, marked
// as a name-based GUID (version 8, RFC 4122 variant).
Guid GuidForPath(const std::string& path) {
    // The 64 hex digits are laid out as {8-4-4-4-12}. The first digit of the third group is forced
    // to '8', which replaces hex digit 12, so the same path always gives the same GUID.
    const std::string hex = Sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(path.data()),
                                                path.size()));
    std::string text = "{";
    text.append(hex, 0, 8).append("-").append(hex, 8, 4).append("-8").append(hex, 13, 3);
    text.append("-").append(hex, 16, 4).append("-").append(hex, 20, 12).append("}");
    static constexpr char kVariant[] = "89ab";
    // Text index 20 is the first digit of the fourth group; its low two bits pick 8, 9, a or b,
    // which sets the RFC 4122 variant bits.
    text[20] = kVariant[(text[20] >= 'a' ? text[20] - 'a' + 10 : text[20] - '0') & 3];
    return *Guid::Parse(FromUtf8(text));
}

bool IsLinkRole(ValueRole role) {
    return role == ValueRole::ImageLink || role == ValueRole::EffectLink ||
           role == ValueRole::MeshLink || role == ValueRole::FileLink;
}

// Keeps the first row for each key and drops later duplicates, so a file named twice is embedded
// once.
void AddRow(std::vector<LinkedFiles>& rows, LinkedFiles row) {
    const auto same = [&](const LinkedFiles& other) { return other.key == row.key; };
    if (std::find_if(rows.begin(), rows.end(), same) == rows.end()) {
        rows.push_back(std::move(row));
    }
}

}  // namespace

// The root frame "$" stays at the bottom of the stack for the whole build; CheckTopLevel reads it
// from stack_.front().
JsonBuilder::JsonBuilder(const Json& root, fs::path baseDir, std::vector<fs::path>* filesRead)
    : baseDir_(std::move(baseDir)), filesRead_(filesRead) {
    ExpectObject(root, "$");
    Push(&root, "$");
}

// With a key, looks up that member and records the key as read even when it is absent, so
// PopChecked never reports it. A null key takes the next array element and advances the cursor.
// Absent values and null frames return nullopt, so the caller keeps its default.
std::optional<JsonBuilder::Located> JsonBuilder::Child(const char* key) {
    Frame& top = stack_.back();
    if (key != nullptr) {
        top.used.emplace_back(key);
        if (top.node == nullptr) {
            return std::nullopt;
        }
        const auto it = top.node->find(key);
        if (it == top.node->end()) {
            return std::nullopt;
        }
        return Located{*it, top.path + "." + key};
    }
    if (top.node == nullptr) {
        return std::nullopt;
    }
    // Going past the end of a JSON array is an error, but reading a left-out array is not.
    if (!top.node->is_array() || top.next >= top.node->size()) {
        throw JsonError(top.path, "too few elements");
    }
    const std::size_t index = top.next++;
    return Located{(*top.node)[index], top.path + "[" + std::to_string(index) + "]"};
}

// Gives the path Child would report without consuming anything; for arrays it names the element at
// the cursor, so it has to be called before Child advances it.
std::string JsonBuilder::ChildPath(const char* key) const {
    const Frame& top = stack_.back();
    return key != nullptr ? top.path + "." + key
                          : top.path + "[" + std::to_string(top.next) + "]";
}

void JsonBuilder::Push(const Json* node, std::string path) {
    Frame frame;
    frame.node = node;
    frame.path = std::move(path);
    stack_.push_back(std::move(frame));
}

std::optional<ValueHint> JsonBuilder::TakeHint() {
    return std::exchange(hint_, std::nullopt);
}

// Every key of an object or section must have been read by one of its fields.
void JsonBuilder::PopChecked() {
    // The frame is moved off the stack first, so the throw below leaves the stack already popped.
    // Null frames and arrays have no keys to check.
    const Frame top = std::move(stack_.back());
    stack_.pop_back();
    if (top.node == nullptr || !top.node->is_object()) {
        return;
    }
    std::vector<std::string> known = top.used;
    if (top.section) {
        // A section's "class" and "version" are read straight from the value by BeginSection, not
        // through Child, so they are added here as known.
        known.insert(known.end(), {"class", "version"});
    }
    for (const auto& [key, value] : top.node->items()) {
        if (std::find(known.begin(), known.end(), key) != known.end()) {
            continue;
        }
        std::string message = "unknown field";
        if (top.section) {
            const std::string className = ToUtf8(top.className);
            // A key that this class stores in another version gets a message naming those versions
            // instead of a spelling suggestion.
            const std::string versions = StoredVersions(className, key);
            if (!versions.empty()) {
                throw JsonError(top.path + "." + key,
                                "is not stored by version " + std::to_string(top.version) +
                                    " of " + className + " (" + versions + ")");
            }
            message += " of " + className;
        }
        throw JsonError(top.path + "." + key, message + DidYouMean(key, known));
    }
}

// Shared by Signed, Byte and Int64; the hint is still taken so it cannot leak into the next field.
// An absent key leaves v unchanged.
template <class T>
void JsonBuilder::IntegerField(const char* key, T& v) {
    TakeHint();
    if (const auto child = Child(key)) {
        v = IntegerFrom<T>(child->value, child->path);
    }
}

void JsonBuilder::Unsigned(const char* key, std::uint32_t& v) {
    const auto hint = TakeHint();
    const auto child = Child(key);
    if (!child) {
        return;
    }
    // With a colour hint a string must be "#RRGGBB"; a plain integer is still accepted below.
    if (hint && hint->role == ValueRole::Colour && child->value.is_string()) {
        const auto colour = ColourFrom(child->value.get<std::string>());
        if (!colour) {
            throw JsonError(child->path, "expected a colour as \"#RRGGBB\" (like \"#FF8000\")");
        }
        v = *colour;
        return;
    }
    v = IntegerFrom<std::uint32_t>(child->value, child->path);
}

void JsonBuilder::Signed(const char* key, std::int32_t& v) { IntegerField(key, v); }
void JsonBuilder::Byte(const char* key, std::uint8_t& v) { IntegerField(key, v); }
void JsonBuilder::Int64(const char* key, std::int64_t& v) { IntegerField(key, v); }

void JsonBuilder::Float(const char* key, float& v) {
    TakeHint();
    const auto child = Child(key);
    if (!child) {
        return;
    }
    const Json& value = child->value;
    // Numbers are read as double and narrowed to float. NaN and the infinities are spelled as
    // strings because JSON numbers cannot hold them.
    if (value.is_number()) {
        v = static_cast<float>(value.get<double>());
    } else if (value == "nan") {
        v = std::numeric_limits<float>::quiet_NaN();
    } else if (value == "inf") {
        v = std::numeric_limits<float>::infinity();
    } else if (value == "-inf") {
        v = -std::numeric_limits<float>::infinity();
    } else {
        throw JsonError(child->path, "expected a number, \"nan\", \"inf\" or \"-inf\"");
    }
}

void JsonBuilder::String(const char* key, ds_string& v) {
    TakeHint();
    if (const auto child = Child(key)) {
        v = StringFrom(child->value, child->path);
    }
}

void JsonBuilder::GuidValue(const char* key, Guid& v) {
    TakeHint();
    // The path is taken before Child, because for an array element Child moves the cursor past it.
    const std::string path = ChildPath(key);
    const auto child = Child(key);
    if (!child) {
        // A left-out GUID gets one derived from its JSON path, so rebuilding the same JSON gives
        // the same GUID.
        v = GuidForPath(path);
        return;
    }
    // A mask shape becomes a new brush with a path-derived GUID, flag 1 and the drawn mask as its
    // blob; the field gets that GUID. The brush reaches the document only through AddEmbedded.
    if (IsMaskShape(child->value)) {
        BrushRecord brush;
        brush.guid = GuidForPath(path);
        brush.flag = 1;
        if (child->value.contains("name")) {
            brush.name = StringFrom(child->value["name"], path + ".name");
        }
        brush.blob.data = DrawMaskShape(child->value, path);
        brush.blob.size = static_cast<std::uint32_t>(brush.blob.data.size());
        brushes_.push_back(std::move(brush));
        v = brushes_.back().guid;
        return;
    }
    const auto guid = child->value.is_string()
                          ? Guid::Parse(FromUtf8(child->value.get<std::string>()))
                          : std::nullopt;
    if (!guid) {
        throw JsonError(path,
                        "expected a GUID such as \"{01234567-89AB-CDEF-0123-456789ABCDEF}\" or a "
                        "mask shape such as {\"shape\": \"ellipse\", \"center\": [0.5, 0.5], "
                        "\"radius\": [0.2, 0.1]}");
    }
    v = *guid;
}

// The entry's own frame is pushed before its fields are read, so "id", "module" and "name" are
// recorded as read and Bytes marks its keys on this frame.
void JsonBuilder::Entry(const char* key, ResourceEntry& v) {
    TakeHint();
    const auto child = Child(key);
    if (!child) {
        return;
    }
    const Json& value = child->value;
    const std::string& path = child->path;
    ExpectObject(value, path);
    Push(&value, path);
    Unsigned("id", v.id);
    String("module", v.module);
    // Without "name", an entry read from a file takes the file text as its name. When both "name"
    // and "file" are missing, the name keeps its default and Bytes then throws.
    if (value.contains("name") || !value.contains("file")) {
        String("name", v.name);
    } else {
        v.name = StringFrom(value["file"], path + ".file");
    }
    v.data = Bytes(value, path);
    v.size = static_cast<std::uint32_t>(v.data.size());
    PopChecked();
}

void JsonBuilder::Blob(const char* key, NamedBlob& v) {
    TakeHint();
    const auto child = Child(key);
    if (!child) {
        return;
    }
    const Json& value = child->value;
    const std::string& path = child->path;
    ExpectObject(value, path);
    // The shape form is allowed only for a brush's blob in the resource table. No frame is pushed,
    // so PopChecked does not check the shape's keys here.
    if (IsMaskShape(value)) {
        constexpr std::string_view kBrushes = "$.resources.brushes[";
        if (!path.starts_with(kBrushes) || !path.ends_with("].blob")) {
            throw JsonError(path + ".shape", "shapes describe brush masks only");
        }
        v.name = value.contains("name") ? StringFrom(value["name"], path + ".name") : ds_string{};
        v.data = DrawMaskShape(value, path);
        v.size = static_cast<std::uint32_t>(v.data.size());
        return;
    }
    Push(&value, path);
    String("name", v.name);
    v.data = Bytes(value, path);
    v.size = static_cast<std::uint32_t>(v.data.size());
    PopChecked();
}

void JsonBuilder::BeginObject(const char* key) {
    const auto hint = TakeHint();
    const auto child = Child(key);
    // A left-out object gets a null frame, so every field inside it keeps its default.
    if (!child) {
        Push(nullptr, ChildPath(key));
        return;
    }
    // A link given as a file name is rewritten as {"path": name, "number": 0}, which matches the
    // (name, 0) key of the embedded row. An empty name gives that link without reading or
    // embedding any file.
    if (hint && IsLinkRole(hint->role)) {
        if (child->value.is_string()) {
            const std::string name = child->value.get<std::string>();
            if (!name.empty()) {
                EmbedLinkedFile(key, name, hint->role, child->path);
            }
            shortForms_.push_back(Json{{"path", name}, {"number", 0}});
            Push(&shortForms_.back(), child->path);
            return;
        }
        ExpectObject(child->value, child->path);
        // An object-form link must give both parts; other keys are checked later by PopChecked.
        for (const char* part : {"path", "number"}) {
            if (!child->value.contains(part)) {
                throw JsonError(child->path,
                                std::string("a file link needs \"path\" and \"number\" (or is "
                                            "a file name such as \"photo.jpg\"); \"") +
                                    part + "\" is missing");
            }
        }
    }
    ExpectObject(child->value, child->path);
    Push(&child->value, child->path);
}

void JsonBuilder::EndObject() { PopChecked(); }

std::uint32_t JsonBuilder::BeginArray(const char* key, std::uint32_t count) {
    const auto hint = TakeHint();
    const auto child = Child(key);
    // A left-out array keeps the caller's count, and its elements read from a null frame and keep
    // their defaults. Otherwise the JSON length becomes the count.
    if (!child) {
        Push(nullptr, ChildPath(key));
        return count;
    }
    // A quad given as a box becomes four synthesized corner points, so the caller reads 4
    // elements.
    if (hint && hint->role == ValueRole::Quad && child->value.is_object() &&
        child->value.contains("box")) {
        const Json& corners = QuadFromBox(child->value, child->path);
        Push(&corners, child->path);
        return static_cast<std::uint32_t>(corners.size());
    }
    if (!child->value.is_array()) {
        throw JsonError(child->path, "expected an array");
    }
    Push(&child->value, child->path);
    return static_cast<std::uint32_t>(child->value.size());
}

// Arrays have no keys to check, so the frame is simply dropped.
void JsonBuilder::EndArray() { stack_.pop_back(); }

void JsonBuilder::BeginSection(const char* key, SectionTag& tag) {
    TakeHint();
    const auto child = Child(key);
    if (!child) {
        Push(nullptr, ChildPath(key));
    } else {
        ExpectObject(child->value, child->path);
        // "class" and "version" are read here only when present; otherwise the tag keeps what the
        // caller set.
        if (child->value.contains("class")) {
            tag.className = StringFrom(child->value["class"], child->path + ".class");
        }
        if (child->value.contains("version")) {
            tag.version = IntegerFrom<std::uint32_t>(child->value["version"],
                                                      child->path + ".version");
        }
        Push(&child->value, child->path);
    }
    // Each slide container clears the recorded picture size, so a box never uses the picture of an
    // earlier slide.
    if (tag.className == u"DS_SlideContainer") {
        slidePicture_.reset();
    }
    // Null frames are marked too, so the section data is set for both present and left-out
    // sections.
    Frame& frame = stack_.back();
    frame.section = true;
    frame.className = tag.className;
    frame.version = tag.version;
}

void JsonBuilder::EndSection() { PopChecked(); }

// Looks at the item without consuming it: the key is not recorded as read and the cursor does not
// move. It remembers the item's path for ClassError. Unlike fields, a polymorphic item may not be
// left out; a missing "class" gives an empty name.
ds_string JsonBuilder::PeekClass(const char* key) {
    const Frame& top = stack_.back();
    itemPath_ = ChildPath(key);
    const Json* value = nullptr;
    if (top.node != nullptr && key != nullptr && top.node->contains(key)) {
        value = &(*top.node)[key];
    } else if (top.node != nullptr && key == nullptr && top.next < top.node->size()) {
        value = &(*top.node)[top.next];
    }
    if (value == nullptr) {
        throw JsonError(itemPath_, "is missing");
    }
    ExpectObject(*value, itemPath_);
    return value->contains("class") ? StringFrom((*value)["class"], itemPath_ + ".class")
                                    : ds_string{};
}

JsonError JsonBuilder::ClassError(const UnknownClassError& error) const {
    std::vector<std::string> names;
    for (const ds_string& name : error.knownNames) {
        names.push_back(ToUtf8(name));
    }
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ", ") + name;
    }
    // With no class given, the error sits on the item and lists every allowed name; otherwise it
    // sits on ".class" and shows a suggestion, falling back to the list.
    if (error.className.empty()) {
        return JsonError(itemPath_, std::string(error.what()) + " (\"class\": one of " + list + ")");
    }
    const std::string suggestion = DidYouMean(ToUtf8(error.className), names);
    return JsonError(itemPath_ + ".class",
                     std::string(error.what()) +
                         (suggestion.empty() ? " (one of " + list + ")" : suggestion));
}

// The root keys are checked against a fixed list of four, not against the root frame's read keys.
void JsonBuilder::CheckTopLevel() const {
    const Json& root = *stack_.front().node;
    static const std::vector<std::string> kKnown = {"header", "root", "resources", "trailing"};
    for (const auto& [key, value] : root.items()) {
        if (std::find(kKnown.begin(), kKnown.end(), key) == kKnown.end()) {
            throw JsonError("$." + key, "unknown field" + DidYouMean(key, kKnown));
        }
    }
}

ByteVector JsonBuilder::ReadNamedFile(const std::string& name, const std::string& path) {
    // An absolute name replaces baseDir_, as std::filesystem's operator/ does. The file is
    // recorded before it is read, so failed reads still appear in filesRead_.
    const fs::path file = baseDir_ / fs::path(name);
    if (filesRead_ != nullptr) {
        filesRead_->push_back(file);
    }
    std::vector<std::uint8_t> data;
    std::string error;
    if (!ReadRegularFile(file.string(), data, error)) {
        throw JsonError(path, "cannot use " + file.string() + ": " + error);
    }
    return ByteVector(data.begin(), data.end());
}

// The bytes of an entry or blob, from "base64" or "file"; checked against
// "size" and "sha256" when they are given.
ByteVector JsonBuilder::Bytes(const Json& value, const std::string& path) {
    Frame& top = stack_.back();
    top.used.insert(top.used.end(), {"base64", "file", "size", "sha256"});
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
        data = ReadNamedFile(name.get<std::string>(), path + ".file");
    } else {
        throw JsonError(path, "needs \"base64\" or \"file\" for its bytes");
    }
    if (value.contains("size")) {
        const auto size = IntegerFrom<std::uint64_t>(value["size"], path + ".size");
        if (size != data.size()) {
            throw JsonError(path + ".size", "says " + std::to_string(size) +
                                                " bytes but the data has " +
                                                std::to_string(data.size()));
        }
    }
    // The digest is compared as exact JSON text with Sha256Hex's output.
    if (value.contains("sha256") && value["sha256"] != Sha256Hex(data)) {
        throw JsonError(path + ".sha256", "does not match the data");
    }
    return data;
}

// For example, box [0.25, 0.5, 0.75, 1] on an 800×600 picture gives the corners [200,300,0],
// [200,600,0], [600,300,0] and [600,600,0]. Equal edges are rejected, so the box has area.
const Json& JsonBuilder::QuadFromBox(const Json& value, const std::string& path) {
    if (value.size() != 1) {
        throw JsonError(path, "a box is {\"box\": [left, top, right, bottom]} and nothing else");
    }
    const Json& box = value["box"];
    const auto inUnit = [](const Json& v) {
        return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1;
    };
    if (!box.is_array() || box.size() != 4 || !std::all_of(box.begin(), box.end(), inUnit) ||
        box[0].get<double>() >= box[2].get<double>() ||
        box[1].get<double>() >= box[3].get<double>()) {
        throw JsonError(path + ".box",
                        "expected [left, top, right, bottom], numbers from 0 to 1 with left below "
                        "right and top below bottom");
    }
    // The size is recorded only when a DS_2D_Light section's "picture" was given as a file name
    // earlier in the same slide container.
    if (!slidePicture_) {
        throw JsonError(path + ".box",
                        "a box is measured on the slide's picture, so the layer's \"picture\" "
                        "must be a file name (\"picture\": \"photo.jpg\")");
    }
    const double w = slidePicture_->first, h = slidePicture_->second;
    const double left = box[0].get<double>() * w, top = box[1].get<double>() * h;
    const double right = box[2].get<double>() * w, bottom = box[3].get<double>() * h;
    shortForms_.push_back(Json::array({Json::array({left, top, 0}), Json::array({left, bottom, 0}),
                                       Json::array({right, top, 0}),
                                       Json::array({right, bottom, 0})}));
    return shortForms_.back();
}

// Reads the named file into an entry named by the same text. A picture must decode; the decode is
// used only to check the file and to take its size.
void JsonBuilder::EmbedLinkedFile(const char* key, const std::string& name, ValueRole role,
                                  const std::string& path) {
    ResourceEntry entry;
    entry.name = FromUtf8(name);
    entry.data = ReadNamedFile(name, path);
    entry.size = static_cast<std::uint32_t>(entry.data.size());
    if (role == ValueRole::ImageLink) {
        textures::TextureData picture;
        std::string reason;
        if (!textures::decodeImage(entry.data, picture, reason)) {
            throw JsonError(path, (baseDir_ / name).string() + " is not a picture we can read (" +
                                      reason + "); use JPEG, PNG, BMP, TGA or DDS");
        }
        // The top frame here is the section holding the link, because the link's own frame is
        // pushed only after this returns.
        if (key != nullptr && std::string_view(key) == "picture" &&
            stack_.back().className == u"DS_2D_Light") {
            slidePicture_.emplace(picture.width, picture.height);
        }
    }
    // The (name, 0) key matches the link written by BeginObject; a repeated name keeps its first
    // row.
    LinkedFiles row{FileLinkKey{entry.name, 0}, {std::move(entry)}};
    AddRow(role == ValueRole::ImageLink ? images_ : files_, std::move(row));
}

// Rows are appended after the table's existing ones. A key or brush GUID already in the table is
// skipped, so a row given explicitly under "resources" takes precedence over an embedded one.
void JsonBuilder::AddEmbedded(DS_DocResManager& resources) const {
    for (const LinkedFiles& row : images_) {
        AddRow(resources.images, row);
    }
    for (const LinkedFiles& row : files_) {
        AddRow(resources.savedFiles, row);
    }
    for (const BrushRecord& brush : brushes_) {
        const auto same = [&](const BrushRecord& other) { return other.guid == brush.guid; };
        if (std::find_if(resources.brushes.begin(), resources.brushes.end(), same) ==
            resources.brushes.end()) {
            resources.brushes.push_back(brush);
        }
    }
}

}  // namespace lumivane::tools
