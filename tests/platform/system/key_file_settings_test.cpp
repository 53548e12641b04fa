/*
 * Tests KeyFileSettings, which reads integers from one named group of a key file and writes them
 * back. Each test works under a temporary config home. Reading accepts only plain decimal ints,
 * and the first write creates missing folders with mode 0700. Before a write, a file that cannot
 * be parsed is moved to BrokenFilePath, or left untouched when that move fails.
 */
#include "platform/system/key_file_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "temp_config_home.h"

namespace lumivane {
namespace {

class KeyFileSettingsTest : public TempConfigHome {
  protected:
    // Two folders deep, so the first write must create both.
    std::filesystem::path File() const { return home_ / "a" / "b" / "values.ini"; }
};

TEST_F(KeyFileSettingsTest, ReadsDecimalIntegersOnlyFromItsGroup) {
    WriteText(File(),
              "[Group]\n"
              "plain=42\n"
              "negative=-7\n"
              "spaced =  5  \n"
              "junk=5x\n"
              "word=five\n"
              "hex=0x10\n"
              "empty=\n"
              "huge=99999999999\n"
              "[Other]\n"
              "elsewhere=1\n");
    // Spaces around key and value are allowed. A value with other characters, a hex value, an
    // empty one, one beyond int range such as 99999999999, or one from another group reads as
    // nullopt.
    const KeyFileSettings store(File(), "Group");
    const struct {
        const char* name;
        std::optional<int> value;
    } kCases[] = {
        {"plain", 42},
        {"negative", -7},
        {"spaced", 5},
        {"junk", std::nullopt},
        {"word", std::nullopt},
        {"hex", std::nullopt},
        {"empty", std::nullopt},
        {"huge", std::nullopt},
        {"elsewhere", std::nullopt},
        {"absent", std::nullopt},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(store.ReadInt(c.name), c.value) << c.name;
    }
    // Bad values do not make the file broken; only a file that cannot be parsed does.
    EXPECT_FALSE(store.FileIsBroken());
}

TEST_F(KeyFileSettingsTest, FirstWriteMakesPrivateFoldersAndOnlyTheFile) {
    KeyFileSettings store(File(), "Group");
    EXPECT_EQ(store.ReadInt("x"), std::nullopt);
    EXPECT_FALSE(store.FileIsBroken()) << "a missing file is not a broken one";
    std::string error;
    ASSERT_TRUE(store.WriteInt("x", 3, &error)) << error;
    EXPECT_EQ(store.ReadInt("x"), 3);
    for (const auto& folder : {home_ / "a", home_ / "a" / "b"}) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(ReadText(File()), "[Group]\nx=3\n");
}

TEST_F(KeyFileSettingsTest, BrokenFileThatCannotBeKeptIsNotOverwritten) {
    const std::string damaged = "no group here\n";
    WriteText(File(), damaged);
    KeyFileSettings store(File(), "Group");
    ASSERT_TRUE(store.FileIsBroken());
    EXPECT_EQ(store.ReadInt("x"), std::nullopt);
    // Something that is not a file sits where the damaged one would be kept.
    WriteText(store.BrokenFilePath() / "occupied", "");
    std::string error;
    EXPECT_FALSE(store.WriteInt("x", 1, &error));
    EXPECT_NE(error.find(store.BrokenFilePath().string()), std::string::npos) << error;
    EXPECT_EQ(ReadText(File()), damaged);

    // With the path free again, the write keeps the damaged text there and starts a fresh file.
    std::filesystem::remove_all(store.BrokenFilePath());
    ASSERT_TRUE(store.WriteInt("x", 1, &error)) << error;
    EXPECT_EQ(ReadText(store.BrokenFilePath()), damaged);
    EXPECT_EQ(store.ReadInt("x"), 1);
}

}  // namespace
}  // namespace lumivane
