/*
 * Draws UTF-16 text into 32-bit straight-alpha pixels through Pango and cairo. Font::create
 * resolves a font description on one process-wide font map, then keeps a Pango context and layout
 * that every later draw reuses. The pixel-view drawText converts the text to UTF-8 into a pending
 * Placement. When that differs from the last one, it lays the text out, places the block in the
 * rectangle, clips to the target, rasterises into an 8-bit coverage buffer and swaps pending with
 * last. The coverage is then blended over the pixels in the requested colour, and the Image and
 * Texture overloads only build a pixel view and delegate.
 */
#include "platform/gfxutil/font.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <vector>

namespace lumivane::gfx {
namespace {

constexpr int32_t kDefaultHeight = 16;
// Heights and wrap widths beyond these are taken as these (Pango keeps sizes
// in 1/1024 pixel integers).
constexpr int32_t kMaxHeight = 4096;
constexpr int64_t kMaxWrapWidth = int64_t{1} << 20;

// A stateless deleter that takes the free function as a template argument, so each unique_ptr
// alias below stays pointer-sized and a null pointer is never passed to the library's free
// function.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const {
        if (p)
            Free(p);
    }
};
// g_object_unref takes a gpointer, so these typed wrappers give Deleter a function of the exact T*
// signature it needs.
void unrefLayout(PangoLayout* p) {
    g_object_unref(p);
}
void unrefContext(PangoContext* p) {
    g_object_unref(p);
}
using LayoutPtr = std::unique_ptr<PangoLayout, Deleter<PangoLayout, unrefLayout>>;
using ContextPtr = std::unique_ptr<PangoContext, Deleter<PangoContext, unrefContext>>;
using DescPtr = std::unique_ptr<PangoFontDescription,
                                Deleter<PangoFontDescription, pango_font_description_free>>;
using SurfacePtr =
    std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using CairoPtr = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;

// UTF-16 to UTF-8 up to the first NUL; unpaired surrogates become U+FFFD.
void toUtf8(std::u16string_view text, bool singleLine, std::string& out) {
    // Clearing first lets the Placement's string be reused from call to call.
    out.clear();
    // Emits one code point as 1 to 4 UTF-8 bytes chosen by its range; for example U+00E9 becomes
    // 0xC3 0xA9.
    auto put = [&out](uint32_t c) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    };
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        uint32_t c = text[i];
        // A high surrogate followed by a low one combines into one code point, and the low unit is
        // skipped: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // With SingleLine, CR and LF each become a space, so a CRLF pair turns into two spaces.
        if (singleLine && (c == '\n' || c == '\r'))
            c = ' ';
        put(c);
    }
}

// One font map for the process: it caches fontconfig's matches and the
// loaded faces, so every font after the first is cheap. It lives until exit.
PangoFontMap* sharedFontMap() {
    // A function-local static is initialised once, on first use, even with concurrent callers; the
    // map is never released.
    static PangoFontMap* const map = pango_cairo_font_map_new();
    return map;
}

struct Region {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The inputs of one drawText call; comparing two of them decides whether the cached coverage can
// be reused.
struct Placement {
    std::string text;
    uint32_t format = 0;
    Rect rect;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    bool valid = false;
};

// Both must be valid, so the never-filled initial last never matches and the first draw always
// rasterises.
bool samePlacement(const Placement& a, const Placement& b) {
    return a.valid && b.valid && a.text == b.text && a.format == b.format &&
           a.rect.left == b.rect.left && a.rect.top == b.rect.top && a.rect.right == b.rect.right &&
           a.rect.bottom == b.rect.bottom && a.targetWidth == b.targetWidth &&
           a.targetHeight == b.targetHeight;
}

// Straight-alpha "over" of a solid colour with coverage onto one pixel.
uint32_t blendOver(uint32_t dst, uint32_t rgb, uint32_t srcAlpha255x255) {
    // Zero coverage returns the pixel untouched, which also keeps oa above zero for the division
    // below.
    if (srcAlpha255x255 == 0)
        return dst;
    // srcAlpha255x255 is coverage times colour alpha, 0 to 65025, so dividing by 255*255 gives the
    // source alpha as a fraction; coverage 128 with alpha 255 gives about 0.502.
    const float sa = static_cast<float>(srcAlpha255x255) / (255.0f * 255.0f);
    const float da = static_cast<float>(dst >> 24) / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    auto channel = [&](int shift) {
        const float s = static_cast<float>((rgb >> shift) & 0xFF);
        const float d = static_cast<float>((dst >> shift) & 0xFF);
        // Each channel is weighted by its alpha and renormalised by the result alpha; over a fully
        // transparent pixel (da 0), oa equals sa and the channel is the source colour.
        const float c = (s * sa + d * da * (1.0f - sa)) / oa;
        return static_cast<uint32_t>(std::clamp(c + 0.5f, 0.0f, 255.0f)) << shift;
    };
    const auto a = static_cast<uint32_t>(oa * 255.0f + 0.5f);
    return (a << 24) | channel(16) | channel(8) | channel(0);
}

}  // namespace

