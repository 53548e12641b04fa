/*
 * Maps each Io call of a Transfer function onto the matching FieldVisitor call, so one field list
 * serves both to show an item's fields and to build them back. The template flag chooses the
 * direction. When supplying, lists are rebuilt from the count the visitor returns, and polymorphic
 * positions create their item from a class the visitor names. Otherwise existing values are walked
 * as they stand. Each section opens a nested VisitorIo that carries that section's own version, so
 * version checks in a Transfer see the right number at every level.
 */
#pragma once
// The Io that runs an item's Transfer function against a FieldVisitor.
// Parameters show themselves through their Visit(visitor, key) member.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/class_registry.h"
#include "document/field_visitor.h"
#include "document/file_link_key.h"
#include "document/item_io.h"

namespace lumivane {

// A class name that a polymorphic position cannot hold (or none where one is
// needed), with the names it can hold.
class UnknownClassError : public std::invalid_argument {
public:
    // The message depends on the name: an empty name gives "a <kind> needs its class", and any
    // other name is quoted as unknown for that kind.
    UnknownClassError(const ds_string& name, const char* kind, std::vector<ds_string> known)
        : std::invalid_argument(name.empty() ? std::string("a ") + kind + " needs its class"
                                             : "unknown class name \"" + ToUtf8(name) +
                                                   "\" where a " + kind + " is expected"),
          className(name),
          knownNames(std::move(known)) {}

    ds_string className;
    std::vector<ds_string> knownNames;  // in name order
};

template <bool Supplying>
class VisitorIo {
public:
    // Supplying counts as reading, because values flow from the visitor into the item.
    static constexpr bool kReading = Supplying;

    VisitorIo(FieldVisitor& fieldVisitor, std::uint32_t sectionVersion)
        : visitor(fieldVisitor), version(sectionVersion) {}

    void Unsigned(const char* key, std::uint32_t& v) { visitor.Unsigned(key, v); }
    // Counts reach the visitor as plain unsigned values, since there is no separate count call.
    void Count(const char* key, std::uint32_t& v) { visitor.Unsigned(key, v); }
    void Signed(const char* key, std::int32_t& v) { visitor.Signed(key, v); }
    void Float(const char* key, float& v) { visitor.Float(key, v); }
    void Byte(const char* key, std::uint8_t& v) { visitor.Byte(key, v); }
    void Int64(const char* key, std::int64_t& v) { visitor.Int64(key, v); }
    void String(const char* key, ds_string& v) { visitor.String(key, v); }
    void Entry(const char* key, ResourceEntry& v) { visitor.Entry(key, v); }
    void Blob(const char* key, NamedBlob& v) { visitor.Blob(key, v); }
    void GuidValue(const char* key, Guid& v) { visitor.GuidValue(key, v); }
    void Link(const char* key, FileLinkKey& v) {
        // The hint comes before the value so the visitor knows a file link is next when VisitValue
        // reaches it.
        visitor.Hint({ValueRole::FileLink});
        VisitValue(visitor, key, v);
    }

    template <class P>
    void Param(const char* key, P& p) {
        p.Visit(visitor, key);
    }

    template <class Body>
    void Section(const char* key, SectionTag& tag, Body&& body) {
        // BeginSection gets the tag by reference and runs first, so the inner Io's version is
        // whatever the tag holds after that call.
        visitor.BeginSection(key, tag);
        VisitorIo inner(visitor, tag.version);
        body(inner);
        visitor.EndSection();
    }

    template <class Body>
    void Object(const char* key, Body&& body) {
        visitor.BeginObject(key);
        body();
        visitor.EndObject();
    }

    // A polymorphic position. When building, the visitor names the class and
    // a default item of it is created first; a position that only one class
    // can fill may leave the name out.
    template <class Ptr, class Reader>
    void Item(const char* key, Ptr& item, const ClassRegistry<Reader>& registry) {
        if constexpr (Supplying) {
            const ds_string className = visitor.PeekClass(key);
            // A single registered class may be taken without a name. With two or more entries,
            // even an empty name goes to Find, and a null result throws below.
            const Reader* reader = className.empty() && registry.Entries().size() == 1
                                       ? registry.Entries().begin()->second
                                       : registry.Find(className);
            if (reader == nullptr) {
                // The error carries one name per registry entry, so the visitor's side can list
                // the classes the position accepts.
                throw UnknownClassError(className, registry.Kind(), Names(registry));
            }
            // The new default item replaces whatever the pointer held before, and only then are
            // its fields visited.
            item = reader->New();
        }
        // When showing, an empty position is reported to the visitor with the registry's kind
        // instead of fields.
        if (!item) {
            visitor.EmptyItem(key, registry.Kind());
            return;
        }
        item->VisitFields(visitor, key);
    }

    template <class T, class Alloc, class Element>
    void List(const char* key, std::vector<T, Alloc>& values, Element&& element) {
        const auto stored = static_cast<std::uint32_t>(values.size());
        // The visitor decides the count. When supplying, a count of 0 leaves the vector empty,
        // because it is cleared first.
        const std::uint32_t count = visitor.BeginArray(key, stored);
        if constexpr (Supplying) {
            values.clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                // Each element starts value-initialised, so fields the element function leaves
                // alone keep their defaults.
                T value{};
                element(*this, value);
                values.push_back(std::move(value));
            }
        } else {
            // When showing, the returned count is not used, and every existing element is visited.
            for (T& value : values) {
                element(*this, value);
            }
        }
        visitor.EndArray();
    }

    FieldVisitor& visitor;
    // Transfer functions compare this to decide which fields exist at this level; for example,
    // radial wave version 1 skips its own four parameters.
    const std::uint32_t version;

private:
    template <class Reader>
    static std::vector<ds_string> Names(const ClassRegistry<Reader>& registry) {
        // Only the class names are kept, one per registry entry, in the order Entries() yields
        // them.
        std::vector<ds_string> names;
        for (const auto& entry : registry.Entries()) {
            names.push_back(entry.first);
        }
        return names;
    }
};

}  // namespace lumivane
