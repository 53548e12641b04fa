/*
 * Parses the plain-text string tables and menus and collects them per language. Both parsers split
 * a file with Lines, check UTF-8 and numbers with the shared helpers, and report bad lines through
 * ProblemLog as "file, line N: reason". A string table drops only a bad line, while a menu is
 * dropped whole at its first bad line. UiTexts parses the strings/<code> files for all four
 * language codes once, and its lookups go through LanguageFileCode with English as the fallback.
 */
#include "app/ui_texts.h"

#include <charconv>
#include <optional>

namespace lumivane {

namespace {

// At most four popups nest. open holds the root plus one vector per open popup, so a fifth popup
// is refused when open.size() is already 5.
constexpr int kMaxMenuDepth = 4;

// Splits a file into lines (without their line ends), dropping a leading byte-order mark.
std::vector<std::string_view> Lines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::vector<std::string_view> lines;
    // A final line end adds no empty line, since the loop stops when nothing is left. "a\n\nb"
    // gives "a", "" and "b", which keeps line numbers true to the file.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The text in double quotes. (Built by appending: GCC 12 warns falsely about
// "literal" + std::string.)
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted.append(text);
    quoted += '"';
    return quoted;
}

bool Skipped(std::string_view line) {
    return line.empty() || line.starts_with('#');
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // With tab at npos, tab - start wraps to a huge count and substr takes the rest of the
        // line. "a\tb\t" gives "a", "b" and "", so there is always at least one field.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

bool ValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        // A lead byte of 0x80..0xBF or 0xF8..0xFF matches no branch and fails.
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > size) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) {
                return false;
            }
            // For C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9, which passes. For C0 80 it gives 0,
            // below the 0x80 minimum of a two-byte form, so it fails.
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // No overlong forms, surrogates or values past U+10FFFF.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<int> Number(std::string_view field) {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars rejects a leading + or space, and end must reach the field's end, so "12 " fails.
    // Negatives and 0 fail the range check.
    if (error != std::errc() || end != field.data() + field.size() || field.empty() || value <= 0 ||
        value > 65535) {
        return std::nullopt;
    }
    return value;
}

// The text with \n and \\ resolved, or nothing for another escape.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
            continue;
        }
        // A backslash at the end of the text, or before anything but n or another backslash, makes
        // the whole text unusable.
        return std::nullopt;
    }
    return out;
}

class ProblemLog {
  public:
    ProblemLog(std::string_view file, std::vector<std::string>* problems)
        : file_(file), problems_(problems) {}
    void Add(std::size_t line, std::string_view what) {
        // Without a problems vector nothing is recorded, and parsing goes on the same way.
        if (problems_ != nullptr) {
            problems_->push_back(std::string(file_) + ", line " + std::to_string(line) + ": " +
                                 std::string(what));
        }
    }

  private:
    std::string_view file_;
    std::vector<std::string>* problems_;
};

struct LanguageCode {
    int language;
    std::string_view code;
};
constexpr LanguageCode kLanguageCodes[] = {
    {kEnglish, "en"}, {kGerman, "de"}, {kFrench, "fr"}, {kSpanish, "es"}};

}  // namespace

std::string_view LanguageFileCode(int language) {
    for (const LanguageCode& entry : kLanguageCodes) {
        if (entry.language == language) {
            return entry.code;
        }
    }
    return "en";
}

std::map<int, std::string> ParseStringTable(std::string_view text, std::string_view file,
                                            std::vector<std::string>* problems) {
    ProblemLog log(file, problems);
    std::map<int, std::string> table;
    const std::vector<std::string_view> lines = Lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (Skipped(line)) {
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            log.Add(n + 1, "there is no tab between the number and the text");
            continue;
        }
        // Only the part before the first tab is the number; any later tabs belong to the text.
        const std::optional<int> id = Number(line.substr(0, tab));
        if (!id) {
            log.Add(n + 1, Quoted(line.substr(0, tab)) + " is not a string number (1 to 65535)");
            continue;
        }
        const std::string_view raw = line.substr(tab + 1);
        std::optional<std::string> value;
        if (!ValidUtf8(raw)) {
            log.Add(n + 1, "the text is not UTF-8");
        } else if (raw.empty()) {
            log.Add(n + 1, "string " + std::to_string(*id) + " has no text");
        } else if (!(value = Unescape(raw))) {
            log.Add(n + 1, "a backslash that is neither \\n nor \\\\");
        } else if (!table.emplace(*id, std::move(*value)).second) {
            log.Add(n + 1, "string " + std::to_string(*id) + " is there twice; the first is kept");
        }
    }
    return table;
}

