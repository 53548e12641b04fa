#pragma once
// A run-time view of a stored item's fields, for the scene tools: a visitor
// either takes each field's value (describing an item) or supplies it
// (building one). Items reach their visitor through VisitorIo and their one
// Transfer function, so the tools see exactly the stored field order.
// Keys name fields; elements of arrays have a null key.

#include <cstdint>
#include <stdexcept>

#include "document/ds_string.h"
#include "document/guid.h"
#include "document/resource_entry.h"

namespace lumivane {

struct SectionTag;

// What a value stands for beyond its stored kind. A parameter announces it
// (FieldVisitor::Hint) just before it shows its value.
enum class ValueRole : std::uint8_t {
    Colour,      // 0x00BBGGRR
    Degrees,     // an angle, counter-clockwise from +x
    Scaled,      // used as offset + scale * value
    Speed,       // phase units per second: offset + scale * value
    Rectangle,   // left, right, top, bottom, extraA, extraB
    Quad,        // four corners
    Font,        // height, weight, italic, face
    Point,       // x, y
    Vector,      // x, y, z
    ImageLink,   // a picture (or a sequence of them)
    EffectLink,  // an effect program
    MeshLink,    // a mesh
    FileLink,    // any other file
};

struct ValueHint {
    ValueRole role;
    float scale = 1.0f;  // Scaled and Speed only
    float offset = 0.0f;
    bool byteResult = false;  // the sum is truncated to its low 8 bits, not kept as a float
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // True when the visitor supplies values (building), false when it takes them.
    virtual bool Supplies() const = 0;

    virtual void Unsigned(const char* key, std::uint32_t& value) = 0;
    virtual void Signed(const char* key, std::int32_t& value) = 0;
    virtual void Float(const char* key, float& value) = 0;
    virtual void Byte(const char* key, std::uint8_t& value) = 0;
    virtual void Int64(const char* key, std::int64_t& value) = 0;
    virtual void String(const char* key, ds_string& value) = 0;
    virtual void Entry(const char* key, ResourceEntry& value) = 0;
    virtual void Blob(const char* key, NamedBlob& value) = 0;
    virtual void GuidValue(const char* key, Guid& value) = 0;

    // A composite value (a rectangle, a link, a point): its parts are visited between.
    virtual void BeginObject(const char* key) = 0;
    virtual void EndObject() = 0;
    // A sequence; returns how many elements to visit (the visitor's own count
    // when it supplies values, `count` otherwise).
    virtual std::uint32_t BeginArray(const char* key, std::uint32_t count) = 0;
    virtual void EndArray() = 0;
    // A class section: its name and version are taken or supplied through `tag`.
    virtual void BeginSection(const char* key, SectionTag& tag) = 0;
    virtual void EndSection() = 0;
    // When supplying: the class name of the section about to be visited at
    // `key`, so that the caller can create an item of that class; empty when
    // the visitor names none.
    virtual ds_string PeekClass(const char* key) = 0;

    // What the next value stands for; visitors that describe or build the
    // stored form use it, the others ignore it.
    virtual void Hint(const ValueHint& /*hint*/) {}
    // A polymorphic position that holds no item, when taking values; `kind`
    // names what it holds ("layer", ...). Only a describing visitor meets one.
    virtual void EmptyItem(const char* /*key*/, const char* /*kind*/) {
        throw std::logic_error("an empty item cannot be described");
    }
};

}  // namespace lumivane
