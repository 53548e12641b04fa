// The parts of the preview that need no window: the moment of a show it
// starts at and keeps across reloads, noticing changed files, and the
// progress line of long renders.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/scene_playback.h"
#include "platform/gfx/null_device.h"
#include "progress_line.h"
#include "slide_moment.h"
#include "slideshow/scene_fixture.h"
#include "watched_files.h"

namespace lumivane::tools {
namespace {

namespace fs = std::filesystem;

// Three slides: 1 s fade in, 2 s shown, 1 s fade out (4 s each).
SceneDocument ThreeSlides() {
    SceneDocument document;
    for (int i = 0; i < 3; ++i) {
        document.root.slides.push_back(test::MakeSlide(1, 2, 1));
    }
    return document;
}

TEST(SlideMoment, MovesToTheSlideAndTimeAsked) {
    struct Case {
        SlideMoment asked;
        std::size_t slide;
        double elapsed;
    };
    const Case cases[] = {
        {{0, std::nullopt}, 0, 1.0},  // the first frame: the first slide faded in
        {{1, 0.5}, 1, 0.5},           // half way through the second slide's fade-in
        {{2, std::nullopt}, 2, 1.0},
        {{0, 0.25}, 0, 0.25},  // earlier than the first frame: once round the show
        {{1, 9.0}, 1, 4.0},    // past its end: its last moment
        {{7, 3.0}, 2, 3.0},    // no such slide: the last one
    };
    for (const Case& c : cases) {
        gfx::NullDevice device(64, 32);
        ScenePlayback playback(device, ThreeSlides());
        const double time = MoveToMoment(playback, c.asked);
        const SlideMoment at = MomentAt(playback.root(), time);
        EXPECT_EQ(at.slide, c.slide) << c.asked.slide;
        EXPECT_NEAR(*at.elapsed, c.elapsed, 1e-6) << c.asked.slide;
        // The show goes on from there: past the slide's end comes the next one.
        playback.FrameMove(time - *at.elapsed + 4.01);
        EXPECT_EQ(MomentAt(playback.root(), time).slide, (c.slide + 1) % 3);
    }
}

TEST(SlideMoment, AShowOfOneSlideRunsOnItsClock) {
    SceneDocument document;
    document.root.slides.push_back(test::MakeSlide(1, 2, 1));
    gfx::NullDevice device(64, 32);
    ScenePlayback playback(device, std::move(document));
    const double time = MoveToMoment(playback, {0, 30.0});
    EXPECT_EQ(MomentAt(playback.root(), time).slide, 0u);
    EXPECT_NEAR(time, 3.0, 1e-6);  // 30 s is past its 4 s: its end, 3 s after the first frame
}

TEST(WatchedFiles, SeesEditsReplacementsAndFilesComingAndGoing) {
    const fs::path dir = fs::path(::testing::TempDir()) / "lumivane-watched-files";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path json = dir / "scene.json", picture = dir / "picture.png";
    const auto write = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    write(json, "{}");
    WatchedFiles watched;
    watched.Watch({json, picture});
    EXPECT_FALSE(watched.Changed());

    write(picture, "appeared");
    EXPECT_TRUE(watched.Changed());
    EXPECT_FALSE(watched.Changed());  // seen once

    write(json, "{\"root\": 1}");  // longer
    EXPECT_TRUE(watched.Changed());

    // Saved whole by renaming a new file over it, the same size: its time tells.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write(dir / "new.json", "{\"root\": 2}");
    fs::rename(dir / "new.json", json);
    EXPECT_TRUE(watched.Changed());

    fs::remove(picture);
    EXPECT_TRUE(watched.Changed());

    // A file watched again keeps what was seen of it, so a change between a
    // look and the next Watch is not lost.
    write(picture, "back");
    watched.Watch({json, picture});
    EXPECT_TRUE(watched.Changed());
    fs::remove_all(dir);
}

TEST(ProgressLine, QuietForAShortJobThenFramesAndTimeLeft) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* terminal = open_memstream(&text, &size);
    double now = 100;
    {
        ProgressLine line(terminal, 100, [&now] { return now; });
        now += 0.5;
        line.Update(10);  // under a second: nothing yet
        std::fflush(terminal);
        EXPECT_EQ(std::string(text, size), "");
        now += 0.5;
        line.Update(20);  // 1 s for 20 frames: 4 s for the other 80
        now += 0.1;
        line.Update(22);  // too soon after the last one
    }
    std::fclose(terminal);
    EXPECT_EQ(std::string(text, size), "\rframe 20 of 100, about 4 s left\033[K\r\033[K");
    std::free(text);
}

}  // namespace
}  // namespace lumivane::tools
