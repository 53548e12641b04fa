#pragma once
// Field-by-field transfer of stored items. Each stored class level writes its
// field order once, as
//
//   template <class Io, class Self> static void Transfer(Io& io, Self& self);
//
// and that one function reads the level (ItemReader), writes it (ItemWriter)
// and, in the scene tools, converts it to and from JSON. `Self` is const when
// writing. `io.version` is the version of the section being transferred, so
// version-dependent fields are written exactly as they were read; work that
// only follows a read goes under `if constexpr (Io::kReading)`.
// The key names the field in the tools' JSON; reading and writing ignore it.

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "document/archive.h"
#include "document/class_registry.h"
#include "document/file_link_key.h"
#include "document/guid.h"
#include "document/list_io.h"
#include "document/section.h"

namespace lumivane {

// The stored class name and version of one class level. Reading fills it
// from the document; writing emits it, so an item is written with the version
// (and name) it was read with. New items carry their class's current version.
struct SectionTag {
    ds_string className;
    std::uint32_t version = 0;
};

class ItemReader {
public:
    static constexpr bool kReading = true;

    ItemReader(DS_IOF_Virtual& archive, std::uint32_t sectionVersion)
        : ar(archive), version(sectionVersion) {}

    void Unsigned(const char*, std::uint32_t& v) { ar.ReadUnsigned(v); }
    void Count(const char*, std::uint32_t& v) { ar.ReadCount(v); }
    void Signed(const char*, std::int32_t& v) { ar.ReadSigned(v); }
    void Float(const char*, float& v) { ar.ReadFloat(v); }
    void Byte(const char*, std::uint8_t& v) { ar.ReadByte(v); }
    void Int64(const char*, std::int64_t& v) { ar.ReadInt64(v); }
    // Strings are read into a fresh value, so a stored empty string gives an empty field.
    void String(const char*, ds_string& v) { v = ar.String(); }
    void Entry(const char*, ResourceEntry& v) { ar.ReadResourceEntry(v); }
    void Blob(const char*, NamedBlob& v) { ar.ReadNamedBlob(v); }
    void Link(const char*, FileLinkKey& v) { v = ReadFileLinkKey(ar); }
    void GuidValue(const char*, Guid& v) { v = ReadGuid(ar); }

    // A parameter (anything with Read(archive) / Write(archive) const).
    template <class P>
    void Param(const char*, P& p) {
        p.Read(ar);
    }

    // A nested class section: a member item, or the section of a base class
    // level. `body(io)` transfers its fields with an Io of the section's version.
    template <class Body>
    void Section(const char*, SectionTag& tag, Body&& body) {
        const SectionHeader header = ReadSectionHeader(ar);
        tag.className = header.className;
        tag.version = header.version;
        ItemReader inner(ar, header.version);
        WithinSection(header.className, [&] { body(inner); });
    }

    // A composite value without a section of its own (a table row): `body()`
    // transfers its parts with this same Io.
    template <class Body>
    void Object(const char*, Body&& body) {
        body();
    }

    // A polymorphic position: the item's class is chosen by its stored name.
    template <class Ptr, class Reader>
    void Item(const char*, Ptr& item, const ClassRegistry<Reader>& registry) {
        item = ReadPolymorphicSection(ar, registry);
    }

    // A list: count, then elements. `element(io, value)` transfers one element.
    template <class T, class Alloc, class Element>
    void List(const char*, std::vector<T, Alloc>& values, Element&& element) {
        values.clear();
        const std::uint32_t count = ar.Count();
        for (std::uint32_t i = 0; i < count; ++i) {
            T value{};
            element(*this, value);
            values.push_back(std::move(value));
        }
    }

    DS_IOF_Virtual& ar;
    const std::uint32_t version;
};

class ItemWriter {
public:
    static constexpr bool kReading = false;

    ItemWriter(DS_IOF_Virtual& archive, std::uint32_t sectionVersion)
        : ar(archive), version(sectionVersion) {}

    void Unsigned(const char*, std::uint32_t v) { ar.WriteUnsigned(v); }
    void Count(const char*, std::uint32_t v) { ar.WriteCount(v); }
    void Signed(const char*, std::int32_t v) { ar.WriteSigned(v); }
    void Float(const char*, float v) { ar.WriteFloat(v); }
    void Byte(const char*, std::uint8_t v) { ar.WriteByte(v); }
    void Int64(const char*, std::int64_t v) { ar.WriteInt64(v); }
    void String(const char*, const ds_string& v) { ar.WriteString(v); }
    void Entry(const char*, const ResourceEntry& v) { ar.WriteResourceEntry(v); }
    void Blob(const char*, const NamedBlob& v) { ar.WriteNamedBlob(v); }
    void Link(const char*, const FileLinkKey& v) { WriteFileLinkKey(ar, v); }
    void GuidValue(const char*, const Guid& v) { WriteGuid(ar, v); }

    template <class P>
    void Param(const char*, const P& p) {
        p.Write(ar);
    }

    template <class Body>
    void Section(const char*, const SectionTag& tag, Body&& body) {
        WriteSectionHeader(ar, tag.className, tag.version);
        ItemWriter inner(ar, tag.version);
        body(inner);
    }

    template <class Body>
    void Object(const char*, Body&& body) {
        body();
    }

    template <class Ptr, class Reader>
    void Item(const char*, const Ptr& item, const ClassRegistry<Reader>&) {
        if (!item) {
            throw std::logic_error("an empty item cannot be written");
        }
        item->Save(ar);
    }

    template <class T, class Alloc, class Element>
    void List(const char*, const std::vector<T, Alloc>& values, Element&& element) {
        WriteList(ar, values, [&](DS_IOF_Virtual&, const T& value) { element(*this, value); });
    }

    DS_IOF_Virtual& ar;
    const std::uint32_t version;
};

}  // namespace lumivane
