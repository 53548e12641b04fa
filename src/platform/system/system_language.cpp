#include "platform/system/system_language.h"

#include <glib.h>

namespace lumivane {

int LanguageFromLocaleName(std::string_view locale) {
    // The primary language is what comes before the territory, codeset and modifier.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@-"));
    if (language == "de") {
        return 1;
    }
    if (language == "fr") {
        return 2;
    }
    if (language == "es") {
        return 3;
    }
    return 0;
}

int SystemLanguage() {
    // The list is ordered by preference and always ends with "C"; its first
    // entry is the fullest form of the preferred locale ("fr_FR.UTF-8").
    const char* const* names = g_get_language_names();
    return names[0] != nullptr ? LanguageFromLocaleName(names[0]) : 0;
}

}  // namespace lumivane
