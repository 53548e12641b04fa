// The scene host: frames count only when drawn, the scene clock stands still
// while suspended or while frames pause, and a resumed player plays its scene again.

#include <gtest/gtest.h>

#include "app/scene_host.h"
#include "document/format_error.h"
#include "platform/gfx/null_device.h"
#include "scene/scene_document.h"

namespace lumivane {
namespace {

std::vector<std::uint8_t> OneSlideDocument() {
    SceneDocument document;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->layer = std::make_shared<DS_2D_Light>();
    document.root.slides.push_back(slide);
    return SaveSceneDocument(document);
}

TEST(SceneHost, ClockStopsWhileSuspendedAndTheSceneComesBack) {
    gfx::NullDevice device(64, 40);
    const std::vector<std::uint8_t> document = OneSlideDocument();
    SceneHost host(device, document);
    host.Start(100);
    host.RenderFrame(100.5);
    host.RenderFrame(101);
    EXPECT_EQ(host.frames(), 2u);
    EXPECT_DOUBLE_EQ(host.ClockAt(101), 1);

    host.Suspend(102);
    EXPECT_EQ(host.state(), HostState::Suspended);
    host.RenderFrame(103);
    EXPECT_EQ(host.frames(), 2u) << "nothing is drawn while suspended";
    EXPECT_DOUBLE_EQ(host.ClockAt(150), 2);

    host.Resume(200);
    EXPECT_EQ(host.state(), HostState::Running);
    EXPECT_DOUBLE_EQ(host.ClockAt(201), 3);
    device.clearCalls();
    host.RenderFrame(201);
    EXPECT_EQ(host.frames(), 3u);
    EXPECT_GT(device.drawCount(), 0u) << "the scene was loaded again";
}

TEST(SceneHost, ClockHoldsWhileFramesPauseAndGoesOnWhereItStopped) {
    gfx::NullDevice device(64, 40);
    const std::vector<std::uint8_t> document = OneSlideDocument();
    SceneHost host(device, document);
    host.Start(100);
    host.PauseClock(true, 101);  // covered a second into the scene
    EXPECT_DOUBLE_EQ(host.ClockAt(500), 1);
    host.PauseClock(true, 600);  // asked again while paused: still from where it stopped
    EXPECT_DOUBLE_EQ(host.ClockAt(650), 1);
    host.PauseClock(false, 700);
    EXPECT_DOUBLE_EQ(host.ClockAt(700), 1) << "no jump ahead after the pause";
    EXPECT_DOUBLE_EQ(host.ClockAt(710), 11);
    host.PauseClock(false, 710);  // asked again while running: no change
    EXPECT_DOUBLE_EQ(host.ClockAt(711), 12);

    // Paused, then suspended and resumed while still unseen: the clock starts only when
    // frames come back.
    host.PauseClock(true, 712);
    host.Suspend(720);
    host.Resume(800);
    EXPECT_DOUBLE_EQ(host.ClockAt(900), 13);
    host.PauseClock(false, 1000);
    EXPECT_DOUBLE_EQ(host.ClockAt(1001), 14);

    // Suspended, then paused and unpaused while suspended: only the resume starts it.
    host.Suspend(1002);
    host.PauseClock(true, 1003);
    host.PauseClock(false, 1004);
    EXPECT_DOUBLE_EQ(host.ClockAt(1100), 15);
    host.Resume(1200);
    EXPECT_DOUBLE_EQ(host.ClockAt(1201), 16);
}

TEST(SceneHost, LostDeviceIsResetBeforeTheFrame) {
    gfx::NullDevice device(64, 40);
    const std::vector<std::uint8_t> document = OneSlideDocument();
    SceneHost host(device, document);
    host.Start(0);
    host.RenderFrame(0.1);
    device.simulateDeviceLost();
    host.RenderFrame(0.2);
    EXPECT_EQ(device.status(), gfx::DeviceStatus::Ok);
    EXPECT_EQ(host.frames(), 2u);
    host.Resize(80, 50);
    EXPECT_EQ(device.backBufferDesc().width, 80u);
}

TEST(SceneHost, DamagedDocumentIsAFormatError) {
    gfx::NullDevice device(64, 40);
    std::vector<std::uint8_t> document = OneSlideDocument();
    document.resize(document.size() / 2);
    SceneHost host(device, document);
    EXPECT_THROW(host.Start(0), FormatError);
}

}  // namespace
}  // namespace lumivane
