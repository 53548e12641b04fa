#pragma once
// Font objects that draw text into 0xAARRGGBB pixels (an Image, a lockable
// texture or any pixel rows, row 0 at the top), laid out and rasterised by
// Pango and cairo, with the face matched by fontconfig. The format flags and
// the height rule follow the Windows text drawing the scene documents were
// written for.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/device.h"
#include "platform/gfx/image.h"

namespace lumivane::gfx {

struct FontDesc {
    // Pixels. Positive: the height of a line (ascent + descent); negative: the
    // em size; 0: a default of 16.
    int32_t height = 32;
    uint32_t weight = 700;  // 100 (thin) … 900 (black); 0 is normal
    bool italic = false;
    // UTF-8 family name; empty or not installed: the system's default sans face.
    std::string face = "Arial";
};

namespace textFormat {
enum : uint32_t {
    Left = 0x0,
    Top = 0x0,
    Center = 0x1,
    Right = 0x2,
    VCenter = 0x4,  // the whole block of lines, whether single-line or not
    Bottom = 0x8,
    WordBreak = 0x10,   // wraps at word boundaries within the rectangle's width
    SingleLine = 0x20,  // line breaks in the text become spaces; no wrapping
    NoClip = 0x100,     // draws outside the rectangle too (still within the pixels)
};
}

// Rows of 0xAARRGGBB pixels with straight (not premultiplied) alpha.
struct PixelView {
    uint32_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t pitch = 0;  // bytes from one row to the next
};

class Font {
  public:
    // Null when no font at all can be loaded.
    static std::unique_ptr<Font> create(const FontDesc& desc);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontDesc& desc() const;
    // The family fontconfig chose for the face.
    const std::string& family() const;
    // Pixels from one line to the next.
    int32_t lineHeight() const;

    // Draws text (UTF-16, up to its first NUL) into the rectangle with the
    // format flags, blended over the pixels in colour argb (alpha included).
    // Returns the height of the laid-out text in pixels. Redrawing the same
    // text, format and rectangle reuses the last rasterisation.
    int32_t drawText(const PixelView& target, const Rect& rect, std::u16string_view text,
                     uint32_t format, uint32_t argb);
    int32_t drawText(Image& image, const Rect& rect, std::u16string_view text, uint32_t format,
                     uint32_t argb);
    // A lockable A8R8G8B8 or X8R8G8B8 texture's first level; 0 when it cannot be locked.
    int32_t drawText(Texture& texture, const Rect& rect, std::u16string_view text, uint32_t format,
                     uint32_t argb);

  private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane::gfx
