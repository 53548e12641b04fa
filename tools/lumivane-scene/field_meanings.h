#pragma once
// One line per stored class and per field of it, saying what it does, for
// the class reference (`lumivane-scene classes`). The fields themselves, their
// types, defaults and scales come from the classes' field lists; a test keeps
// this table and those lists in step.

#include <string>
#include <string_view>
#include <vector>

namespace lumivane::tools {

struct FieldMeaningEntry {
    std::string_view className;
    std::string_view field;  // empty: the class itself
    std::string_view meaning;
};

const std::vector<FieldMeaningEntry>& FieldMeanings();

// The meaning of `field` of `className` (the class's own with an empty
// field); empty when the table has none.
std::string FieldMeaning(std::string_view className, std::string_view field);

}  // namespace lumivane::tools
