/*
 * Builds, once per process, the class reference that the `classes` command prints: each top-level
 * class of an item and each section nested in it, with its kind, newest version, meaning, holders
 * and fields. Sources gives a fresh-item maker per kind. Describer, a FieldVisitor, walks one
 * item, noting every section it meets and recording the fields of one chosen section at a chosen
 * version. Build describes each source to find its sections, merges each section's fields over all
 * versions, and marks defaults that differ between items, which each item then lists as its own.
 * ClassReferences caches the result for the lookup functions.
 */
#include "class_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "document/field_visitor.h"
#include "document/item_io.h"
#include "field_meanings.h"
#include "params/scaled_integer.h"
#include "scene/scene_document.h"

namespace lumivane::tools {

namespace {

// An item of every kind the document stores at the top of a section tree.
struct Source {
    // The word shown for the item's own class, such as "slide"; classes met only nested keep
    // "section".
    std::string kind;
    // Called for every description, so each walk starts from an untouched default item.
    std::function<std::unique_ptr<DS_IOF_Item>()> make;
};

std::vector<Source> Sources() {
    std::vector<Source> sources;
    // The order of this list is the source index Build uses everywhere, and the order the
    // reference lists the items' classes.
    sources.push_back({"document root", [] { return std::make_unique<DS_SlideShow_Light>(); }});
    for (const auto& [name, reader] : SlideRegistry().Entries()) {
        // The init-capture copies the registry entry's reader into the closure, which outlives
        // this loop.
        sources.push_back({"slide", [reader = reader] { return reader->New(); }});
    }
    for (const auto& [name, reader] : LayerRegistry().Entries()) {
        sources.push_back({"layer", [reader = reader] { return reader->New(); }});
    }
    for (const auto& [name, reader] : ConstructorRegistry().Entries()) {
        sources.push_back({"constructor", [reader = reader] { return reader->New(); }});
    }
    sources.push_back({"music entry", [] { return std::make_unique<DS_AudioFile>(); }});
    sources.push_back({"resource table", [] { return std::make_unique<DS_DocResManager>(); }});
    return sources;
}

// Six significant digits: what a scale or a default means, not its last bit
// (nor the rounding left where a stored number times its scale is 0).
std::string FloatText(float value) {
    // Magnitudes below 1e-6 print as 0; otherwise six significant digits, e.g. 0.000199999 prints
    // as "0.0002".
    if (std::fabs(value) < 1e-6f) {
        value = 0;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    return text;
}

std::string Join(const std::vector<std::string>& parts, const char* separator = ", ") {
    std::string out;
    for (const std::string& part : parts) {
        // The separator goes before every part once out holds text, e.g. {"a", "b"} gives "a, b".
        out += (out.empty() ? "" : separator) + part;
    }
    return out;
}

std::string TypeOf(ValueRole role) {
    switch (role) {
        case ValueRole::Colour: return "colour";
        case ValueRole::Degrees: return "degrees";
        case ValueRole::Scaled: return "scaled";
        case ValueRole::Speed: return "speed";
        case ValueRole::Rectangle: return "rectangle";
        case ValueRole::Quad: return "quad";
        case ValueRole::Font: return "font";
        case ValueRole::Point: return "point";
        case ValueRole::Vector: return "vector";
        case ValueRole::ImageLink: return "picture link";
        case ValueRole::EffectLink: return "effect link";
        case ValueRole::MeshLink: return "mesh link";
        case ValueRole::FileLink: return "file link";
    }
    // Reached only for a role value outside the cases above.
    return "value";
}

// Walks a fresh item's sections. Discovering, it notes every section class
// with its newest version and the class holding it; describing, it sets one
// class's section to a chosen version and records that section's own fields.
// A section met in an item's tree: its class, where it is ("base.camera"),
// the class holding it, its newest version.
struct Occurrence {
    std::string className;
    // Keys joined with dots from the item's top, e.g. "base.camera"; empty for the item's own
    // section, and a section reached without a key shares its holder's path.
    std::string path;
    // Class of the enclosing section, empty for the item's own.
    std::string holder;
    // The tag's version when met; with no target it is what a fresh item carries, which Build
    // takes as the newest.
    std::uint32_t version = 0;
};

// Walks a fresh item's sections: notes each one met (Occurrence), and records
// the fields of the one with a chosen index, whose version it sets first.
class Describer final : public FieldVisitor {
public:
    // target is an index in the order sections are met, 0 being the item's own section; SIZE_MAX
    // selects none, and version is then unused.
    Describer(std::size_t target, std::uint32_t version) : target_(target), version_(version) {}

    bool Supplies() const override { return false; }

    void Unsigned(const char* key, std::uint32_t& v) override {
        const auto hint = TakeHint();
        std::string text = std::to_string(v);
        if (hint && hint->role == ValueRole::Colour) {
            char hex[8];
            // Stored as 0x00BBGGRR and shown as #RRGGBB: 0x0080FF swaps its outer bytes to
            // 0xFF8000 and prints "#FF8000".
            const std::uint32_t rgb = (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
            std::snprintf(hex, sizeof hex, "#%06X", rgb & 0xFFFFFF);
            text = hex;
        } else if (hint && (hint->role == ValueRole::Scaled || hint->role == ValueRole::Speed)) {
            // Scaled and speed values also show what the stored number means, as a byte or a float
            // depending on the hint.
            const long double sum = ScaledSum(hint->scale, hint->offset, v);
            text += " (" +
                    (hint->byteResult ? std::to_string(ScaledToByte(sum))
                                      : FloatText(ScaledToFloat(sum))) +
                    ")";
        }
        Value(key, hint ? TypeOf(hint->role) : "unsigned", text, hint);
    }
    void Signed(const char* key, std::int32_t& v) override {
        Value(key, "integer", std::to_string(v), TakeHint());
    }
    void Float(const char* key, float& v) override {
        Value(key, "float", FloatText(v), TakeHint());
    }
    void Byte(const char* key, std::uint8_t& v) override {
        Value(key, "byte", std::to_string(v), TakeHint());
    }
    void Int64(const char* key, std::int64_t& v) override {
        Value(key, "64-bit integer", std::to_string(v), TakeHint());
    }
    void String(const char* key, ds_string& v) override {
        // Compose relies on this form: quotes around text and the word "empty" for none.
        Value(key, "text", v.empty() ? "empty" : "\"" + ToUtf8(v) + "\"", TakeHint());
    }
    void Entry(const char* key, ResourceEntry& v) override {
        Value(key, "embedded file", v.size == 0 ? "none" : std::to_string(v.size) + " bytes",
              TakeHint());
    }
    void Blob(const char* key, NamedBlob& v) override {
        Value(key, "embedded file", v.size == 0 ? "none" : std::to_string(v.size) + " bytes",
              TakeHint());
    }
    void GuidValue(const char* key, Guid& v) override {
        // Items get a fresh GUID each; the build derives one from the JSON path.
        Value(key, "GUID", v == Guid{} ? "none" : "new per item", TakeHint());
    }

    void BeginObject(const char* key) override { Open(key, TakeHint(), "object"); }
    void EndObject() override { Close(); }
    std::uint32_t BeginArray(const char* key, std::uint32_t count) override {
        Open(key, TakeHint(), "list");
        return count;
    }
    void EndArray() override { Close(); }

    void BeginSection(const char* key, SectionTag& tag) override {
        TakeHint();
        const std::string name = ToUtf8(tag.className);
        // A nested section is one field of the target, typed "section" with its class as value;
        // its own fields are not recorded, since its frame's target flag is false.
        if (InTarget()) {
            Record(key, "section", name);
        }
        const std::string holderPath = paths_.empty() ? "" : paths_.back();
        const std::string path =
            key == nullptr ? holderPath : holderPath.empty() ? key : holderPath + "." + key;
        // met's size before the push is this section's index, so the target is the target_-th
        // section met.
        const bool target = met.size() == target_;
        if (target) {
            // Set before the item reads its fields, so the item walks that version's layout.
            tag.version = version_;
        }
        met.push_back({name, path, sections_.empty() ? "" : sections_.back(), tag.version});
        // Sections push on all three stacks and EndSection pops all three, so they stay in step.
        frames_.push_back(Frame{std::nullopt, std::nullopt, true, target});
        sections_.push_back(name);
        paths_.push_back(path);
    }
    void EndSection() override {
        frames_.pop_back();
        sections_.pop_back();
        paths_.pop_back();
    }
    ds_string PeekClass(const char*) override { return {}; }
    // A hint belongs to the next value only: TakeHint clears it, and sections and empty items
    // discard theirs so it cannot attach to a later value.
    void Hint(const ValueHint& hint) override { hint_ = hint; }
    void EmptyItem(const char* key, const char* kind) override {
        TakeHint();
        if (InTarget()) {
            Record(key, kind, "none");
        }
    }

    // Filled whether or not there is a target; Build uses it with no target to list an item's
    // sections.
    std::vector<Occurrence> met;  // every section, in the order met
    std::vector<FieldReference> fields;  // the target section's own

private:
    struct Frame {
        // The frame of a section or of a composite value still open, innermost last.
        std::optional<std::size_t> field;  // the target's field this composite value is
        std::optional<ValueHint> hint;
        // True for a section, false for an object or list.
        bool section;
        // True only for the target section's own frame.
        bool target;
        // Key and text of each value inside a composite, joined later by Compose.
        std::vector<std::pair<std::string, std::string>> parts{};
    };

    std::optional<ValueHint> TakeHint() { return std::exchange(hint_, std::nullopt); }
    // Only the innermost frame counts, so values inside a composite or inside a nested section are
    // not recorded as fields of their own.
    bool InTarget() const { return !frames_.empty() && frames_.back().target; }

    FieldReference& Record(const char* key, std::string type, std::string value) {
        // First and last version both start at the described version; Merge widens the first.
        fields.push_back(FieldReference{key != nullptr ? key : "", std::move(type),
                                        std::move(value), "", version_, version_, ""});
        return fields.back();
    }

    void Value(const char* key, std::string type, std::string text,
               const std::optional<ValueHint>& hint) {
        // Three outcomes: a direct field of the target is recorded; a value inside a composite
        // becomes one of its parts; a value in a section that is not the target is dropped.
        if (InTarget()) {
            FieldReference& field = Record(key, std::move(type), std::move(text));
            if (hint && (hint->role == ValueRole::Scaled || hint->role == ValueRole::Speed)) {
                // E.g. a scale of 0.0002 with no offset gives "0.0002 per unit".
                field.scale = FloatText(hint->scale) + " per unit";
                if (hint->offset != 0) {
                    field.scale += ", from " + FloatText(hint->offset);
                }
            }
        } else if (!frames_.empty() && !frames_.back().section) {
            frames_.back().parts.emplace_back(key != nullptr ? key : "", std::move(text));
        }
    }

    void Open(const char* key, std::optional<ValueHint> hint, const char* plainType) {
        std::optional<std::size_t> field;
        if (InTarget()) {
            // Inside the target the composite is recorded at once with an empty default, and its
            // index is kept so Close can fill the default in.
            Record(key, hint ? TypeOf(hint->role) : plainType, "");
            field = fields.size() - 1;
        }
        frames_.push_back(Frame{field, hint, false, false});
    }

    void Close() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        // A composite nested in another becomes a single part of the outer one.
        const std::string text = Compose(frame);
        if (frame.field) {
            fields[*frame.field].defaultValue = text;
        } else if (!frames_.empty() && !frames_.back().section) {
            frames_.back().parts.emplace_back("", text);
        }
    }

    static std::string Compose(const Frame& frame) {
        std::vector<std::string> values;
        for (const auto& part : frame.parts) {
            values.push_back(part.second);
        }
        const auto role = frame.hint ? std::optional(frame.hint->role) : std::nullopt;
        if (role == ValueRole::ImageLink || role == ValueRole::EffectLink ||
            role == ValueRole::MeshLink || role == ValueRole::FileLink) {
            // A link has exactly two parts, the quoted path and its number; an empty path reads
            // "none".
            if (values.size() != 2 || values[0] == "empty") {
                return "none";
            }
            const std::string path = values[0].substr(1, values[0].size() - 2);
            // The quotes are cut off and number 0 is left out: parts "\"common_res.dll\"" and "91"
            // give "common_res.dll #91".
            return values[1] == "0" ? path : path + " #" + values[1];
        }
        // Four equal corners, e.g. "(0, 0)" each time, collapse to "all corners (0, 0)".
        if (role == ValueRole::Quad && values.size() == 4 &&
            std::all_of(values.begin(), values.end(), [&](auto& v) { return v == values[0]; })) {
            return "all corners " + values[0];
        }
        if (role == ValueRole::Rectangle && values.size() == 6) {
            // Six values print as the first four, then the last two as "extra".
            return "(" + Join({values.begin(), values.begin() + 4}) + "), extra (" + values[4] +
                   ", " + values[5] + ")";
        }
        if (role == ValueRole::Font && values.size() == 4) {
            // Size, weight, "italic" unless the third part is 0, then the fourth part as it
            // stands.
            return values[0] + " px, weight " + values[1] + (values[2] == "0" ? "" : ", italic") +
                   ", " + values[3];
        }
        // A plain object or list with nothing in it reads "empty"; a composite with a role but no
        // parts still prints "()".
        if (!role && frame.parts.empty()) {
            return "empty";
        }
        return "(" + Join(values) + ")";
    }

    std::size_t target_;
    std::uint32_t version_;
    std::optional<ValueHint> hint_;
    std::vector<Frame> frames_;
    std::vector<std::string> sections_;
    std::vector<std::string> paths_;
};

// The sections of a source's item, with the fields of section `index` at `version`.
Describer Describe(const Source& source, std::size_t index, std::uint32_t version) {
    Describer describer(index, version);
    // The second argument is passed as nullptr; the describer only reads what the item reports.
    source.make()->VisitFields(describer, nullptr);
    return describer;
}

// Fields of every version merged: the newest order first, then fields that
// only older versions store, each with the versions that store it.
std::vector<FieldReference> Merge(const Source& source, std::size_t index, std::uint32_t newest) {
    std::vector<FieldReference> merged;
    // From the newest version down to 1; a newest of 0 describes nothing.
    for (std::uint32_t version = newest; version >= 1; --version) {
        for (FieldReference& field : Describe(source, index, version).fields) {
            const auto same = [&](const FieldReference& f) { return f.key == field.key; };
            const auto it = std::find_if(merged.begin(), merged.end(), same);
            // A key not yet merged keeps its described range, so a field only older versions store
            // ends at the version it was found in, e.g. first and last both 1.
            if (it == merged.end()) {
                merged.push_back(std::move(field));
            } else {
                // A key already merged gains the older first version, e.g. present in 3, 2 and 1
                // gives first version 1.
                it->firstVersion = version;
            }
        }
    }
    return merged;
}

// Shown for a default or scale that differs between the items holding the section; each item then
// lists its own value.
constexpr const char* kPerItem = "set by each item";

std::vector<ClassReference> Build() {
    RegisteredSceneClassCount();  // links the registration table in
    const std::vector<Source> sources = Sources();

    // Every section of every source, and where each class was first met.
    std::vector<std::vector<Occurrence>> sections;
    std::vector<std::string> order;
    std::map<std::string, std::pair<std::size_t, std::size_t>> first;  // source, index
    for (std::size_t s = 0; s < sources.size(); ++s) {
        // No target, so only the sections met are noted, each at the version a fresh item carries.
        sections.push_back(Describe(sources[s], SIZE_MAX, 0).met);
        for (std::size_t i = 0; i < sections[s].size(); ++i) {
            // The first occurrence of each class wins; only nested ones (index above 0) enter
            // order, since the items' own classes are listed by source.
            if (first.emplace(sections[s][i].className, std::pair(s, i)).second && i > 0) {
                order.push_back(sections[s][i].className);
            }
        }
    }

    std::map<std::string, ClassReference> classes;
    for (const auto& [name, where] : first) {
        const Occurrence& at = sections[where.first][where.second];
        ClassReference& cls = classes[name];
        cls.name = name;
        cls.kind = "section";
        // A first occurrence in a fresh item carries its newest version, which Merge counts down
        // from.
        cls.newestVersion = at.version;
        cls.meaning = FieldMeaning(name, "");
        cls.fields = Merge(sources[where.first], where.second, at.version);
        for (FieldReference& field : cls.fields) {
            field.meaning = FieldMeaning(name, field.key);
        }
    }
    for (std::size_t s = 0; s < sources.size(); ++s) {
        // An item's top class gets its source's kind, overriding "section" even when the same
        // class was first met nested.
        classes[sections[s][0].className].kind = sources[s].kind;
    }

    // Defaults and scales that differ between the items holding a section
    // are the items' own: the section shows kPerItem, each item its value.
    std::map<std::string, std::vector<std::pair<std::size_t, std::vector<FieldReference>>>> seen;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        for (std::size_t i = 0; i < sections[s].size(); ++i) {
            const Occurrence& at = sections[s][i];
            ClassReference& cls = classes[at.className];
            // Holders are listed once each, in the order first met.
            if (!at.holder.empty() &&
                std::find(cls.usedIn.begin(), cls.usedIn.end(), at.holder) == cls.usedIn.end()) {
                cls.usedIn.push_back(at.holder);
            }
            // Each occurrence's fields at its own version, so defaults can be compared between the
            // items holding the class.
            seen[at.className].emplace_back(s, Describe(sources[s], i, at.version).fields);
        }
    }
    for (auto& [name, cls] : classes) {
        for (FieldReference& field : cls.fields) {
            std::vector<const FieldReference*> each;
            // A key that only older versions store is in no occurrence, so each stays empty and
            // the field keeps its merged values.
            for (const auto& [source, fields] : seen[name]) {
                for (const FieldReference& f : fields) {
                    if (f.key == field.key) {
                        each.push_back(&f);
                    }
                }
            }
            const auto differs = [&](const FieldReference* f) {
                return f->defaultValue != each[0]->defaultValue || f->scale != each[0]->scale;
            };
            if (std::any_of(each.begin(), each.end(), differs)) {
                field.defaultValue = kPerItem;
                // The scale is marked only where the field has one at all.
                field.scale = each[0]->scale.empty() ? "" : kPerItem;
            }
        }
    }
    for (std::size_t s = 0; s < sources.size(); ++s) {
        ClassReference& item = classes[sections[s][0].className];
        // Index 0 is the item's own class, whose fields the item already shows; nested sections
        // only.
        for (std::size_t i = 1; i < sections[s].size(); ++i) {
            const Occurrence& at = sections[s][i];
            for (const FieldReference& field : classes[at.className].fields) {
                if (field.defaultValue != kPerItem) {
                    continue;
                }
                for (const FieldReference& own : Describe(sources[s], i, at.version).fields) {
                    if (own.key == field.key) {
                        FieldReference entry = own;
                        // Prefixed by the section's place in the item, e.g. path "base.base" and
                        // key "effectFile" give "base.base.effectFile".
                        entry.key = at.path + "." + own.key;
                        entry.meaning = field.meaning;
                        entry.firstVersion = 1;  // the item's versions do not limit it
                        // First version 1 and last at the maximum make VersionRange print nothing.
                        entry.lastVersion = std::numeric_limits<std::uint32_t>::max();
                        item.itemDefaults.push_back(std::move(entry));
                    }
                }
            }
        }
    }

    // The sources' own classes first, in source order; then the sections
    // they nest (base levels and members), in the order they were met.
    std::vector<ClassReference> references;
    for (const std::vector<Occurrence>& each : sections) {
        references.push_back(classes[each[0].className]);
    }
    for (const std::string& name : order) {
        // A class that is also some item's top class is already in the list, so only plain
        // sections are added here.
        if (classes[name].kind == "section") {
            references.push_back(classes[name]);
        }
    }
    return references;
}

}  // namespace

const std::vector<ClassReference>& ClassReferences() {
    // Built on the first call only; the function-local static's initialisation is thread-safe in
    // C++11 and later.
    static const std::vector<ClassReference> references = Build();
    return references;
}

// A linear search returning a pointer into the cached list, valid for the rest of the program;
// with duplicate names the first wins.
const ClassReference* FindClassReference(const std::string& name) {
    for (const ClassReference& cls : ClassReferences()) {
        if (cls.name == name) {
            return &cls;
        }
    }
    return nullptr;
}

std::string VersionRange(const ClassReference& cls, const FieldReference& field) {
    const std::string first = std::to_string(field.firstVersion);
    // A field still stored by the newest version: nothing when it exists from version 1, else e.g.
    // "from version 2".
    if (field.lastVersion >= cls.newestVersion) {
        return field.firstVersion <= 1 ? std::string() : "from version " + first;
    }
    // Otherwise a closed range: first 1 and last 1 give "version 1 only", first 1 and last 2 give
    // "versions 1 to 2".
    if (field.firstVersion == field.lastVersion) {
        return "version " + first + " only";
    }
    return "versions " + first + " to " + std::to_string(field.lastVersion);
}

// Empty when the class is unknown or has no field of that key; else e.g. "it is stored from
// version 2".
std::string StoredVersions(const std::string& className, const std::string& key) {
    const ClassReference* cls = FindClassReference(className);
    if (cls == nullptr) {
        return {};
    }
    for (const FieldReference& field : cls->fields) {
        if (field.key == key) {
            return "it is stored " + VersionRange(*cls, field);
        }
    }
    return {};
}

}  // namespace lumivane::tools
