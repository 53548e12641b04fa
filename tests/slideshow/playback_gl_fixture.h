#pragma once
// A scene built in code playing on a headless OpenGL device, frame by frame.
// Open() makes a fresh device (and view) for each case; a failing test
// leaves its last frame in the test temporary directory.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/scene_playback.h"
#include "layers/scene_view.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"

namespace lumivane::test {

class PlaybackGlFixture : public ::testing::Test {
  protected:
    void Open(std::uint32_t width, std::uint32_t height) {
        playback_.reset();
        device_.reset();
        context_.reset();
        CurrentSceneView() = SceneView{};
        ::setenv("LP_NUM_THREADS", "2", 1);
        context_ = gfx::createHeadlessContext(width, height);
        ASSERT_TRUE(context_) << "no headless OpenGL 3.3 context";
        device_ = gfx::createGlDevice(*context_);
        ASSERT_TRUE(device_);
    }
    void Play(SceneDocument document) {
        playback_ = std::make_unique<ScenePlayback>(*device_, std::move(document));
    }
    // Moves the scene to `time`, draws it and reads the frame back.
    gfx::Image Frame(double time) {
        playback_->FrameMove(time);
        EXPECT_TRUE(playback_->FrameRender());
        return last_ = device_->readBack(device_->backBuffer());
    }
    void TearDown() override {
        if (HasFailure() && !last_.empty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::string path =
                ::testing::TempDir() + info->test_suite_name() + "." + info->name() + ".png";
            if (gfx::writePng(last_, path)) {
                std::fprintf(stderr, "actual image: %s\n", path.c_str());
            }
        }
        playback_.reset();
        device_.reset();
        context_.reset();
    }

    std::unique_ptr<gfx::GlContext> context_;
    std::unique_ptr<gfx::Device> device_;
    std::unique_ptr<ScenePlayback> playback_;
    gfx::Image last_;
};

}  // namespace lumivane::test
