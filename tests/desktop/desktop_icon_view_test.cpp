// The desktop icon view on real folders: where icons go, how clicks, bands, drags and keys
// select and move them, what a drop does to the folder, and that the overlay is painted and
// uploaded only after a change. Positions go through GIO's metadata service on a private
// session bus, as on a desktop.

#include "desktop/desktop_icon_view.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "desktop/icon_overlay.h"
#include "platform/gfx/null_device.h"
#include "platform/system/private_session_bus.h"
#include "slideshow/slideshow.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// Runs DS_Desktop on real temporary folders and checks icon places, selection, drops and overlay
// painting. A global environment gives the process a private home, data directory and session bus,
// so positions written through GIO metadata stay in the test's own files. Each test gets a fresh
// folder named after the process and the test. Views come from View() on a 480 by 430 canvas and
// are driven by synthetic pointer and key events. Placement is checked by turning icon rectangles
// back into grid cells with the default cell size and margin.
constexpr int kW = 96, kH = 100, kM = 8;  // the default cell and margin

// Metadata is written by gvfsd-metadata under $XDG_DATA_HOME: both point into a private home.
class DesktopEnvironment : public ::testing::Environment {
  public:
    // HOME and XDG_DATA_HOME are set before the bus is made, and the bus address only once it
    // exists, so GIO calls in every test go through this bus.
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("lumivane-icons-" + std::to_string(getpid()));
        fs::create_directories(home_);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        bus_ = std::make_unique<PrivateSessionBus>();
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    }
    void TearDown() override {
        // The bus is closed first, then the home it used is removed.
        bus_.reset();
        std::error_code ignored;  // the metadata service may still be writing as it ends
        fs::remove_all(home_, ignored);
    }

  private:
    fs::path home_;
    std::unique_ptr<PrivateSessionBus> bus_;
};
// Registered during static initialisation so that it runs before any test; gtest owns the
// environment and deletes it.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

Cell CellOf(const DS_Desktop& view, const std::string& name) {
    const std::optional<gfx::Rect> r = view.IconRect(name);
    // Inverts the layout left = kM + column * kW: a rectangle at left 200 and top 108 gives ((200
    // - 8) / 96, (108 - 8) / 100) = (2, 1); a name with no icon gives (-1, -1).
    return r ? Cell{(r->left - kM) / kW, (r->top - kM) / kH} : Cell{-1, -1};
}

PointerEvent At(PointerEvent::Kind kind, Cell c, unsigned modifiers = 0, int button = 1,
                std::uint32_t time = 0) {
    // The point is the cell's horizontal middle and 30 pixels below its top, so cell (1, 0) is hit
    // at (152, 38).
    return {kind, kM + c.column * kW + kW / 2, kM + c.row * kH + 30, button, modifiers, time};
}

