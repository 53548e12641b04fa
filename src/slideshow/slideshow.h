#pragma once
// The root of a scene: its slides in document order and the music playlist
// that runs across them. It shows one slide at a time for its fade-in, show
// and fade-out times, then the next one, wrapping to the first, with a black
// veil fading the picture in and out. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/class_registry.h"
#include "document/item.h"
#include "document/stored_item.h"
#include "params/scene_time.h"
#include "slideshow/audio_file.h"
#include "slideshow/slide_container.h"

namespace lumivane {

class DS_SlideShow_Light : public DS_IOF_Item {
  public:
    SectionTag tag{u"DS_SlideShow_Light", 1};

    std::vector<std::shared_ptr<DS_SlideContainer>> slides;
    std::vector<DS_AudioFile> audioFiles;
    std::shared_ptr<DS_SlideContainer> currentSlide;  // empty until the first frame
    SceneTime slideStart = 0;                         // time at which the current slide started
    std::uint32_t nextIndex = 1;
    std::optional<ScreenColorQuad> fadeOverlay;  // made by the first frame

    // Slide start-up for every slide, in order.
    void StartScene();
    // For a fast start: the first slide's start-up only; StartNextSlide()
    // starts the others one per call while the first plays (a slide that is
    // about to be shown starts up then at the latest). False once all have.
    void StartFirstSlide();
    bool StartNextSlide();
    // 0 stretch, 1 fit, 2 fill, for every slide.
    void SetPicturePosition(std::int32_t mode);
    // Frame move at `time` seconds: the first frame shows the first slide at
    // once; later frames fade and switch slides.
    void FrameMove(SceneTime time);
    // Draws the current slide and the veil into the begun scene.
    void Render(std::int32_t pass = 0);
    // Draws the desktop-icon overlay through the current slide's layer.
    void DrawIconLayer(std::span<const ScreenTexturedVertex> triangles, const gfx::Texture& icons);
    // Device lost: every slide's layer lets its device resources go.
    void OnLostDevice();
    // Device reset: the current slide's layer makes them again and follows
    // the back buffer's size.
    void OnResetDevice();
    // The veil's alpha at `elapsed` seconds into `slide`, 0 ... 1.
    static float FadeValue(const DS_SlideContainer& slide, float elapsed);

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.List("slides", self.slides,
                [](auto& eio, auto& slide) { eio.Item(nullptr, slide, SlideRegistry()); });
        io.List("audioFiles", self.audioFiles, [](auto& eio, auto& file) {
            eio.Section(nullptr, file.tag,
                        [&](auto& inner) { DS_AudioFile::Transfer(inner, file); });
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, tag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, tag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, tag, *this);
    }
};

}  // namespace lumivane