std::vector<ui::MenuEntry> ParseMenu(std::string_view text, std::string_view file,
                                     std::vector<std::string>* problems) {
    ProblemLog log(file, problems);
    std::vector<ui::MenuEntry> menu;
    // The open submenus, innermost last; the menu itself is the root.
    std::vector<std::vector<ui::MenuEntry>*> open = {&menu};
    // Every failure returns an empty menu at once, so only the first bad line is recorded.
    const auto fail = [&](std::size_t line, std::string_view what) {
        log.Add(line, std::string(what) + "; the menu is not used");
        return std::vector<ui::MenuEntry>();
    };
    const std::vector<std::string_view> lines = Lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (Skipped(line)) {
            continue;
        }
        if (!ValidUtf8(line)) {
            return fail(n + 1, "the line is not UTF-8");
        }
        const std::vector<std::string_view> fields = Fields(line);
        // fields[0] always exists because Fields returns at least one field.
        const std::string_view kind = fields[0];
        std::vector<ui::MenuEntry>& entries = *open.back();
        if (kind == "item" && fields.size() == 3) {
            const std::optional<int> command = Number(fields[1]);
            if (!command || fields[2].empty()) {
                return fail(n + 1, "an item needs a command number and a text");
            }
            ui::MenuEntry item;
            item.command = *command;
            item.text = std::string(fields[2]);
            entries.push_back(std::move(item));
        } else if (kind == "popup" && fields.size() == 2 && !fields[1].empty()) {
            if (open.size() > kMaxMenuDepth) {
                return fail(n + 1, "submenus nest too deep");
            }
            ui::MenuEntry popup;
            popup.kind = ui::MenuEntry::Kind::kPopup;
            popup.text = std::string(fields[1]);
            entries.push_back(std::move(popup));
            open.push_back(&entries.back().children);
        } else if (kind == "end" && fields.size() == 1) {
            if (open.size() == 1) {
                return fail(n + 1, "\"end\" without a popup");
            }
            // entries here is the popup being closed, so a popup with no children fails.
            if (entries.empty()) {
                return fail(n + 1, "an empty popup");
            }
            open.pop_back();
        } else if (kind == "separator" && fields.size() == 1) {
            ui::MenuEntry separator;
            separator.kind = ui::MenuEntry::Kind::kSeparator;
            entries.push_back(std::move(separator));
        } else {
            return fail(n + 1, Quoted(line) + " is not an item, popup, end or separator line");
        }
    }
    if (open.size() > 1) {
        // Problems found only at the end of the file are given the last line's number.
        return fail(lines.size(), "a popup has no \"end\"");
    }
    if (menu.empty()) {
        return fail(lines.size(), "the menu has no entries");
    }
    return menu;
}

UiTexts::UiTexts(std::span<const EmbeddedFile> files) {
    for (const LanguageCode& entry : kLanguageCodes) {
        Language language;
        const std::string strings = "strings/" + std::string(entry.code) + ".strings";
        const std::string menu = "strings/" + std::string(entry.code) + ".menu";
        for (const EmbeddedFile& file : files) {
            // Every file is scanned for each language. A later file with the same name replaces
            // the earlier result, though both add their problems.
            const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()),
                                        file.bytes.size());
            if (file.name == strings) {
                language.strings = ParseStringTable(text, file.name, &problems_);
            } else if (file.name == menu) {
                language.menu = ParseMenu(text, file.name, &problems_);
            }
        }
        // Every language code gets an entry, with empty tables when its files are missing, so Find
        // always finds an entry in a table this constructor made.
        languages_.emplace(std::string(entry.code), std::move(language));
    }
}

const UiTexts& UiTexts::BuiltIn() {
    // Built on the first call; a function-local static is initialized once, even across threads.
    static const UiTexts texts(UiResourceFiles());
    return texts;
}

const UiTexts::Language* UiTexts::Find(int language) const {
    // An unknown language number maps to "en", so it finds the English tables.
    const auto found = languages_.find(LanguageFileCode(language));
    return found != languages_.end() ? &found->second : nullptr;
}

const std::string& UiTexts::String(int language, int id) const {
    static const std::string kNone;
    // English is tried second, so for English itself the same table is looked up twice.
    for (const Language* table : {Find(language), Find(kEnglish)}) {
        if (table != nullptr) {
            if (const auto found = table->strings.find(id); found != table->strings.end()) {
                return found->second;
            }
        }
    }
    // Returns a reference to a static empty string, so it stays valid for the caller.
    return kNone;
}

bool UiTexts::HasOwnString(int language, int id) const {
    const Language* table = Find(language);
    // For a number that maps to no language, this checks the English table through
    // LanguageFileCode.
    return table != nullptr && table->strings.contains(id);
}

const std::vector<ui::MenuEntry>& UiTexts::Menu(int language) const {
    static const std::vector<ui::MenuEntry> kNone;
    for (const Language* table : {Find(language), Find(kEnglish)}) {
        // An empty menu means the file was missing or refused, so the next table is tried.
        if (table != nullptr && !table->menu.empty()) {
            return table->menu;
        }
    }
    return kNone;
}

bool UiTexts::HasOwnMenu(int language) const {
    const Language* table = Find(language);
    return table != nullptr && !table->menu.empty();
}

std::optional<std::span<const std::uint8_t>> FindUiResource(std::string_view name) {
    // Returns the first file with exactly that name, found by a linear search over the built-in
    // list.
    for (const EmbeddedFile& file : UiResourceFiles()) {
        if (file.name == name) {
            return file.bytes;
        }
    }
    return std::nullopt;
}

}  // namespace lumivane
