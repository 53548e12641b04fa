// A scene document carried at the end of a player: written and read back, a
// second pack replaces the first document, and files without a whole
// trailer carry nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/appended_scene.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

class AppendedScene : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("lumivane-appended-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        Write(dir_ / "player", {'E', 'L', 'F', 0, 1, 2, 3});
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::uint8_t> Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

TEST_F(AppendedScene, PackedPlayerCarriesItsDocument) {
    const std::vector<std::uint8_t> first{10, 20, 30};
    const std::vector<std::uint8_t> second{1, 2, 3, 4, 5};
    std::string error;
    ASSERT_TRUE(WritePlayerWithScene(dir_ / "player", first, dir_ / "one", &error)) << error;
    EXPECT_EQ(ReadAppendedScene(dir_ / "one"), first);
    EXPECT_TRUE(fs::status(dir_ / "one").permissions() ==
                (fs::status(dir_ / "one").permissions() | fs::perms::owner_exec));

    // Packing a packed player again keeps the program and swaps the document.
    ASSERT_TRUE(WritePlayerWithScene(dir_ / "one", second, dir_ / "two", &error)) << error;
    EXPECT_EQ(ReadAppendedScene(dir_ / "two"), second);
    const std::vector<std::uint8_t> two = Read(dir_ / "two");
    EXPECT_EQ(two.size(), 7 + second.size() + 16);
    EXPECT_EQ(std::vector<std::uint8_t>(two.begin(), two.begin() + 7), Read(dir_ / "player"));
}

TEST_F(AppendedScene, FilesWithoutAWholeTrailerCarryNothing) {
    EXPECT_FALSE(ReadAppendedScene(dir_ / "player"));
    EXPECT_FALSE(ReadAppendedScene(dir_ / "missing"));
    // The magic with a size larger than the file.
    std::vector<std::uint8_t> lying{'L',  'V', 'S', 'C', 'E', 'N', 'E', '1',
                                    0xFF, 0,   0,   0,   0,   0,   0,   0};
    Write(dir_ / "lying", lying);
    EXPECT_FALSE(ReadAppendedScene(dir_ / "lying"));
}

TEST_F(AppendedScene, UnwritableOutputIsReported) {
    std::string error;
    EXPECT_FALSE(WritePlayerWithScene(dir_ / "player", {1}, dir_ / "no-such-dir" / "out", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(WritePlayerWithScene(dir_ / "missing", {1}, dir_ / "out", &error));
    EXPECT_NE(error.find("cannot read the player"), std::string::npos) << error;
}

// The output goes through a private temporary file renamed into place: links planted at the
// output or at a guessable temporary name are replaced, never written through, and nothing
// but the output is left in the folder, whether the write works or not.
TEST_F(AppendedScene, OutputIsWrittenThroughAPrivateFileAndRenamed) {
    const fs::path out = dir_ / "out" / "wallpaper";
    fs::create_directories(out.parent_path());
    Write(dir_ / "victim", {'k', 'e', 'e', 'p'});
    fs::create_symlink(dir_ / "victim", out);
    fs::create_symlink(dir_ / "victim", out.string() + ".partial");
    std::string error;
    ASSERT_TRUE(WritePlayerWithScene(dir_ / "player", {7, 8}, out, &error)) << error;
    EXPECT_EQ(Read(dir_ / "victim"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
    EXPECT_EQ(ReadAppendedScene(out), (std::vector<std::uint8_t>{7, 8}));
    EXPECT_EQ((fs::status(out).permissions() & fs::perms::all),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                  fs::perms::others_read | fs::perms::others_exec);

    fs::remove(out.string() + ".partial");
    fs::create_directory(dir_ / "out" / "folder");  // cannot be replaced by a file
    EXPECT_FALSE(WritePlayerWithScene(dir_ / "player", {7}, dir_ / "out" / "folder", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out.parent_path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder", "wallpaper"}));
}

}  // namespace
}  // namespace lumivane
