/*
 * Keeps a white-on-transparent texture of the text and binds it to the effect. PrepareEffect
 * redraws the texture only when the text, the capped image size, the format flags or the font
 * object differ from what was last drawn. BindResources must run first to supply the font and the
 * format. UpdateSprite runs the fade cycle on the real clock and folds its alpha into the sprite's
 * colour.
 */
#include "objects/static_text.h"

#include <algorithm>
#include <string>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "platform/gfx/device.h"
#include "platform/gfxutil/font.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

namespace {

// Every pixel gets this value before drawing, so the texture stays fully transparent wherever the
// font draws nothing.
constexpr std::uint32_t kTransparentWhite = 0x00FFFFFF;

}  // namespace

// The horizontal value picks the base flag and the vertical one is ORed onto it; for example,
// vertical 1 and horizontal 2 give Right | VCenter.
std::uint32_t TextDrawFormat(std::int32_t verticalAlign, std::int32_t horizontalAlign) {
    std::uint32_t format = gfx::textFormat::Left;
    if (horizontalAlign == 1) {
        format = gfx::textFormat::Center;
    } else if (horizontalAlign == 2) {
        format = gfx::textFormat::Right;
    }
    if (verticalAlign == 1) {
        format |= gfx::textFormat::VCenter;
    } else if (verticalAlign == 2) {
        format |= gfx::textFormat::Bottom;
    }
    return format;
}

std::uint32_t TextAlphaByte(float alpha) {
    if (alpha >= 1) {
        return 255;
    }
    // Written as a negation so that NaN also gives 0. For 0.5 the byte is 127.5 + 0.5 = 128.
    if (!(alpha > 0)) {
        return 0;
    }
    return static_cast<std::uint32_t>(alpha * 255 + 0.5f);
}

DS_StaticTextConstructor::DS_StaticTextConstructor() {
    color.Set(0x0000FF, nullptr);
    SetOwnProgram(kStaticTextProgram);
}

std::unique_ptr<DS_BaseSpriteProp> DS_StaticTextConstructor::Clone() const {
    return std::make_unique<DS_StaticTextConstructor>(*this);
}

// Without a device only kMaxTextImageSide caps the side: a stored 5000 gives 4096, and a device
// whose largest texture is 2048 gives 2048.
std::uint32_t DS_StaticTextConstructor::ImageSide(std::uint32_t stored) const {
    std::uint32_t most = kMaxTextImageSide;
    if (gfx::Device* device = CurrentSceneServices().device) {
        most = std::min(most, device->maxTextureSize());
    }
    return std::min(stored, most);
}

void DS_StaticTextConstructor::UpdateSprite(Sprite& sprite) {
    sprite.position = center.value;
    sprite.halfWidth = static_cast<float>(imageWidth.value) * 0.5f;
    sprite.halfHeight = static_cast<float>(imageHeight.value) * 0.5f;
    // rawStep is capped at 0.1 s, so the timer gains at most 100 ms per frame and ignores the
    // item's speed.
    timer += rawStep * 1000;
    // The phase ends as sums of the unsigned durations, as floats.
    const float t = timer;
    const auto delay = static_cast<float>(delayMs.value);
    const auto in = static_cast<float>(fadeInMs.value);
    const auto hold = static_cast<float>(holdMs.value);
    const auto out = static_cast<float>(fadeOutMs.value);
    // Take delay 1000, fade in 500, hold 2000 and fade out 500. Then t 1250 gives 0.5, t 2500
    // gives 1, and t 3750 gives 1 - (2750 - 2000 - 500) / 500 = 0.5. A zero fade is never divided
    // by, because its branch's range is then empty. Past the end only the timer resets, so that
    // frame keeps the last alpha.
    if (t < delay) {
        textAlpha = 0;
    } else if (const float d = t - delay; t < delay + in) {
        textAlpha = d / in;
    } else if (t < delay + in + hold) {
        textAlpha = 1;
    } else if (t < delay + in + hold + out) {
        textAlpha = 1 - (d - hold - in) / out;
    } else {
        timer = 0;
    }
    ComputeColor(sprite);
    // The text's alpha weighs the sprite's, as drawing the text in it would.
    const std::uint32_t alpha = sprite.colorARGB >> 24;
    // Rounded product of two bytes: sprite alpha 200 and text byte 128 give (25600 + 127) / 255 =
    // 100, and the colour channels are kept.
    const std::uint32_t weighed = (alpha * TextAlphaByte(textAlpha) + 127) / 255;
    sprite.colorARGB = (weighed << 24) | (sprite.colorARGB & 0xFFFFFF);
}

