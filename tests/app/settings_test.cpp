/*
 * Tests Settings, which reads a per-user ini file under the temporary config home that
 * TempConfigHome provides, falls back to a default for any value that is missing or unusable, and
 * writes every change to disk at once. Most tests write the file by hand before building a
 * Settings, because a value is read only when it is first asked for. A second Settings built
 * afterwards rereads the file, which shows what actually reached the disk. The tests also cover
 * clamping in the setters, a language taken from the locale, a damaged file moved aside on the
 * first change, and a write that fails.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "temp_config_home.h"

namespace lumivane {
namespace {

class SettingsTest : public TempConfigHome {
  protected:
    // Settings is expected to use this path under home_: settings.file() is compared against it,
    // and the tests write and read it directly.
    std::filesystem::path SettingsFile() const {
        return home_ / "Vellorim" / "Tessaloom" / "settings.ini";
    }
};

TEST_F(SettingsTest, FreshUserGetsTheDefaultsWithoutAFile) {
    const Settings settings;
    EXPECT_EQ(settings.file(), SettingsFile());
    EXPECT_EQ(settings.ShowDialog(), 1);
    EXPECT_EQ(settings.SleepTime(), 1);
    EXPECT_EQ(settings.FrameIntervalMs(), 30);
    EXPECT_EQ(settings.PicturePosition(), 2);
    EXPECT_EQ(settings.SoundVolume(), 100);
    EXPECT_EQ(settings.Mute(), 1);
    EXPECT_EQ(settings.Language(), 0);
    EXPECT_EQ(settings.UiLanguageId(), 1033);
    EXPECT_EQ(settings.IconSmoothing(), 0);
    EXPECT_EQ(settings.Monitors(), 1) << "the same scene on every monitor";
    EXPECT_EQ(settings.PauseMusic(), 1);
    EXPECT_EQ(settings.OnBattery(), 1) << "slower frames on battery";
    EXPECT_EQ(settings.CpuBudgetPercent(), 50) << "half a core at most";
    EXPECT_FALSE(std::filesystem::exists(home_ / "Vellorim")) << "reading never writes";
}

TEST_F(SettingsTest, SleepTimeChoosesTheFrameInterval) {
    const struct {
        int sleep_time;
        int interval_ms;
    } kCases[] = {{0, 10}, {1, 30}, {2, 60}};
    for (const auto& c : kCases) {
        // Each round overwrites the whole file and builds a new Settings, so no value cached from
        // the previous round can leak into this one.
        WriteText(SettingsFile(), "[Settings]\nSleep time=" + std::to_string(c.sleep_time) + "\n");
        const Settings settings;
        EXPECT_EQ(settings.FrameIntervalMs(), c.interval_ms) << "sleep time " << c.sleep_time;
    }
}

// Out of range or not a number, the limit is the default half core.
TEST_F(SettingsTest, CpuLimitChoosesTheBudget) {
    const struct {
        const char* stored;
        int percent;
    } kCases[] = {{"0", 0}, {"1", 25}, {"2", 50}, {"3", 100}, {"7", 50}, {"-1", 50}, {"lots", 50}};
    for (const auto& c : kCases) {
        WriteText(SettingsFile(), std::string("[Settings]\nCPU limit=") + c.stored + "\n");
        EXPECT_EQ(Settings().CpuBudgetPercent(), c.percent) << c.stored;
    }
}

TEST_F(SettingsTest, MissingLanguageIsTakenFromTheLocaleAndWritten) {
    const struct {
        const char* locale;
        int language;
        int ui_language_id;
    } kCases[] = {
        {"de_DE.UTF-8", 1, 1031}, {"fr_FR.UTF-8", 2, 1036}, {"es_ES", 3, 1034},
        {"en_US.UTF-8", 0, 1033}, {"C", 0, 1033},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.locale);
        // Deleting the folder each round leaves Language missing, so SettleLanguage has to take it
        // from the locale and create the file again.
        std::filesystem::remove_all(home_ / "Vellorim");
        UseLocale(c.locale);
        Settings settings;
        settings.SettleLanguage();
        EXPECT_EQ(settings.Language(), c.language);
        EXPECT_EQ(settings.UiLanguageId(), c.ui_language_id);
        // Finding "Language=N" in the file shows that the settled value was written, not just held
        // in memory.
        EXPECT_NE(ReadText(SettingsFile()).find("Language=" + std::to_string(c.language)),
                  std::string::npos);
    }
    struct stat folder {};
    ASSERT_EQ(stat((home_ / "Vellorim").c_str(), &folder), 0);
    // Masking with 0777 keeps only the permission bits, so file-type bits in st_mode don't affect
    // the comparison.
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "new folders are private";
}

TEST_F(SettingsTest, StoredLanguageWinsOverTheLocale) {
    const std::string text = "[Settings]\nLanguage=3\n";
    WriteText(SettingsFile(), text);
    UseLocale("de_DE.UTF-8");
    Settings settings;
    settings.SettleLanguage();
    EXPECT_EQ(settings.Language(), 3);
    // Language 3 maps to UI id 1034, the same pair the locale table gives for es_ES.
    EXPECT_EQ(settings.UiLanguageId(), 1034);
    // The byte-for-byte comparison shows that SettleLanguage rewrites nothing when a usable
    // language is already stored.
    EXPECT_EQ(ReadText(SettingsFile()), text) << "nothing to write";
}

TEST_F(SettingsTest, ChangesAreWrittenAtOnceKeepingTheRestOfTheFile) {
    WriteText(SettingsFile(),
              "# chosen by hand\n"
              "[Settings]\n"
              "Sound Volume=70\n"
              "Window=left\n"
              "\n"
              "[Other]\n"
              "Key=value\n");
    Settings first;
    EXPECT_EQ(first.SoundVolume(), 70);
    // Each setter writes straight away, so the second instance below sees both changes without any
    // save call.
    first.SetSoundVolume(40);
    first.SetPicturePosition(0);
    EXPECT_EQ(first.SoundVolume(), 40);

    const Settings second;
    EXPECT_EQ(second.SoundVolume(), 40);
    EXPECT_EQ(second.PicturePosition(), 0);
    const std::string text = ReadText(SettingsFile());
    // The comment line, the unknown key in [Settings], the blank line and the other group must all
    // survive the rewrite.
    for (const char* kept : {"# chosen by hand", "Window=left", "[Other]", "Key=value"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost from:\n" << text;
    }
    // Only the settings file may remain in its folder, so any temporary file used while writing
    // must have been renamed or removed.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(SettingsFile().parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(SettingsTest, EachValueIsReadOnceWhenFirstAskedFor) {
    const Settings settings;
    // The file is written after the object is built; getting 2 back proves the read is deferred to
    // the first getter call.
    WriteText(SettingsFile(), "[Settings]\nSleep time=2\nPicPos=0\n");
    EXPECT_EQ(settings.SleepTime(), 2) << "read when asked, not when made";
    WriteText(SettingsFile(), "[Settings]\nSleep time=0\nPicPos=1\n");
    EXPECT_EQ(settings.SleepTime(), 2) << "a value read once is kept";
    // PicPos was never asked for before the second write, so it comes from the new file while
    // Sleep time keeps its cached 2.
    EXPECT_EQ(settings.PicturePosition(), 1) << "each value is read on its own";
}

TEST_F(SettingsTest, ValuesThatAreNotUsableKeepTheirDefaults) {
    WriteText(SettingsFile(),
              "[Settings]\n"
              "Show dialog=yes\n"        // not a number
              "Sleep time=7\n"           // above the range
              "PicPos=1.5\n"             // not an integer
              "Sound Volume=-1\n"        // below the range
              "Mute=\n"                  // empty
              "Language=x\n"             // not a number: as if missing
              "Icon smoothing=1abc\n"    // trailing junk
              "[Elsewhere]\nMute=0\n");  // another group
    // With Language unusable, SettleLanguage falls back to this locale, so 2 is expected below.
    UseLocale("fr_FR.UTF-8");
    Settings settings;
    EXPECT_EQ(settings.ShowDialog(), 1);
    EXPECT_EQ(settings.SleepTime(), 1);
    EXPECT_EQ(settings.PicturePosition(), 2);
    EXPECT_EQ(settings.SoundVolume(), 100);
    EXPECT_EQ(settings.Mute(), 1);
    EXPECT_EQ(settings.IconSmoothing(), 0);
    settings.SettleLanguage();
    EXPECT_EQ(settings.Language(), 2);
    // A fresh Settings reads 2 from disk, so settling overwrote the unusable "x".
    EXPECT_EQ(Settings().Language(), 2) << "the settled language replaced the bad one";
}

// A language number out of range is the user's: English is shown and the number stays in
// the file until a language is chosen.
TEST_F(SettingsTest, LanguageOutOfRangeShowsEnglishAndIsKept) {
    // "1031" is a UI id, not a language number, so it counts as out of range just like 9 and -1.
    for (const char* stored : {"9", "-1", "1031"}) {
        const std::string text = std::string("[Settings]\nLanguage=") + stored + "\n";
        WriteText(SettingsFile(), text);
        UseLocale("de_DE.UTF-8");
        Settings settings;
        settings.SettleLanguage();
        EXPECT_EQ(settings.Language(), 0) << stored;
        EXPECT_EQ(settings.UiLanguageId(), 1033) << stored;
        EXPECT_EQ(ReadText(SettingsFile()), text) << "not overwritten";
        // Calling SetLanguage(0) writes even though 0 is already what Language() returns, because
        // the stored number differed.
        settings.SetLanguage(0);
        EXPECT_EQ(Settings().Language(), 0) << "choosing English writes it";
        EXPECT_NE(ReadText(SettingsFile()).find("Language=0"), std::string::npos);
    }
}

TEST_F(SettingsTest, SettersKeepValuesInRange) {
    Settings settings;
    // Each setter clamps to its range: volume 250 becomes 100, sleep -4 becomes 0, language 12
    // becomes 3, mute 5 becomes 1, monitors 7 becomes 2, battery -1 becomes 0, and CPU limit 9
    // becomes level 3, which is 100 percent.
    settings.SetSoundVolume(250);
    settings.SetSleepTime(-4);
    settings.SetLanguage(12);
    settings.SetMute(5);
    settings.SetMonitors(7);
    settings.SetOnBattery(-1);
    settings.SetCpuLimit(9);
    const Settings reread;
    EXPECT_EQ(reread.SoundVolume(), 100);
    EXPECT_EQ(reread.SleepTime(), 0);
    EXPECT_EQ(reread.Language(), 3);
    EXPECT_EQ(reread.Mute(), 1);
    EXPECT_EQ(reread.Monitors(), 2);
    EXPECT_EQ(reread.OnBattery(), 0);
    EXPECT_EQ(reread.CpuBudgetPercent(), 100);
}

TEST_F(SettingsTest, UnreadableFileIsKeptUntilAValueChangesThenSavedAside) {
    // The key comes before any group and the group header is never closed, so the whole file fails
    // to parse.
    const std::string damaged = "Sleep time=2\n[Settings\nnot a key file\n";
    WriteText(SettingsFile(), damaged);
    UseLocale("es_ES.UTF-8");
    Settings settings;
    // The stray "Sleep time=2" is not used; every value falls back to its default.
    EXPECT_EQ(settings.SleepTime(), 1);
    EXPECT_EQ(settings.Mute(), 1);
    settings.SettleLanguage();
    EXPECT_EQ(settings.Language(), 3) << "the system language is used";
    EXPECT_EQ(ReadText(SettingsFile()), damaged) << "not overwritten before a change";
    const std::filesystem::path broken = SettingsFile().string() + ".broken";
    EXPECT_FALSE(std::filesystem::exists(broken));

    // The first change copies the damaged text to the .broken file and writes a fresh file holding
    // only the new value.
    settings.SetMute(0);
    EXPECT_EQ(ReadText(broken), damaged) << "the damaged file is kept";
    const Settings reread;
    EXPECT_EQ(reread.Mute(), 0);
    EXPECT_EQ(reread.SleepTime(), 1) << "a fresh file, nothing taken from the damaged one";
}

TEST_F(SettingsTest, FailedWriteStillChangesTheValueForThisSession) {
    // A plain file where the Vellorim folder should be makes creating the settings directory fail.
    WriteText(home_ / "Vellorim", "a file where the settings folder belongs");
    Settings settings;
    settings.SetMute(0);
    EXPECT_EQ(settings.Mute(), 0);
    // The failed write leaves the blocking file untouched.
    EXPECT_EQ(ReadText(home_ / "Vellorim"), "a file where the settings folder belongs");
}

}  // namespace
}  // namespace lumivane
