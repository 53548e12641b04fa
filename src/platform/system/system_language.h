#pragma once
// The user's language as the player's language number: 0 English (and every
// language the player has no text for), 1 German, 2 French, 3 Spanish.
// Reads the environment on each call, so it must not race a setenv on
// another thread. Never fails.

#include <string_view>

namespace lumivane {

// From a locale name such as "fr_FR.UTF-8", "de", "es_MX@euro" or "C".
int LanguageFromLocaleName(std::string_view locale);

// The first language the user's locale asks for: LANGUAGE, then LC_ALL,
// LC_MESSAGES and LANG, in the order GLib (and gettext) consult them.
int SystemLanguage();

}  // namespace lumivane