class DesktopIconView : public ::testing::Test {
  public:
    void SetUp() override {
        // The test name keeps different tests' folders apart, and remove_all clears anything left
        // there by an earlier run.
        folder_ = fs::temp_directory_path() /
                  ("lumivane-desktop-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    void Touch(const std::string& name, const std::string& text = "x") {
        std::ofstream(folder_ / name) << text;
    }
    // A 480 x 430 area: 4 columns and 4 rows of cells.
    std::unique_ptr<DS_Desktop> View() {
        auto view = std::make_unique<DS_Desktop>(folder_.string());
        view->SetCanvas(480, 430, {0, 0, 480, 430});
        view->SetShown(true);
        return view;
    }
    void Click(DS_Desktop& view, Cell c, unsigned modifiers = 0) {
        // time_ grows by 1000 ms before each press and 10 ms before its release, so every event is
        // later than the one before.
        view.OnPointer(At(PointerEvent::Kind::Press, c, modifiers, 1, time_ += 1000));
        view.OnPointer(At(PointerEvent::Kind::Release, c, modifiers, 1, time_ += 10));
    }
    void Drag(DS_Desktop& view, Cell from, Cell to, unsigned modifiers = 0) {
        view.OnPointer(At(PointerEvent::Kind::Press, from, modifiers, 1, time_ += 1000));
        view.OnPointer(At(PointerEvent::Kind::Motion, to, modifiers, 0, time_ += 10));
        view.OnPointer(At(PointerEvent::Kind::Release, to, modifiers, 1, time_ += 10));
    }

    fs::path folder_;
    std::uint32_t time_ = 0;
};

TEST_F(DesktopIconView, KeptPlacesComeBackAndTheOthersFillTheGridByColumn) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        Touch(name);
    }
    // Positions saved here, before the view exists, must be found when View() loads the folder.
    const desk::DesktopFolder folder(folder_.string(), {});
    std::string error;
    // b is ours at cell (2, 1); d claims the same cell; c has only a file manager's place.
    ASSERT_TRUE(folder.SavePosition("b.txt", {kM + 2 * kW, kM + kH}, &error)) << error;
    // d's point lies 10 pixels off b's and still claims b's cell; b keeps the cell, so d is placed
    // like an icon without a place.
    ASSERT_TRUE(folder.SavePosition("d.txt", {kM + 2 * kW + 10, kM + kH - 10}, &error));
    GFile* c = g_file_new_for_path((folder_ / "c.txt").c_str());
    // caja's "110,12" is expected at cell (1, 0), the cell holding that point: (110 - 8) / 96 = 1
    // and (12 - 8) / 100 = 0.
    ASSERT_TRUE(g_file_set_attribute_string(c, "metadata::caja-icon-position", "110,12",
                                            G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    g_object_unref(c);

    const auto view = View();
    const struct {
        const char* name;
        Cell cell;
    } expected[] = {
        {"a.txt", {0, 0}}, {"b.txt", {2, 1}}, {"c.txt", {1, 0}},
        {"d.txt", {0, 1}}, {"e.txt", {0, 2}},
    };
    // a, d and e take the free cells of column 0 from the top, because b and c sit in other
    // columns.
    for (const auto& e : expected) {
        EXPECT_EQ(CellOf(*view, e.name), e.cell) << e.name;
    }
}

TEST_F(DesktopIconView, ClicksBandsAndKeysSelectAsOnADesktop) {
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        Touch(name);  // column 0: a b c d, column 1: e f
    }
    using Names = std::vector<std::string>;
    // Press, move and release at fixed times; from (400, 150) to (56, 158), the band covers row 1
    // of columns 0 and 1 and touches b and f.
    const auto band = [](DS_Desktop& view, int x0, int y0, int x1, int y1, unsigned mods) {
        view.OnPointer({PointerEvent::Kind::Press, x0, y0, 1, mods, 5000});
        view.OnPointer({PointerEvent::Kind::Motion, x1, y1, 0, mods, 5010});
        view.OnPointer({PointerEvent::Kind::Release, x1, y1, 1, mods, 5020});
    };
    const struct {
        const char* what;
        std::function<void(DesktopIconView&, DS_Desktop&)> act;
        Names selected;
    } cases[] = {
        {"a click selects one",
         [](auto& t, auto& v) {
             t.Click(v, {0, 1});
         },
         {"b"}},
        {"Control adds and removes",
         [](auto& t, auto& v) {
             t.Click(v, {0, 0});
             t.Click(v, {1, 0}, modifier::Control);
             t.Click(v, {0, 2}, modifier::Control);
             // a, clicked again with Control, leaves the selection, so c and e remain.
             t.Click(v, {0, 0}, modifier::Control);
         },
         {"c", "e"}},
        {"Shift takes the range in grid order",
         [](auto& t, auto& v) {
             t.Click(v, {0, 2});
             // From c at (0, 2) to e at (1, 0), grid order runs c, d, e.
             t.Click(v, {1, 0}, modifier::Shift);
         },
         {"c", "d", "e"}},
        {"the empty desktop clears",
         [](auto& t, auto& v) {
             t.Click(v, {0, 0});
             t.Click(v, {3, 3});
         },
         {}},
        {"a band selects what it touches",
         [&](auto&, auto& v) { band(v, 400, 150, kM + kW / 2, kM + kH + 50, 0); },
         {"b", "f"}},
        {"a band with Control adds to the selection",
         [&](auto& t, auto& v) {
             t.Click(v, {0, 3});
             // The band ends at x 154, inside column 1 (104 to 200), so it touches only f, and
             // Control keeps d.
             band(v, 400, 150, kM + kW + 50, kM + kH + 50, modifier::Control);
         },
         {"d", "f"}},
        {"Down moves on, into the next column after the last row",
         [](auto& t, auto& v) {
             t.Click(v, {0, 3});
             // d is in the last row of column 0, so Down goes to e at the top of column 1.
             v.OnKey({Key::Down, 0, 0});
         },
         {"e"}},
        {"Shift+Right extends across columns",
         [](auto& t, auto& v) {
             t.Click(v, {0, 1});
             // Right from b reaches f in row 1 of column 1, and Shift selects everything from b to
             // f in grid order.
             v.OnKey({Key::Right, modifier::Shift, 0});
         },
         {"b", "c", "d", "e", "f"}},
        {"Control+A takes all, Escape none",
         [](auto&, auto& v) {
             v.OnKey({Key::SelectAll, modifier::Control, 0});
             v.OnKey({Key::Escape, 0, 0});
         },
         {}},
    };
    for (const auto& c : cases) {
        // A fresh view for each case, so no selection carries over.
        const auto view = View();
        c.act(*this, *view);
        EXPECT_EQ(view->Selection(), c.selected) << c.what;
    }
}

