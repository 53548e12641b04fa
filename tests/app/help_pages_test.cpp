// The pages "Open FAQ" and "Get more wallpapers" open: a folder given for them, the
// documentation beside the program (the build tree's for this test), then the system's data
// folders, where a packed player copied anywhere finds the installed ones.

#include "app/help_pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumivane {
namespace {

namespace fs = std::filesystem;

TEST(HelpPages, FoundBesideTheProgramThenInTheSystemsDataFolders) {
    const fs::path data =
        fs::path(::testing::TempDir()) / ("lumivane-pages-" + std::to_string(::getpid())) / "share";
    fs::create_directories(data / "doc" / "lumivane");
    std::ofstream(data / "doc" / "lumivane" / "only-installed.html") << "<h1>x</h1>\n";
    ::setenv("XDG_DATA_DIRS", ("/nonexistent:" + data.string()).c_str(), 1);

    const fs::path built = PageFile("faq.html", {});
    EXPECT_TRUE(fs::is_regular_file(built)) << built;
    EXPECT_EQ(built.parent_path().filename(), "lumivane");
    EXPECT_EQ(PageFile("only-installed.html", {}),
              data / "doc" / "lumivane" / "only-installed.html");
    EXPECT_EQ(PageFile("../../etc/passwd", "/pages"), fs::path("/pages/passwd"))
        << "only the file name counts";
    EXPECT_FALSE(fs::exists(PageFile("missing.html", {})));
    fs::remove_all(data.parent_path());
}

}  // namespace
}  // namespace lumivane
