// The interface's string tables and menus: the four built-in languages are complete, every
// text the interface uses falls back to English where a language lacks it, and broken files
// keep what can be read.

#include "app/ui_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lumivane {
namespace {

// Checks the built-in text tables and the parsers they are read with. The first three tests load
// UiTexts::BuiltIn() and compare each language against English: which strings it has of its own,
// that the listed translations differ, and that every menu has the English command layout. The
// parser tests give ParseStringTable and ParseMenu hand-made files and check what they keep and
// the problem messages, each of which names the file and the line. The last test builds UiTexts
// from in-memory files to show how strings and menus fall back to English.
constexpr int kLanguages[] = {kEnglish, kGerman, kFrench, kSpanish};
// Every string the tray icon, its notification and the dialog show; 3 and 5 name the pages.
constexpr int kUsedStrings[] = {3,   5,   300, 301, 302, 303, 304, 305, 306, 307,
                                308, 309, 310, 311, 312, 313, 314, 315, 316, 317,
                                318, 319, 320, 321, 322, 323, 324, 325, 326};
// Page names are the same in every language and exist only in English.
const std::set<int> kEnglishOnly = {3, 5};

TEST(BuiltInTexts, AllFilesReadWithoutProblems) {
    EXPECT_EQ(UiTexts::BuiltIn().problems(), std::vector<std::string>{});
}

TEST(BuiltInTexts, EveryUsedStringIsInEveryLanguageOrFallsBackToEnglish) {
    const UiTexts& texts = UiTexts::BuiltIn();
    for (int id : kUsedStrings) {
        // ASSERT ends the test here, because every fallback comparison below needs the English
        // text to exist.
        ASSERT_TRUE(texts.HasOwnString(kEnglish, id)) << "English lacks string " << id;
        for (int language : kLanguages) {
            const bool own = texts.HasOwnString(language, id);
            // German with id 300 must have its own entry, while German with id 3 must not, since 3
            // and 5 live only in English.
            EXPECT_EQ(own, language == kEnglish || !kEnglishOnly.contains(id))
                << "string " << id << " in " << LanguageFileCode(language);
            EXPECT_FALSE(texts.String(language, id).empty());
            if (!own) {
                // A language without the entry must return exactly the English text, not an empty
                // or placeholder string.
                EXPECT_EQ(texts.String(language, id), texts.String(kEnglish, id));
            }
        }
    }
}

TEST(BuiltInTexts, TranslationsAreTranslated) {
    // A text copied from English by mistake would still pass the test above; these are the
    // strings whose translation differs from English in all three languages.
    const UiTexts& texts = UiTexts::BuiltIn();
    for (int id : {300, 301, 305, 306, 308, 309, 311, 312, 315, 316, 318, 320, 326}) {
        for (int language : {kGerman, kFrench, kSpanish}) {
            EXPECT_NE(texts.String(language, id), texts.String(kEnglish, id))
                << "string " << id << " in " << LanguageFileCode(language);
        }
    }
}

// The commands and their places, without texts.
std::string Shape(const std::vector<ui::MenuEntry>& menu) {
    std::string shape;
    for (const ui::MenuEntry& entry : menu) {
        // Commands become their numbers, separators "-", and popups their nested shape in
        // brackets, each followed by a space; a popup holding 40009 and 40012 gives "[ 40009 40012
        // ] ".
        switch (entry.kind) {
            case ui::MenuEntry::Kind::kCommand:
                shape += std::to_string(entry.command) + " ";
                break;
            case ui::MenuEntry::Kind::kSeparator:
                shape += "- ";
                break;
            case ui::MenuEntry::Kind::kPopup:
                shape += "[ " + Shape(entry.children) + "] ";
                break;
        }
    }
    return shape;
}

TEST(BuiltInTexts, EveryLanguageHasItsOwnMenuWithTheSameCommandsInTheSamePlaces) {
    const UiTexts& texts = UiTexts::BuiltIn();
    // English is command 40008, four popups, 40026, 40001, a separator and 40006.
    EXPECT_EQ(Shape(texts.Menu(kEnglish)),
              "40008 [ 40009 40012 ] [ 40014 40015 40016 ] [ 40020 40021 40022 ] "
              "[ 40023 40024 40025 ] 40026 40001 - 40006 ");
    for (int language : {kGerman, kFrench, kSpanish}) {
        EXPECT_TRUE(texts.HasOwnMenu(language)) << LanguageFileCode(language);
        EXPECT_EQ(Shape(texts.Menu(language)), Shape(texts.Menu(kEnglish)))
            << LanguageFileCode(language);
        // Only the first entry's text is compared, which is enough to catch a menu copied over
        // from English.
        EXPECT_NE(texts.Menu(language)[0].text, texts.Menu(kEnglish)[0].text);
    }
}

TEST(StringTable, ReadsEntriesAndSaysWhichLinesItLeftOut) {
    const std::string file =
        "\xEF\xBB\xBF# a comment\r\n"
        "\n"
        "300\tSettings\r\n"
        "301 no tab\n"
        "abc\tnot a number\n"
        "0\tzero is no string number\n"
        "302\tTwo\\nlines with a \\\\ backslash\n"
        "303\tbad \\t escape\n"
        "304\t\xC3\x28 broken UTF-8\n"
        "305\t\n"
        "300\tSettings again\n"
        "306\tÉtirer l’image";
    std::vector<std::string> problems;
    const std::map<int, std::string> table = ParseStringTable(file, "de.strings", &problems);
    EXPECT_EQ(table, (std::map<int, std::string>{{300, "Settings"},
                                                 {302, "Two\nlines with a \\ backslash"},
                                                 {306, "Étirer l’image"}}));
    ASSERT_EQ(problems.size(), 7u);
    const struct {
        int line;
        const char* what;
    } kExpected[] = {{4, "no tab"},         {5, "\"abc\" is not a string number"},
                     {6, "\"0\" is not"},   {8, "backslash"},
                     {9, "not UTF-8"},      {10, "string 305 has no text"},
                     {11, "is there twice"}};
    for (std::size_t i = 0; i < problems.size(); ++i) {
        EXPECT_NE(problems[i].find("de.strings, line " + std::to_string(kExpected[i].line) + ":"),
                  std::string::npos)
            << problems[i];
        EXPECT_NE(problems[i].find(kExpected[i].what), std::string::npos) << problems[i];
    }
}

TEST(MenuFile, BrokenMenusAreLeftOutWhole) {
    const struct {
        const char* text;
        int line;
    } kCases[] = {
        {"item\t40008\tSettings\npopup\tIcons\nitem\t40009\tShow\n", 3},        // no end
        {"item\t40008\tSettings\nend\n", 2},                                    // end without popup
        {"popup\tIcons\nend\n", 2},                                             // empty popup
        {"item\t40008\n", 1},                                                   // no text
        {"item\tx\tSettings\n", 1},                                             // no number
        {"item 40008 Settings\n", 1},                                           // spaces, not tabs
        {"# only a comment\n", 1},                                              // no entries
        {"popup\tA\npopup\tB\npopup\tC\npopup\tD\npopup\tE\nitem\t1\tx\n", 5},  // too deep
    };
    for (const auto& c : kCases) {
        std::vector<std::string> problems;
        EXPECT_TRUE(ParseMenu(c.text, "fr.menu", &problems).empty()) << c.text;
        ASSERT_EQ(problems.size(), 1u) << c.text;
        // rfind at position 0 checks that the message begins with the file and line prefix.
        EXPECT_EQ(problems[0].rfind("fr.menu, line " + std::to_string(c.line) + ": ", 0), 0u)
            << problems[0];
        EXPECT_NE(problems[0].find("the menu is not used"), std::string::npos);
    }
}

EmbeddedFile File(std::string_view name, std::string_view text) {
    // The names and texts passed in are string literals, so the views stay valid while texts uses
    // them.
    return {name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
}

TEST(UiTextsFromFiles, ALanguageTakesWhatItLacksFromEnglish) {
    const EmbeddedFile files[] = {
        File("strings/en.strings", "300\tSettings\n301\tLumivane is running\n"),
        File("strings/en.menu", "item\t40001\tExit\n"),
        File("strings/de.strings", "300\tEinstellungen\n301 broken\n"),
        File("strings/de.menu", "item\t40001\n"),
        File("strings/xx.strings", "300\tnot a language of the player\n"),
    };
    const UiTexts texts(files);
    EXPECT_EQ(texts.String(kGerman, 300), "Einstellungen");
    // The German line "301 broken" has no tab, so 301 comes from English.
    EXPECT_EQ(texts.String(kGerman, 301), "Lumivane is running");
    // An id found in neither German nor English gives an empty string.
    EXPECT_EQ(texts.String(kGerman, 999), "");
    EXPECT_EQ(texts.String(kFrench, 300), "Settings") << "a language without files";
    EXPECT_EQ(texts.String(4242, 300), "Settings") << "a language the player does not know";
    // The only line of de.menu has no text, so German has no menu of its own and shows the English
    // one.
    EXPECT_FALSE(texts.HasOwnMenu(kGerman));
    ASSERT_EQ(texts.Menu(kGerman).size(), 1u);
    EXPECT_EQ(texts.Menu(kGerman)[0].text, "Exit");
    EXPECT_EQ(texts.problems().size(), 2u);
}

}  // namespace
}  // namespace lumivane
