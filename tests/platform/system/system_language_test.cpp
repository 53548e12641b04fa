/*
 * Tests how a locale name maps to a language number, and which environment variable supplies that
 * name. The cases give 1 for German, 2 for French, 3 for Spanish and 0 for anything else.
 */
#include "platform/system/system_language.h"

#include <gtest/gtest.h>

#include "temp_config_home.h"

namespace lumivane {
namespace {

// Only the part before '_', '.', '@' or '-' counts, and it must be exactly two letters. So deu,
// frr and est give 0, as does it, which is a two-letter language with no number of its own.
TEST(SystemLanguage, LocaleNamesGiveThePlayersLanguages) {
    const struct {
        const char* locale;
        int language;
    } kCases[] = {
        {"de_DE.UTF-8", 1}, {"de", 1},     {"de_AT@euro", 1}, {"fr_CA", 2},
        {"fr.UTF-8", 2},    {"es_MX", 3},  {"es-ES", 3},      {"en_GB.UTF-8", 0},
        {"C", 0},           {"POSIX", 0},  {"", 0},           {"deu", 0},
        {"frr_DE", 0},      {"est_EE", 0}, {"it_IT", 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(LanguageFromLocaleName(c.locale), c.language) << '"' << c.locale << '"';
    }
}

// The variables in the order GLib consults them; the first set one decides.
class SystemLanguageEnv : public TempConfigHome {};

TEST_F(SystemLanguageEnv, TheFirstLocaleVariableSetDecides) {
    const struct {
        const char* language;  // LANGUAGE, a preference list
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        int expected;
    } kCases[] = {
        {nullptr, nullptr, nullptr, nullptr, 0},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", 2},
        {nullptr, nullptr, "es_ES.UTF-8", "fr_FR.UTF-8", 3},
        {nullptr, "de_DE.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8", 1},
        {nullptr, "C", nullptr, "de_DE.UTF-8", 0},
        {"es:de", "fr_FR.UTF-8", nullptr, nullptr, 3},
    };
    // LC_ALL=C beats LANG=de_DE and gives 0, so the first variable set decides even when its
    // language is unknown. In LANGUAGE, the first entry of the colon list wins.
    for (const auto& c : kCases) {
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv lc_all("LC_ALL", c.lc_all);
        ScopedEnv lc_messages("LC_MESSAGES", c.lc_messages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(SystemLanguage(), c.expected)
            << "LANGUAGE=" << (c.language ? c.language : "")
            << " LC_ALL=" << (c.lc_all ? c.lc_all : "")
            << " LC_MESSAGES=" << (c.lc_messages ? c.lc_messages : "")
            << " LANG=" << (c.lang ? c.lang : "");
    }
}

}  // namespace
}  // namespace lumivane
