#pragma once
// File links: parameters whose value is a FileLinkKey naming a file of the
// document's resource table or of a resource module. Items keep links, never
// file contents; the document resources resolve them when the scene starts.
// Stored as the key: a string, then a 64-bit number.

#include <cstdint>

#include "document/file_link_key.h"
#include "document/resource_entry.h"
#include "params/media_control.h"
#include "params/media_param.h"

namespace lumivane {

class DS_FileLink3 : public MediaParamTB<FileLinkKey> {
public:
    DS_FileLink3() = default;
    explicit DS_FileLink3(FileLinkKey key) : MediaParamTB<FileLinkKey>(std::move(key)) {}
    DS_FileLink3(const ds_string& path, std::int64_t number)
        : MediaParamTB<FileLinkKey>(FileLinkKey{path, number}) {}
    // A module entry links as (module, id); a file entry as (its name, the
    // next value of a process-wide counter starting at 0).
    explicit DS_FileLink3(const ResourceEntry& entry);

    const FileLinkKey& key() const { return value; }
    bool empty() const { return value.path.empty(); }

    void Visit(FieldVisitor& visitor, const char* key) { VisitAs(visitor, key, ValueRole::FileLink); }

protected:
    // Shows the link as a value of `role` (what kind of file it names).
    void VisitAs(FieldVisitor& visitor, const char* key, ValueRole role) {
        visitor.Hint({role});
        MediaParamTB<FileLinkKey>::Visit(visitor, key);
    }
};

// Links to compiled effects and to meshes.
class DS_HLSLEffectFile : public DS_FileLink3 {
public:
    using DS_FileLink3::DS_FileLink3;
    void Visit(FieldVisitor& visitor, const char* key) { VisitAs(visitor, key, ValueRole::EffectLink); }
};

class DS_MeshFile : public DS_FileLink3 {
public:
    using DS_FileLink3::DS_FileLink3;
    void Visit(FieldVisitor& visitor, const char* key) { VisitAs(visitor, key, ValueRole::MeshLink); }
};

// An image link with its mirror control, attached first like a parameter's undo.
class DS_ImageFileLink : public DS_FileLink3 {
public:
    DS_ImageFileLink() { AttachMirror(); }
    explicit DS_ImageFileLink(FileLinkKey key) : DS_FileLink3(std::move(key)) { AttachMirror(); }
    DS_ImageFileLink(const ds_string& path, std::int64_t number) : DS_FileLink3(path, number) {
        AttachMirror();
    }
    DS_ImageFileLink(const DS_ImageFileLink& other) : DS_FileLink3(other) { AttachMirror(); }
    DS_ImageFileLink(DS_ImageFileLink&& other) : DS_ImageFileLink(std::as_const(other)) {}
    DS_ImageFileLink& operator=(const DS_ImageFileLink& other) {
        Set(other.value, nullptr);
        return *this;
    }
    DS_ImageFileLink& operator=(DS_ImageFileLink&& other) { return *this = std::as_const(other); }
    ~DS_ImageFileLink() override = default;

    void Visit(FieldVisitor& visitor, const char* key) { VisitAs(visitor, key, ValueRole::ImageLink); }

    // Keeps a copy of the link's key (the authoring tool's undo mirror).
    class UndoImage : public MediaControl {
    public:
        explicit UndoImage(DS_ImageFileLink& owner) : link(&owner) {}
        ~UndoImage() override {
            if (link != nullptr) {
                link->Remove(this);
            }
        }
        void Detach() override { link = nullptr; }
        void OnChanged(const MediaControl*) override {
            if (link != nullptr && !(mirror == link->value)) {
                mirror = link->value;
            }
        }

        FileLinkKey mirror;
        DS_ImageFileLink* link;
    };

    UndoImage undo{*this};

private:
    void AttachMirror() {
        Attach(&undo);
        undo.OnChanged(nullptr);
    }
};

}  // namespace lumivane