TEST_F(DesktopIconView, DraggedIconsLandInFreeCellsAndKeepThemNextTime) {
    for (const char* name : {"a", "b", "c"}) {
        Touch(name);
    }
    {
        const auto view = View();
        Drag(*view, {0, 0}, {2, 1});
        EXPECT_EQ(CellOf(*view, "a"), (Cell{2, 1}));
        // Onto an occupied cell: the next free one in grid order; the other icon stays.
        Drag(*view, {0, 1}, {2, 1});
        EXPECT_EQ(CellOf(*view, "b"), (Cell{2, 2}));
        EXPECT_EQ(CellOf(*view, "a"), (Cell{2, 1}));
        // Two selected icons move together.
        Click(*view, {2, 1});
        Click(*view, {2, 2}, modifier::Control);
        // b keeps its offset from a: a lands at (3, 0) and b one row below it.
        Drag(*view, {2, 1}, {3, 0});
        EXPECT_EQ(CellOf(*view, "a"), (Cell{3, 0}));
        EXPECT_EQ(CellOf(*view, "b"), (Cell{3, 1}));
    }
    // A new view reads the saved places back; c never had a place of its own, so it fills the
    // first free cell, (0, 0), which a left.
    const auto again = View();
    EXPECT_EQ(CellOf(*again, "a"), (Cell{3, 0}));
    EXPECT_EQ(CellOf(*again, "b"), (Cell{3, 1}));
    EXPECT_EQ(CellOf(*again, "c"), (Cell{0, 0}));
}

TEST_F(DesktopIconView, DropsCopyIntoTheFolderWithoutOverwritingAnything) {
    Touch("note.txt", "mine");
    const fs::path outside = folder_.string() + "-outside";
    fs::create_directories(outside / "tree");
    std::ofstream(outside / "note.txt") << "theirs";
    std::ofstream(outside / "tree" / "leaf.txt") << "leaf";
    std::vector<std::string> problems;
    const auto view = View();
    view->SetActions({.item_menu = {},
                      .desktop_menu = {},
                      .rename = {},
                      .copy = {},
                      .paste = {},
                      .problem = [&](const std::string& p) { problems.push_back(p); }});
    const auto uri = [](const fs::path& p) { return "file://" + p.string(); };

    // Dropped at (296, 8), the corner of cell (3, 0): the clashing note is copied as "note
    // (2).txt", and the folder's own note, dropped on itself, changes nothing and raises no
    // problem.
    view->Receive({uri(outside / "note.txt"), uri(outside / "tree"), uri(folder_ / "note.txt")},
                  false, kM + 3 * kW, kM);
    EXPECT_TRUE(problems.empty());
    const auto read = [](const fs::path& p) {
        gchar* text = nullptr;
        std::string content;
        if (g_file_get_contents(p.c_str(), &text, nullptr, nullptr)) {
            content = text;
            g_free(text);
        }
        return content;
    };
    EXPECT_EQ(read(folder_ / "note.txt"), "mine");
    EXPECT_EQ(read(folder_ / "note (2).txt"), "theirs");
    EXPECT_EQ(read(folder_ / "tree" / "leaf.txt"), "leaf");
    EXPECT_TRUE(fs::exists(outside / "note.txt"));  // copied, not moved
    // Reload picks up the new files, placed from the drop cell down column 3.
    view->Reload();
    EXPECT_EQ(CellOf(*view, "note (2).txt"), (Cell{3, 0}));  // from where it was dropped
    EXPECT_EQ(CellOf(*view, "tree"), (Cell{3, 1}));

    // Both entries fail: gone.txt does not exist, and the second is the desktop folder's own
    // parent, which must survive.
    view->Receive({uri(outside / "gone.txt"), uri(folder_.parent_path())}, true, 0, 0);
    EXPECT_EQ(problems.size(), 1u);  // the last failure is reported
    EXPECT_TRUE(fs::exists(folder_.parent_path()));
    fs::remove_all(outside);
}

