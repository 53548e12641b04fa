// The class reference: taken from the stored classes' field lists, complete,
// every field explained, and the checked-in docs/classes.md up to date.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

#include "class_reference.h"
#include "classes_command.h"
#include "document/class_registry.h"
#include "field_meanings.h"

namespace lumivane::tools {
namespace {

// Linear search by key in a field list; it gives null when no field has that key, and otherwise a
// pointer into the vector passed in.
const FieldReference* Field(const std::vector<FieldReference>& fields, const std::string& key) {
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [&](const FieldReference& f) { return f.key == key; });
    return it == fields.end() ? nullptr : &*it;
}

// Every class name in the slide, layer and constructor registries must have a reference entry
// whose kind names the registry it came from.
TEST(ClassReference, EveryRegisteredClassIsDescribed) {
    const auto check = [](const auto& registry, const char* kind) {
        for (const auto& [name, reader] : registry.Entries()) {
            const ClassReference* cls = FindClassReference(ToUtf8(name));
            ASSERT_NE(cls, nullptr) << ToUtf8(name);
            EXPECT_EQ(cls->kind, kind) << cls->name;
        }
    };
    check(SlideRegistry(), "slide");
    check(LayerRegistry(), "layer");
    check(ConstructorRegistry(), "constructor");
    // These sections are not taken from any of the three registries above, so they are checked by
    // name only.
    for (const char* section : {"DS_SlideShow_Light", "DS_DocResManager", "DS_AudioFile",
                                "DS_FX_Constructor", "DSM_Camera", "DS_BoundControl"}) {
        EXPECT_NE(FindClassReference(section), nullptr) << section;
    }
}

// Checks both directions: no stored class or field lacks an explanation, and no explanation in
// FieldMeanings names something that is not stored.
TEST(ClassReference, EveryFieldIsExplainedAndEveryExplanationHasItsField) {
    std::set<std::pair<std::string, std::string>> fields;
    for (const ClassReference& cls : ClassReferences()) {
        EXPECT_FALSE(cls.meaning.empty()) << cls.name << " needs a line in field_meanings.cpp";
        // An empty key stands for the class itself, so a meaning entry with an empty field matches
        // the class's own line.
        fields.emplace(cls.name, "");
        for (const FieldReference& field : cls.fields) {
            EXPECT_FALSE(field.meaning.empty())
                << cls.name << "." << field.key << " needs a line in field_meanings.cpp";
            fields.emplace(cls.name, field.key);
        }
    }
    for (const FieldMeaningEntry& entry : FieldMeanings()) {
        EXPECT_TRUE(fields.contains({std::string(entry.className), std::string(entry.field)}))
            << entry.className << "." << entry.field << " is no stored field any more";
    }
}

TEST(ClassReference, FieldsCarryTypeDefaultScaleAndVersions) {
    const ClassReference* fire = FindClassReference("DS_FireFX");
    ASSERT_NE(fire, nullptr);
    // DS_FireFX is stored up to version 3; the first and last versions below tell which versions
    // hold each field, for example legacyBrushQuad only in version 2.
    EXPECT_EQ(fire->newestVersion, 3u);
    struct Expected {
        const char* key;
        const char* type;
        const char* defaultValue;
        const char* scale;
        std::uint32_t first, last;
    };
    // A scaled field's default shows the stored number and, in brackets, its value: brightness 15
    // at 0.02 per unit gives 0.3.
    for (const Expected& e : {
             Expected{"color1", "colour", "#FFFF00", "", 2, 3},
             Expected{"pattern", "picture link", "common_res.dll #93", "", 2, 3},
             Expected{"brightness", "scaled", "15 (0.3)", "0.02 per unit", 2, 3},
             Expected{"base", "section", "DS_FX_Constructor", "", 1, 3},
             Expected{"legacyBrushQuad", "quad", "all corners (0, 0, 0)", "", 2, 2},
         }) {
        const FieldReference* field = Field(fire->fields, e.key);
        ASSERT_NE(field, nullptr) << e.key;
        EXPECT_EQ(field->type, e.type) << e.key;
        EXPECT_EQ(field->defaultValue, e.defaultValue) << e.key;
        EXPECT_EQ(field->scale, e.scale) << e.key;
        EXPECT_EQ(field->firstVersion, e.first) << e.key;
        EXPECT_EQ(field->lastVersion, e.last) << e.key;
    }
    // The scale text may also carry an origin, as with density's from -1.
    EXPECT_EQ(Field(fire->fields, "density")->scale, "0.01 per unit, from -1");

    // The effect base's program differs between effects: each effect names its own.
    const ClassReference* base = FindClassReference("DS_FX_Constructor");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Field(base->fields, "effectFile")->defaultValue, "set by each item");
    EXPECT_EQ(Field(base->fields, "fullScreenPass")->defaultValue, "0");
    // Item defaults are keyed by the path through nested base sections: the fire item's effectFile
    // sits at base.effectFile, while DS_MoveFX reaches it two levels down at base.base.effectFile.
    const FieldReference* own = Field(fire->itemDefaults, "base.effectFile");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->defaultValue, "common_res.dll #92");
    const ClassReference* move = FindClassReference("DS_MoveFX");
    EXPECT_EQ(Field(move->itemDefaults, "base.base.effectFile")->defaultValue,
              "common_res.dll #91");
}

TEST(ClassReference, CheckedInDocumentIsCurrent) {
    // The checked-in file is read whole; a missing file reads as empty and so fails the
    // comparison.
    std::ifstream in(LUMIVANE_SOURCE_DIR "/docs/classes.md");
    std::ostringstream checkedIn;
    checkedIn << in.rdbuf();
    // EXPECT_TRUE on the comparison prints only the hint on failure, rather than both whole
    // documents.
    EXPECT_TRUE(checkedIn.str() == ClassesMarkdown())
        << "docs/classes.md is out of date: run `make classes-doc`";
}

}  // namespace
}  // namespace lumivane::tools
