#pragma once
// Sprite fields played in code: a constructor's runtime object stepped frame
// by frame at a fixed step, on a seeded scene generator, with a replay of
// that generator to compute what the motion laws give. Without scene
// services the objects load no images and make no buffers: the motion alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "objects/base_sprite_prop.h"
#include "objects/sprite_array_obj.h"
#include "params/scene_random.h"
#include "params/screen_mapping.h"
#include "platform/gfx/null_device.h"

namespace lumivane::testing {

// The scene generator's formula, stepped apart from it.
struct Replay {
    std::uint32_t state;

    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
    float Unit() { return static_cast<float>(Next()) / 32767.0f; }
    float Range(float a, float b) { return a + Unit() * (b - a); }
    bool Odd() { return (Next() & 1) != 0; }
    // The draws every new sprite makes before its InitSprite: its size
    // factor and the sign of its fade velocity.
    void Reset(float sizeMin = 1, float sizeMax = 1) {
        Range(sizeMin, sizeMax);
        Next();
    }
};

inline constexpr std::uint32_t kSeed = 2024;
inline constexpr std::int32_t kWidth = 1000;
inline constexpr std::int32_t kHeight = 800;
// Frames 0.05 s apart at speed 50: the constructor's clock steps 0.05 too.
inline constexpr float kStep = 0.05f;

class SpriteFieldFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = CurrentSceneSize();
        CurrentSceneSize() = {kWidth, kHeight};
        SceneSrand(kSeed);
    }
    void TearDown() override { CurrentSceneSize() = saved_; }

    // The constructor's object, made the way a slide makes it; the slide
    // clock starts again at 0 with it.
    template <class Object = DS_SpriteArrayObj>
    std::unique_ptr<Object> Play(DS_ABObj_Constructor& constructor) {
        clock_ = 0;
        std::unique_ptr<DS_ABObj> object = constructor.CreateObject();
        auto* made = dynamic_cast<Object*>(object.get());
        EXPECT_NE(made, nullptr);
        if (made == nullptr) {
            return nullptr;
        }
        object.release();
        return std::unique_ptr<Object>(made);
    }

    // Plays `frames` more frames of the slide clock.
    void Step(DS_SpriteArrayObj& object, int frames) {
        for (int i = 0; i < frames; ++i) {
            clock_ += kStep;
            object.Update(clock_);
        }
    }

    SceneTime clock_ = 0;

  private:
    SceneSize saved_;
};

// The same with the scene services of a null device and an empty document:
// objects make their buffers and load the shared module's pictures.
class NullSceneFixture : public SpriteFieldFixture {
  protected:
    gfx::NullDevice device{kWidth, kHeight};
    ResourceCache cache{device};
    DocumentResources resources{DS_DocResManager{}, device, cache};
    ScopedSceneServices services{SceneServices{&device, &resources}};
};

// Sets an area in fractions and a plain sprite look: size, no twinkle.
inline void PlainField(DS_BaseSpriteProp& c, std::uint32_t count, std::uint32_t size) {
    c.areaLeft = 0.1f;
    c.areaRight = 0.9f;
    c.areaTop = 0.1f;
    c.areaBottom = 0.9f;
    c.spriteSize.Set(size, nullptr);
    c.twinkleSpeed = 0;
    c.count.Set(count, nullptr);
}

}  // namespace lumivane::testing
