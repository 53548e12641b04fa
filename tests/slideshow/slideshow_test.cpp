// The slideshow's clock: the first slide shows at once, later slides fade in
// and out and switch in order; objects and sounds start, move and stop with
// their slide; picture positions reach every slide.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/scene_services.h"
#include "platform/gfx/null_device.h"
#include "probe_objects.h"
#include "scene_fixture.h"
#include "slideshow/slideshow.h"

namespace lumivane {
namespace {

using test::MakeSlide;
using test::ProbeConstructor;
using test::ProbeLog;

class Slideshow : public ::testing::Test {
  protected:
    // The view is process-wide: start every test from a fresh one.
    void SetUp() override { CurrentSceneView() = SceneView{}; }

    // The index of the current slide.
    int Current() const {
        for (std::size_t i = 0; i < show.slides.size(); ++i) {
            if (show.slides[i] == show.currentSlide) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    std::uint32_t VeilAlpha() const { return (*show.fadeOverlay)[0].color >> 24; }

    gfx::NullDevice device{1280, 1024};
    ScopedSceneServices services{SceneServices{&device, nullptr}};
    DS_SlideShow_Light show;
};

TEST(SlideshowFade, ValueOverASlidesTimes) {
    const auto slide = MakeSlide(2, 10, 2);
    const struct {
        float elapsed;
        float value;
    } cases[] = {{0, 1}, {1, 0.5f}, {2, 0}, {7, 0}, {12, 0}, {13, 0.5f}, {14, 1}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(DS_SlideShow_Light::FadeValue(*slide, c.elapsed), c.value) << c.elapsed;
    }
}

// Frames every half second: the first slide starts without its fade-in, the
// veil shows the fades of later slides, and each switch comes at the first
// frame more than fadeIn + showTime + fadeOut seconds into the slide.
TEST_F(Slideshow, FadesAndSwitchesInOrder) {
    for (int i = 0; i < 3; ++i) {
        show.slides.push_back(MakeSlide(2, 10, 2));
    }
    show.StartScene();
    struct Frame {
        float t;
        int slide;
        std::uint32_t alpha;
    };
    const Frame expected[] = {
        {100, 0, 0},      {110, 0, 0},      {111, 0, 127},    {112, 0, 255},
        {112.5f, 1, 255}, {113.5f, 1, 127}, {114.5f, 1, 0},   {125.5f, 1, 127},
        {126.5f, 1, 255}, {127, 2, 255},    {141.5f, 0, 255}, {156, 1, 255},
    };
    std::size_t next = 0;
    for (float t = 100; t <= 156; t += 0.5f) {
        show.FrameMove(t);
        if (next < std::size(expected) && expected[next].t == t) {
            EXPECT_EQ(Current(), expected[next].slide) << "t = " << t;
            EXPECT_EQ(VeilAlpha(), expected[next].alpha) << "t = " << t;
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(expected));
}

// A player left running for a week fades and switches on the same frames as
// in its first minute.
TEST_F(Slideshow, AWeekInFadesAndSwitchesAsInTheFirstMinute) {
    auto run = [](double start) {
        DS_SlideShow_Light fresh;
        for (int i = 0; i < 2; ++i) {
            fresh.slides.push_back(MakeSlide(2, 3, 2));
        }
        fresh.StartScene();
        std::vector<std::uint32_t> seen;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            fresh.FrameMove(start + frame / 30.0);
            seen.push_back((*fresh.fadeOverlay)[0].color >> 24);
        }
        return seen;
    };
    const std::vector<std::uint32_t> firstMinute = run(0);
    EXPECT_EQ(run(7 * 24 * 3600.0), firstMinute);
    EXPECT_EQ(run(30 * 24 * 3600.0), firstMinute);
}

// The built-in scene's timing: no fades, a switch every 180 s, 1, 2, 3, 1.
TEST_F(Slideshow, SlidesWithoutFadesSwitchEveryShowTime) {
    for (int i = 0; i < 3; ++i) {
        show.slides.push_back(MakeSlide(0, 180, 0));
    }
    show.StartScene();
    std::vector<int> order;
    std::vector<double> switches;
    for (int frame = 0; frame <= 4 * 1810; ++frame) {
        const double t = frame * 0.1;
        show.FrameMove(static_cast<float>(t));
        if (order.empty() || order.back() != Current()) {
            order.push_back(Current());
            switches.push_back(t);
        }
        ASSERT_EQ(VeilAlpha(), 0u) << frame;
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
    // Each switch is the first frame more than 180 s after the last one.
    for (std::size_t i = 1; i < switches.size(); ++i) {
        EXPECT_NEAR(switches[i] - switches[i - 1], 180.1, 0.01) << i;
    }
}

TEST_F(Slideshow, SingleSlideNeverSwitchesOrFades) {
    show.slides.push_back(MakeSlide(5, 1, 5));
    show.StartScene();
    for (float t = 0; t < 100; t += 0.25f) {
        show.FrameMove(t);
        ASSERT_EQ(Current(), 0);
        ASSERT_EQ(VeilAlpha(), 0u);
    }
}

// Start-up turns constructors into objects; starting a slide restarts them
// and turns its sounds on; leaving it turns them off; each frame moves the
// current slide's objects, then its sounds.
TEST_F(Slideshow, ObjectsAndSoundsFollowTheirSlide) {
    ProbeLog log;
    for (const char* name : {"a", "b"}) {
        auto slide = MakeSlide(0, 1, 0);
        slide->objects.push_back(std::make_unique<ProbeConstructor>(std::string(name) + "1", log));
        slide->objects.push_back(std::make_unique<ProbeConstructor>(std::string(name) + "2", log));
        slide->sounds.push_back(
            std::make_unique<ProbeConstructor>(std::string(name) + " sound", log));
        show.slides.push_back(slide);
    }
    show.StartScene();
    EXPECT_TRUE(show.slides[0]->objects.empty());
    EXPECT_TRUE(show.slides[0]->sounds.empty());
    ASSERT_EQ(show.slides[0]->runtimeObjects.size(), 2u);
    ASSERT_EQ(show.slides[1]->runtimeSounds.size(), 1u);
    EXPECT_TRUE(log.empty());

    show.FrameMove(0);
    EXPECT_EQ(log, (ProbeLog{"a1 restart", "a2 restart", "a sound on", "a1 update", "a2 update",
                             "a sound update"}));
    log.clear();
    show.FrameMove(1.5f);
    EXPECT_EQ(log, (ProbeLog{"a sound off", "b1 restart", "b2 restart", "b sound on", "b1 update",
                             "b2 update", "b sound update"}));
}

// A fast start: only the first slide starts up before the first frame; the
// others one per call while it plays, without moving the view of the slide on
// screen, and a slide still waiting when its turn comes starts up then.
TEST_F(Slideshow, SlidesStartUpOneByOneAfterTheFirst) {
    ProbeLog log;
    for (const char* name : {"a", "b", "c"}) {
        auto slide = MakeSlide(0, 1, 0);
        slide->objects.push_back(std::make_unique<ProbeConstructor>(name, log));
        show.slides.push_back(slide);
    }
    show.StartFirstSlide();
    EXPECT_TRUE(show.slides[0]->startedUp());
    EXPECT_EQ(show.slides[0]->runtimeObjects.size(), 1u);
    EXPECT_FALSE(show.slides[1]->startedUp());
    EXPECT_EQ(show.slides[1]->objects.size(), 1u);

    show.FrameMove(0);
    const SceneSize shown = CurrentSceneSize();  // b starts up at 1 x 1
    EXPECT_TRUE(show.StartNextSlide());          // b; c still waits
    EXPECT_TRUE(show.slides[1]->startedUp());
    EXPECT_FALSE(show.slides[2]->startedUp());
    EXPECT_EQ(CurrentSceneSize().width, shown.width);
    EXPECT_EQ(CurrentSceneSize().height, shown.height);

    // c's turn comes before anyone started it.
    show.FrameMove(1.5f);
    show.FrameMove(3);
    EXPECT_EQ(Current(), 2);
    EXPECT_TRUE(show.slides[2]->startedUp());
    EXPECT_EQ(show.slides[2]->runtimeObjects.size(), 1u);
    EXPECT_FALSE(show.StartNextSlide());
    EXPECT_EQ(std::count(log.begin(), log.end(), "c restart"), 1);
}

TEST_F(Slideshow, PicturePositionReachesEverySlide) {
    for (int i = 0; i < 3; ++i) {
        show.slides.push_back(MakeSlide(0, 10, 0));
    }
    show.StartScene();
    show.FrameMove(0);
    show.FrameMove(10.5f);  // the second slide is showing
    show.SetPicturePosition(kFill);
    for (const auto& slide : show.slides) {
        EXPECT_EQ(slide->layer->savedMode, kFill);
    }
    EXPECT_EQ(CurrentSceneView().mode, kFill);
    // The next slide keeps the mode in force.
    show.FrameMove(21);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(CurrentSceneView().mode, kFill);
    show.SetPicturePosition(kFit);
}

// The veil covers the back buffer and the current slide's scene size is the
// back buffer's.
TEST_F(Slideshow, FirstFrameSizesTheSceneAndTheVeil) {
    show.slides.push_back(MakeSlide(1, 10, 1));
    show.StartScene();
    EXPECT_EQ(show.slides[0]->layer->width, 1);
    show.FrameMove(0);
    EXPECT_EQ(show.slides[0]->layer->width, 1280);
    EXPECT_EQ(show.slides[0]->layer->height, 1024);
    EXPECT_EQ(CurrentSceneSize().width, 1280);
    const ScreenColorQuad& veil = *show.fadeOverlay;
    EXPECT_FLOAT_EQ(veil[3].x, 1280);
    EXPECT_FLOAT_EQ(veil[3].y, 1024);
    EXPECT_EQ(veil[0].color, 0u);
}

}  // namespace
}  // namespace lumivane
