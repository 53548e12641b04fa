#pragma once
// Base of every top-level stored item. Each item class also provides
//   void Read(DS_IOF_Virtual& archive, std::uint32_t version);
// which reads its fields (the body after its class name and version); fields
// that the given version does not store keep their defaults.
// stored_item.h implements all three operations from one field list.

#include "document/archive.h"

namespace lumivane {

class FieldVisitor;

class DS_IOF_Item {
public:
    virtual ~DS_IOF_Item() = default;
    // Writes the item's complete section: class name, version, fields.
    virtual void Save(DS_IOF_Virtual& archive) const = 0;
    // Shows the item's complete section to a visitor (the scene tools), or
    // fills it from one. `key` names the item's place in its owner.
    virtual void VisitFields(FieldVisitor& visitor, const char* key) = 0;

protected:
    DS_IOF_Item() = default;
    DS_IOF_Item(const DS_IOF_Item&) = default;
    DS_IOF_Item& operator=(const DS_IOF_Item&) = default;
};

}  // namespace lumivane
