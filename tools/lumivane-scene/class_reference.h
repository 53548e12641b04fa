#pragma once
// The reference of every stored class, taken from the same field lists that
// read and write documents: each class level's fields in stored order, with
// their type, default, scale and the versions that store them, and a one-line
// meaning from field_meanings.cpp.

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane::tools {

struct FieldReference {
    std::string key;
    std::string type;          // "colour", "scaled", "picture link", "section", ...
    std::string defaultValue;  // as a user would write it
    std::string scale;         // "0.02 per unit", or empty
    std::uint32_t firstVersion = 0;  // the versions that store the field
    std::uint32_t lastVersion = 0;
    std::string meaning;
};

struct ClassReference {
    std::string name;
    std::string kind;    // "slide", "layer", "constructor", "section", ...
    std::uint32_t newestVersion = 0;  // what new items are written with
    std::string meaning;
    std::vector<FieldReference> fields;  // the newest version's order, then older ones'
    std::vector<std::string> usedIn;     // classes whose sections hold this one
    // A registered class: fields of the sections it holds whose default or
    // scale each item sets itself (shown there as "set by each item"), keyed
    // by their path in the item ("base.speed").
    std::vector<FieldReference> itemDefaults;
};

// Every stored class: the document's root, slides, layers, constructors, the
// music entry and the resource table, then the sections they nest (base
// levels and members), each once. Computed on first use.
const std::vector<ClassReference>& ClassReferences();
const ClassReference* FindClassReference(const std::string& name);

// "it is stored from version 2"-style note for a field of `className`, or
// empty when the class has no such field at any version.
std::string StoredVersions(const std::string& className, const std::string& key);

// "from version 2", "version 1 only", "versions 1 to 2"; empty when every
// version stores the field.
std::string VersionRange(const ClassReference& cls, const FieldReference& field);

}  // namespace lumivane::tools
