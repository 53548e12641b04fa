/*
 * Drives the slideshow. FrameMove keeps a current slide and, once its fade-in, show and fade-out
 * seconds have passed, switches to the next one, setting the veil's alpha from FadeValue; Render
 * draws the slide and then the veil. The veil is a screen quad made on the first frame and sized
 * to the back buffer by CoverBackBuffer, which runs again after a device reset. Slides start up
 * all at once, one per StartNextSlide call, or when FrameMove is about to show them.
 */
#include "slideshow/slideshow.h"

#include <algorithm>

#include "document/scene_services.h"
#include "platform/gfx/device.h"

namespace lumivane {

namespace {

// Spans the veil over the back buffer, keeping its colours.
void CoverBackBuffer(ScreenColorQuad& quad) {
    float w = 0, h = 0;
    if (gfx::Device* device = CurrentSceneServices().device) {
        const gfx::BackBufferDesc desc = device->backBufferDesc();
        w = static_cast<float>(desc.width);
        h = static_cast<float>(desc.height);
    }
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
    }
}

}  // namespace

void DS_SlideShow_Light::StartScene() {
    for (const auto& slide : slides) {
        slide->StartUp();
    }
}

void DS_SlideShow_Light::StartFirstSlide() {
    if (!slides.empty()) {
        slides.front()->StartUp();
    }
}

bool DS_SlideShow_Light::StartNextSlide() {
    const auto next = std::find_if(slides.begin(), slides.end(),
                                   [](const auto& slide) { return !slide->startedUp(); });
    if (next == slides.end()) {
        return false;
    }
    (*next)->StartUp();
    // Starting up fits the scene view to that slide's picture: the slide
    // on screen takes it back.
    if (currentSlide && currentSlide->layer) {
        DS_2D_Light& layer = *currentSlide->layer;
        layer.SetSceneSize(layer.width, layer.height);
    }
    // find_if took the first slide not yet started up, so every slide before it is started; the
    // result is true while any slide after it is still waiting.
    return std::any_of(next + 1, slides.end(),
                       [](const auto& slide) { return !slide->startedUp(); });
}

void DS_SlideShow_Light::SetPicturePosition(std::int32_t mode) {
    for (const auto& slide : slides) {
        if (slide->layer) {
            slide->layer->SetPicturePosition(mode);
        }
    }
}

float DS_SlideShow_Light::FadeValue(const DS_SlideContainer& slide, float e) {
    const float fadeIn = static_cast<float>(slide.fadeIn.value);
    const float fadeOut = static_cast<float>(slide.fadeOut.value);
    const float showTime = static_cast<float>(slide.showTime.value);
    float a = 0;
    // Example with fadeIn 1, showTime 10, fadeOut 1: e = 0.5 gives 0.5, e = 5 gives 0, e = 11.5
    // gives 0.5, and anything past 12 clamps to 1. A zero fadeIn is never divided by, since e < 0
    // is false for e ≥ 0.
    if (e < fadeIn) {
        a = (fadeIn - e) / fadeIn;
    } else if (e > fadeIn + showTime) {
        a = fadeOut > 0 ? (e - fadeIn - showTime) / fadeOut : 1;
    }
    return std::clamp(a, 0.0f, 1.0f);
}

void DS_SlideShow_Light::FrameMove(SceneTime t) {
    if (slides.empty()) {
        return;  // the loader refuses such documents
    }
    if (!fadeOverlay) {
        currentSlide = slides.front();
        // Elapsed time starts at fadeIn, so the next frame's FadeValue is already past the fade-in
        // and the first slide shows without fading.
        slideStart = t - static_cast<SceneTime>(currentSlide->fadeIn.value);
        currentSlide->StartUp();
        currentSlide->Start();
        fadeOverlay.emplace();
        CoverBackBuffer(*fadeOverlay);
    } else if (slides.size() >= 2) {
        const std::uint32_t total =
            currentSlide->fadeIn.value + currentSlide->fadeOut.value + currentSlide->showTime.value;
        // With 1 + 10 + 1 = 12 seconds, the switch comes on the first frame more than 12 seconds
        // after slideStart. Elapsed time then restarts at 0, so the new slide fades in from black.
        if (t - slideStart > static_cast<SceneTime>(total)) {
            currentSlide->Stop();
            currentSlide = slides[nextIndex];
            slideStart = t;
            // Starts at 1 because the first frame showed slide 0; with 3 slides it runs 1, 2, 0, 1
            // and so on.
            nextIndex = nextIndex + 1 < slides.size() ? nextIndex + 1 : 0;
            currentSlide->StartUp();
            currentSlide->Start();
        }
        const auto alpha = static_cast<std::uint32_t>(
            FadeValue(*currentSlide, static_cast<float>(t - slideStart)) * 255);
        for (ScreenColorVertex& corner : *fadeOverlay) {
            // Only the top (alpha) byte changes; the colour bits of each corner are kept.
            corner.color = (alpha << 24) | (corner.color & 0x00FFFFFF);
        }
    }
    currentSlide->Update(t);
}

void DS_SlideShow_Light::Render(std::int32_t /*pass*/) {
    if (!currentSlide) {
        return;
    }
    currentSlide->Render();
    // A transparent veil changes nothing: it is drawn only while fading.
    if (fadeOverlay && ((*fadeOverlay)[0].color >> 24) != 0 && currentSlide->layer) {
        currentSlide->layer->DrawTransition(*fadeOverlay);
    }
}

void DS_SlideShow_Light::DrawIconLayer(std::span<const ScreenTexturedVertex> triangles,
                                       const gfx::Texture& icons) {
    if (currentSlide && currentSlide->layer) {
        currentSlide->layer->DrawIconLayer(triangles, icons);
    }
}

void DS_SlideShow_Light::OnLostDevice() {
    for (const auto& slide : slides) {
        slide->OnLostDevice();
    }
}

void DS_SlideShow_Light::OnResetDevice() {
    if (!currentSlide || !currentSlide->layer) {
        return;
    }
    DS_2D_Light& layer = *currentSlide->layer;
    layer.OnResetDevice();
    // The back buffer may have a new size: the view and the veil follow it.
    if (gfx::Device* device = CurrentSceneServices().device) {
        const gfx::BackBufferDesc desc = device->backBufferDesc();
        if (desc.width != 0) {
            layer.SetSceneSize(static_cast<std::int32_t>(desc.width),
                               static_cast<std::int32_t>(desc.height));
        }
    }
    if (fadeOverlay) {
        CoverBackBuffer(*fadeOverlay);
    }
}

}  // namespace lumivane