TEST_F(DesktopIconView, ShowsWhatItCanOfAnOddFolder) {
    // Bytes that are not valid UTF-8 and a dangling symlink still get icons; the dot file gets
    // none.
    Touch(std::string("caf\xff\xfe.txt"));
    fs::create_symlink(folder_ / "nowhere", folder_ / "broken link");
    Touch(".hidden");
    const auto view = View();
    ASSERT_TRUE(view->IconRect(std::string("caf\xff\xfe.txt")));
    EXPECT_TRUE(view->IconRect("broken link"));
    EXPECT_FALSE(view->IconRect(".hidden"));
    const OverlayPicture& picture = view->Paint();
    // Two areas, one for each icon the view has shown.
    EXPECT_EQ(picture.areas.size(), 2u);  // the painted part of each icon's cell

    DS_Desktop missing((folder_ / "no such folder").string());
    missing.SetCanvas(480, 430, {0, 0, 480, 430});
    missing.SetShown(true);
    // A folder that does not exist leaves the view unavailable and its picture empty.
    EXPECT_FALSE(missing.available());
    EXPECT_TRUE(missing.Paint().areas.empty());
}

TEST_F(DesktopIconView, TheOverlayIsPaintedAndUploadedOnlyAfterAChange) {
    Touch("a");
    Touch("b");
    const auto view = View();
    gfx::NullDevice device(480, 430);
    DS_SlideShow_Light slideshow;
    IconOverlay overlay;

    const OverlayPicture& first = view->Paint();
    const std::uint64_t version = first.version;
    // Everything painted lies inside the areas the overlay draws.
    std::size_t outside = 0, inside = 0;
    for (std::uint32_t y = 0; y < first.image.height; ++y) {
        for (std::uint32_t x = 0; x < first.image.width; ++x) {
            // The top byte of a pixel is its alpha; fully transparent pixels are skipped.
            if ((first.image.at(x, y) >> 24) == 0) {
                continue;
            }
            const bool in = std::any_of(first.areas.begin(), first.areas.end(), [&](auto& r) {
                return int(x) >= r.left && int(x) < r.right && int(y) >= r.top && int(y) < r.bottom;
            });
            (in ? inside : outside) += 1;
        }
    }
    // More than 500 painted pixels shows that the icons were really drawn.
    EXPECT_GT(inside, 500u);
    EXPECT_EQ(outside, 0u);

    // Ten frames without a change keep one picture version, so the overlay uploads it only once.
    for (int frame = 0; frame < 10; ++frame) {
        overlay.Draw(device, slideshow, view->Paint(), gfx::filter::Point);
    }
    EXPECT_EQ(view->Paint().version, version);
    EXPECT_EQ(overlay.uploads(), 1u);
    // The click changes the selection, which brings a new picture and a second upload.
    Click(*view, {0, 1});
    overlay.Draw(device, slideshow, view->Paint(), gfx::filter::Point);
    EXPECT_EQ(overlay.uploads(), 2u);
    overlay.Release();  // a lost device: filled again at the next frame
    overlay.Draw(device, slideshow, view->Paint(), gfx::filter::Point);
    EXPECT_EQ(overlay.uploads(), 3u);
}

}  // namespace
}  // namespace lumivane