// Per-font state: the context, description and layout are created once in create and reused by
// every drawText.
struct Font::Impl {
    FontDesc desc;
    std::string family;
    int32_t lineHeight = 0;
    ContextPtr context;
    DescPtr fontDesc;
    LayoutPtr layout;

    // The last rasterisation: coverage of the clipped region and the text height.
    Placement last;
    // Scratch for the current call's inputs; swapped with last after a rasterisation so both
    // strings keep their buffers.
    Placement pending;
    // region, coverage and textHeight describe the rasterisation recorded in last.
    Region region;
    std::vector<uint8_t> coverage;
    int32_t textHeight = 0;
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::create(const FontDesc& desc) {
    auto impl = std::make_unique<Impl>();
    impl->desc = desc;
    PangoFontMap* map = sharedFontMap();
    if (!map)
        return nullptr;
    impl->context.reset(pango_font_map_create_context(map));
    if (!impl->context)
        return nullptr;
    // Grey antialiasing gives one coverage value per pixel, which is what the A8 surface in
    // drawText stores.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(impl->context.get(), options);
    cairo_font_options_destroy(options);

    // The requested face first, then the default sans face.
    impl->fontDesc.reset(pango_font_description_new());
    // Pango takes a comma-separated family list, so the requested face is tried before sans-serif.
    const std::string families = desc.face.empty() ? "sans-serif" : desc.face + ",sans-serif";
    pango_font_description_set_family(impl->fontDesc.get(), families.c_str());
    // 0 means normal (400); other values are clamped to 100..1000 and passed to Pango as a numeric
    // weight.
    const uint32_t weight = desc.weight == 0 ? 400 : std::clamp<uint32_t>(desc.weight, 100, 1000);
    pango_font_description_set_weight(impl->fontDesc.get(), static_cast<PangoWeight>(weight));
    pango_font_description_set_style(impl->fontDesc.get(),
                                     desc.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // 0 becomes the default 16, and the result is limited to plus or minus kMaxHeight.
    const int32_t height =
        std::clamp(desc.height == 0 ? kDefaultHeight : desc.height, -kMaxHeight, kMaxHeight);
    const double emProbe = height < 0 ? -static_cast<double>(height) : static_cast<double>(height);
    // The first load uses the absolute height as the em size; a negative height keeps it, a
    // positive one is rescaled below from the metrics measured at this size.
    pango_font_description_set_absolute_size(impl->fontDesc.get(), emProbe * PANGO_SCALE);

    PangoFont* font = pango_font_map_load_font(map, impl->context.get(), impl->fontDesc.get());
    if (!font)
        return nullptr;
    PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
    // Ascent plus descent, in Pango units, at the probe size.
    const int cell =
        pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    // The loaded font's own description names the family that was actually matched, which may be
    // the sans-serif fallback.
    DescPtr chosen(pango_font_describe(font));
    if (const char* name = pango_font_description_get_family(chosen.get()))
        impl->family = name;
    g_object_unref(font);

    // A positive height is the line's height: scale the em so that ascent
    // plus descent comes to it.
    if (height > 0 && cell > 0) {
        // Scales the em by the wanted height over the measured cell, with the cell turned from
        // Pango units into pixels. Example: a probe em of 32 whose cell is 40960 units (40 px)
        // gives 32*32*1024/40960 = 25.6 px. The cell > 0 test avoids dividing by zero.
        const double em = emProbe * emProbe * PANGO_SCALE / cell;
        pango_font_description_set_absolute_size(impl->fontDesc.get(), em * PANGO_SCALE);
    }

    impl->layout.reset(pango_layout_new(impl->context.get()));
    if (!impl->layout)
        return nullptr;
    pango_layout_set_font_description(impl->layout.get(), impl->fontDesc.get());
    // The logical height of a line holding an ascender and a descender becomes lineHeight.
    pango_layout_set_text(impl->layout.get(), "Ag", -1);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(impl->layout.get(), nullptr, &logical);
    impl->lineHeight = logical.height;
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

const FontDesc& Font::desc() const {
    return impl_->desc;
}
const std::string& Font::family() const {
    return impl_->family;
}
int32_t Font::lineHeight() const {
    return impl_->lineHeight;
}

int32_t Font::drawText(const PixelView& target, const Rect& rect, std::u16string_view text,
                       uint32_t format, uint32_t argb) {
    // An empty or null target draws nothing and returns 0 without touching the cached state.
    if (!target.pixels || target.width == 0 || target.height == 0)
        return 0;
    Impl& im = *impl_;
    const bool singleLine = (format & textFormat::SingleLine) != 0;
    Placement& p = im.pending;
    toUtf8(text, singleLine, p.text);
    p.format = format;
    p.rect = rect;
    p.targetWidth = target.width;
    p.targetHeight = target.height;
    p.valid = true;

    if (!samePlacement(p, im.last)) {
        PangoLayout* layout = im.layout.get();
        pango_layout_set_text(layout, p.text.data(), static_cast<int>(p.text.size()));
        // 64-bit geometry: the rectangle may come straight from a document.
        const int64_t width = int64_t{rect.right} - rect.left;
        const int64_t height = int64_t{rect.bottom} - rect.top;
        const bool wrap = (format & textFormat::WordBreak) && !singleLine && width > 0;
        // A width of -1 turns wrapping off; the wrap width is capped at 2^20 px so that, times
        // PANGO_SCALE, it still fits in an int.
        pango_layout_set_width(
            layout, wrap ? static_cast<int>(std::min(width, kMaxWrapWidth) * PANGO_SCALE) : -1);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_alignment(layout, (format & textFormat::Center)  ? PANGO_ALIGN_CENTER
                                           : (format & textFormat::Right) ? PANGO_ALIGN_RIGHT
                                                                          : PANGO_ALIGN_LEFT);
        PangoRectangle logical{};
        pango_layout_get_pixel_extents(layout, nullptr, &logical);

        // Lines are aligned within the block; the block is placed in the
        // rectangle (a wrapped block is already as wide as the rectangle).
        int64_t x = int64_t{rect.left} - logical.x;
        if (!wrap) {
            // Without wrapping, a rectangle 200 wide and a block 120 wide give x = left + 40 when
            // centred and left + 80 when right-aligned; a block wider than the rectangle extends
            // left of it.
            if (format & textFormat::Center)
                x += (width - logical.width) / 2;
            else if (format & textFormat::Right)
                x += width - logical.width;
        }
        int64_t y = int64_t{rect.top} - logical.y;
        if (format & textFormat::VCenter)
            y += (height - logical.height) / 2;
        else if (format & textFormat::Bottom)
            y += height - logical.height;

        // With NoClip the whole target is the region; otherwise the rectangle is clamped into the
        // target, with right and bottom kept at least at left and top, so an inverted or
        // off-target rectangle gives an empty region.
        Region r{0, 0, static_cast<int32_t>(target.width), static_cast<int32_t>(target.height)};
        if (!(format & textFormat::NoClip)) {
            const int32_t left = std::clamp<int32_t>(rect.left, 0, r.width);
            const int32_t top = std::clamp<int32_t>(rect.top, 0, r.height);
            const int32_t right = std::clamp<int32_t>(rect.right, left, r.width);
            const int32_t bottom = std::clamp<int32_t>(rect.bottom, top, r.height);
            r = {left, top, right - left, bottom - top};
        }
        im.region = r;
        // The laid-out height is returned even when nothing gets rasterised.
        im.textHeight = logical.height;
        im.coverage.clear();
        // An empty region or empty text leaves coverage empty, which also skips the blend below.
        if (r.width > 0 && r.height > 0 && !p.text.empty()) {
            // cairo decides the A8 row stride; the buffer starts zeroed so untouched pixels mean
            // no coverage.
            const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, r.width);
            im.coverage.assign(static_cast<size_t>(stride) * static_cast<size_t>(r.height), 0);
            SurfacePtr surface(cairo_image_surface_create_for_data(
                im.coverage.data(), CAIRO_FORMAT_A8, r.width, r.height, stride));
            CairoPtr cr(cairo_create(surface.get()));
            // Positioning relative to the region's corner makes buffer pixel (0,0) correspond to
            // target pixel (r.left, r.top).
            cairo_move_to(cr.get(), static_cast<double>(x - r.left),
                          static_cast<double>(y - r.top));
            pango_cairo_show_layout(cr.get(), layout);
            // Destroying the context and flushing the surface make sure all drawing has reached
            // the coverage vector before it is read; the vector outlives the surface.
            cr.reset();
            cairo_surface_flush(surface.get());
        }
        // The new inputs become last; the old last moves to pending and is overwritten by the next
        // call.
        std::swap(im.last, im.pending);
    }

    // Blend the coverage over the pixels in the colour.
    if (!im.coverage.empty()) {
        const Region& r = im.region;
        // coverage was sized as stride times region height, so division recovers the stride.
        const auto stride = im.coverage.size() / static_cast<size_t>(r.height);
        const uint32_t alpha = argb >> 24;
        const uint32_t rgb = argb & 0xFFFFFF;
        auto* base = reinterpret_cast<uint8_t*>(target.pixels);
        for (int32_t row = 0; row < r.height; ++row) {
            // Rows are addressed through the target's pitch, which may exceed width*4, then offset
            // by the region's left column.
            auto* line = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(r.top + row) *
                                                                target.pitch) +
                         r.left;
            const uint8_t* cov = im.coverage.data() + static_cast<size_t>(row) * stride;
            // Zero-coverage pixels are skipped; the others take coverage times colour alpha as
            // source alpha, for example 128 * 255 = 32640.
            for (int32_t col = 0; col < r.width; ++col)
                if (cov[col])
                    line[col] = blendOver(line[col], rgb, cov[col] * alpha);
        }
    }
    return im.textHeight;
}

int32_t Font::drawText(Image& image, const Rect& rect, std::u16string_view text, uint32_t format,
                       uint32_t argb) {
    // The vector must hold exactly width*height texels; rows are then packed, so the pitch is
    // width*4.
    if (image.pixels.size() != size_t{image.width} * image.height)
        return 0;
    const PixelView view{image.pixels.data(), image.width, image.height,
                         size_t{image.width} * sizeof(uint32_t)};
    return drawText(view, rect, text, format, argb);
}

int32_t Font::drawText(Texture& texture, const Rect& rect, std::u16string_view text,
                       uint32_t format, uint32_t argb) {
    const TextureDesc desc = texture.desc();
    // Only these 32-bit formats hold the 0xAARRGGBB words the blend writes.
    if (desc.format != Format::A8R8G8B8 && desc.format != Format::X8R8G8B8)
        return 0;
    // Level 0 is locked for the draw and unlocked after it; a failed lock returns 0 without
    // drawing.
    const LockedRect locked = texture.lock(0);
    if (!locked.bits || locked.pitch <= 0)
        return 0;
    const PixelView view{static_cast<uint32_t*>(locked.bits), texture.levelWidth(0),
                         texture.levelHeight(0), static_cast<size_t>(locked.pitch)};
    const int32_t height = drawText(view, rect, text, format, argb);
    texture.unlock(0);
    return height;
}

}  // namespace lumivane::gfx