void DS_StaticTextConstructor::BindResources() {
    DS_FXParticleSystemCtrl::BindResources();
    // Cleared first so that, without a resources service, no old font remains and DrawText leaves
    // the image blank.
    textFont.reset();
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        textFont = resources->CreateFont(targetId, font);
    }
    // Alignment edits reach the image only through this call, since PrepareEffect compares
    // drawFormat against the format last drawn.
    drawFormat = TextDrawFormat(verticalAlign.value, horizontalAlign.value);
}

void DS_StaticTextConstructor::DrawText(std::uint32_t width, std::uint32_t height) {
    gfx::Device* device = CurrentSceneServices().device;
    if (device == nullptr) {
        return;
    }
    // A side capped by ImageSide is reported under the item's name but still drawn at the capped
    // size.
    if (width != imageWidth.value || height != imageHeight.value) {
        std::string line = "\"";
        line.append(ToUtf8(name)).append("\" asks for a ");
        line.append(std::to_string(imageWidth.value)).append(" x ");
        line.append(std::to_string(imageHeight.value)).append(" text image; it gets ");
        line.append(std::to_string(width)).append(" x ").append(std::to_string(height));
        Diagnose(line);
    }
    // The texture is recreated only when it is missing or of another size; otherwise it is drawn
    // over in place.
    if (!textImage || textImage.levelWidth(0) != width || textImage.levelHeight(0) != height) {
        textImage = device->createTexture(width, height, 1, 0, gfx::Format::A8R8G8B8,
                                          gfx::Pool::Managed);
    }
    const gfx::LockedRect locked = textImage.lock(0);
    // Dropping the texture makes PrepareEffect skip binding it and redraw on its next call, even
    // though the drawn values were already recorded.
    if (locked.bits == nullptr || locked.pitch <= 0) {
        textImage.reset();
        return;
    }
    const gfx::PixelView view{static_cast<std::uint32_t*>(locked.bits), width, height,
                              static_cast<std::size_t>(locked.pitch)};
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows are pitch bytes apart, which can be more than width * 4.
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(
            static_cast<unsigned char*>(locked.bits) + static_cast<std::size_t>(y) * view.pitch);
        std::fill(row, row + width, kTransparentWhite);
    }
    if (textFont) {
        const gfx::Rect rect{0, 0, static_cast<std::int32_t>(width),
                             static_cast<std::int32_t>(height)};
        textFont->drawText(view, rect, text.value, drawFormat, 0xFFFFFFFF);
    }
    textImage.unlock(0);
}

void DS_StaticTextConstructor::PrepareEffect(DS_ABRender&) {
    const std::uint32_t width = ImageSide(imageWidth.value);
    const std::uint32_t height = ImageSide(imageHeight.value);
    // A zero side, whether stored or after capping, skips the effect setup for this frame.
    if (width == 0 || height == 0) {
        return;
    }
    if (!textImage || width != drawnWidth_ || height != drawnHeight_ ||
        drawFormat != drawnFormat_ || textFont.get() != drawnFont_ || text.value != drawnText_) {
        DrawText(width, height);
        drawnText_ = text.value;
        drawnWidth_ = width;
        drawnHeight_ = height;
        drawnFormat_ = drawFormat;
        drawnFont_ = textFont.get();
    }
    if (!textImage) {
        return;
    }
    effect.setTechnique("Common");
    effect.setTexture("Texture1", textImage);
}

void DS_StaticTextConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, staticTextTag, *this);
}
void DS_StaticTextConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, staticTextTag, *this);
}
void DS_StaticTextConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, staticTextTag, *this);
}

}  // namespace lumivane
