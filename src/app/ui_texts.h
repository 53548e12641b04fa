#pragma once
// The user interface's texts and tray menus in English, German, French and Spanish,
// read from the string table and menu files (see resources/strings/). A text or menu
// that a language lacks is taken from English. A line that cannot be read is left out
// and recorded in problems(); a menu file with any such line is left out whole, so a
// broken menu never shows half its commands. Immutable once made; any thread.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui_resources.h"
#include "platform/ui/menu_model.h"

namespace lumivane {

// The interface languages by the numbers Settings::UiLanguageId() gives.
inline constexpr int kEnglish = 1033;
inline constexpr int kGerman = 1031;
inline constexpr int kFrench = 1036;
inline constexpr int kSpanish = 1034;

// "en", "de", "fr" or "es": the file name of a language's string table and menu;
// English for any other number.
std::string_view LanguageFileCode(int language);

// One string table: "number<TAB>text" lines; in a text \n is a line break and \\ a
// backslash. `file` names the file in problems.
std::map<int, std::string> ParseStringTable(std::string_view text, std::string_view file,
                                            std::vector<std::string>* problems);

// One menu: "item<TAB>command<TAB>text", "popup<TAB>text" ... "end", "separator". Empty
// (with the reason in problems) when any line cannot be read.
std::vector<ui::MenuEntry> ParseMenu(std::string_view text, std::string_view file,
                                     std::vector<std::string>* problems);

class UiTexts {
  public:
    // From files named strings/<code>.strings and strings/<code>.menu; others are ignored.
    explicit UiTexts(std::span<const EmbeddedFile> files);

    // The tables built into the player.
    static const UiTexts& BuiltIn();

    // String `id` in `language`, else in English, else empty.
    const std::string& String(int language, int id) const;
    // Whether the language's own table has the string (no English fallback).
    bool HasOwnString(int language, int id) const;

    // The language's menu, else the English one, else an empty menu.
    const std::vector<ui::MenuEntry>& Menu(int language) const;
    bool HasOwnMenu(int language) const;

    // What was wrong with the files, one line each; empty when all was read.
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    struct Language {
        std::map<int, std::string> strings;
        std::vector<ui::MenuEntry> menu;
    };
    const Language* Find(int language) const;

    std::map<std::string, Language, std::less<>> languages_;  // by file code
    std::vector<std::string> problems_;
};

}  // namespace lumivane
