#pragma once
// Builds items from the scene JSON: a FieldVisitor that supplies each field
// from the JSON value at its key and names the JSON path of any value it
// cannot use.
//
// Besides the exact form that `dump` writes, it takes the authoring forms:
// - a field, a section's "class" or "version", or a whole nested section left
//   out keeps the item's default (a fresh item's version is its newest);
// - a colour as "#RRGGBB";
// - a file link as a string, a file relative to the JSON: it is linked as
//   (that text, 0) and embedded in the resource table (a picture must decode);
// - a brush GUID as a mask shape (mask_shapes.h): the mask is drawn and added
//   to the resource table. A GUID left out is derived from its JSON path, so
//   the same JSON always gives the same document;
// - a quad as {"box": [left, top, right, bottom]} in 0 ... 1 coordinates of the
//   slide's picture (which must then be given as a file name): its corners
//   top left, bottom left, top right, bottom right in picture pixels.
// A key that no field of its section or value reads is an error.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/doc_res_manager.h"
#include "document/field_visitor.h"
#include "document/item_io.h"
#include "document/visitor_io.h"
#include "scene_json.h"

namespace lumivane::tools {

class JsonBuilder final : public FieldVisitor {
public:
    // Every file the JSON names is added to `filesRead` (when given) before
    // it is read, so that it lists what a build depends on even when it fails.
    JsonBuilder(const Json& root, std::filesystem::path baseDir,
                std::vector<std::filesystem::path>* filesRead);

    bool Supplies() const override { return true; }

    void Unsigned(const char* key, std::uint32_t& v) override;
    void Signed(const char* key, std::int32_t& v) override;
    void Float(const char* key, float& v) override;
    void Byte(const char* key, std::uint8_t& v) override;
    void Int64(const char* key, std::int64_t& v) override;
    void String(const char* key, ds_string& v) override;
    void Entry(const char* key, ResourceEntry& v) override;
    void Blob(const char* key, NamedBlob& v) override;
    void GuidValue(const char* key, Guid& v) override;

    void BeginObject(const char* key) override;
    void EndObject() override;
    std::uint32_t BeginArray(const char* key, std::uint32_t count) override;
    void EndArray() override;
    void BeginSection(const char* key, SectionTag& tag) override;
    void EndSection() override;
    ds_string PeekClass(const char* key) override;
    void Hint(const ValueHint& hint) override { hint_ = hint; }

    // The error for a class a polymorphic position cannot hold, at the item
    // last asked for.
    JsonError ClassError(const UnknownClassError& error) const;
    // Where the builder is, for errors raised outside it.
    const std::string& CurrentPath() const { return stack_.back().path; }
    // Raises JsonError for a top-level key that nothing read.
    void CheckTopLevel() const;

    // Adds the pictures, files and masks the authoring forms named to the
    // resource table, after the rows it already has.
    void AddEmbedded(DS_DocResManager& resources) const;

private:
    struct Frame {
        const Json* node = nullptr;  // null: the value is left out and its parts keep their defaults
        std::string path;
        std::size_t next = 0;           // the next array element
        std::vector<std::string> used;  // keys read
        // Sections: what they hold, for messages.
        ds_string className;
        std::uint32_t version = 0;
        bool section = false;
    };

    struct Located {
        const Json& value;
        std::string path;
    };

    std::optional<Located> Child(const char* key);
    std::string ChildPath(const char* key) const;
    void Push(const Json* node, std::string path);
    void PopChecked();
    std::optional<ValueHint> TakeHint();

    template <class T>
    void IntegerField(const char* key, T& v);

    // Reads a file the JSON names, relative to it; records it as read.
    ByteVector ReadNamedFile(const std::string& name, const std::string& path);
    ByteVector Bytes(const Json& value, const std::string& path);
    void EmbedLinkedFile(const char* key, const std::string& name, ValueRole role,
                         const std::string& path);
    const Json& QuadFromBox(const Json& value, const std::string& path);

    std::filesystem::path baseDir_;
    std::vector<Frame> stack_;
    std::optional<ValueHint> hint_;
    std::deque<Json> shortForms_;  // exact forms made from authoring forms
    // The size of the current slide's picture, when it was given as a file name.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> slidePicture_;
    std::string itemPath_;         // the polymorphic position last asked for
    std::vector<LinkedFiles> images_;
    std::vector<LinkedFiles> files_;
    std::vector<BrushRecord> brushes_;
    std::vector<std::filesystem::path>* filesRead_;
};

}  // namespace lumivane::tools
