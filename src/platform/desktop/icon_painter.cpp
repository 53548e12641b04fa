/*
 * Draws desktop tiles (icon, two-line label, selection and focus highlight) and the rubber band
 * onto an offscreen cairo ARGB32 canvas, then copies regions out into a gfx::Image. Impl holds the
 * canvas, an icon theme, the label font and a cache of drawn icons keyed by thumbnail path or
 * serialised icon. SetCanvasSize must come before Clear, PaintTile, PaintBand or CopyOut, because
 * the canvas is null until then. Cairo stores colour multiplied by alpha, so SurfaceOf multiplies
 * pixbufs on the way in and CopyOut divides on the way out.
 */
#include "platform/desktop/icon_painter.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <unordered_map>

namespace lumivane::desk {

namespace {

// Icons kept drawn; a folder of thousands of thumbnails is read again past this.
constexpr std::size_t kIconCacheLimit = 512;
// Pixels between the bottom of the icon box and the top of the label.
constexpr int kLabelGap = 4;
// At most two label lines; longer names end in an ellipsis.
constexpr int kLabelLines = 2;
constexpr char kLabelFont[] = "Sans 10";

// Four quarter arcs clockwise from the top-right corner; r must not exceed half of w or h.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
}

// A pixbuf as a cairo image (colour multiplied by alpha), without a display.
cairo_surface_t* SurfaceOf(GdkPixbuf* pixbuf) {
    const int w = gdk_pixbuf_get_width(pixbuf);
    const int h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int inStride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* in = gdk_pixbuf_read_pixels(pixbuf);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    const int outStride = cairo_image_surface_get_stride(surface);
    unsigned char* out = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y) {
        // Pixbuf rows are walked by rowstride and the surface rows by cairo's stride, since either
        // may hold padding past w pixels.
        const guchar* p = in + std::size_t(y) * inStride;
        auto* row = reinterpret_cast<std::uint32_t*>(out + std::size_t(y) * outStride);
        for (int x = 0; x < w; ++x, p += channels) {
            // A three-channel pixbuf has no alpha, so it is taken as opaque.
            const std::uint32_t a = channels == 4 ? p[3] : 255;
            // Rounded multiplication: c=200, a=128 gives (25600+127)/255 = 100.
            const auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            // ARGB32 is one native-endian word with alpha in the top byte; the pixbuf's bytes come
            // in R, G, B order.
            row[x] = (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
        }
    }
    // Required after writing the surface's memory directly, before cairo reads it.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Rect edges are treated as left/top inclusive and right/bottom exclusive, so width is right minus
// left.
void Clip(cairo_t* cr, const gfx::Rect& clip) {
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
}

}  // namespace

struct IconPainter::Impl {
    cairo_surface_t* canvas = nullptr;
    GtkIconTheme* theme = nullptr;
    // True only for a theme this object created, which it must then unref. The default theme
    // belongs to GTK.
    bool ownTheme = false;
    PangoFontDescription* font = nullptr;
    std::unordered_map<std::string, cairo_surface_t*> icons;

    Impl() {
        // Without a screen (no display), there is no default theme, so a private theme is made and
        // pinned to Adwaita.
        if (gdk_screen_get_default() != nullptr) {
            theme = gtk_icon_theme_get_default();
        } else {
            theme = gtk_icon_theme_new();
            gtk_icon_theme_set_custom_theme(theme, "Adwaita");
            ownTheme = true;
        }
        font = pango_font_description_from_string(kLabelFont);
    }
    ~Impl() {
        ForgetIcons();
        if (canvas != nullptr) {
            cairo_surface_destroy(canvas);
        }
        if (ownTheme) {
            g_object_unref(theme);
        }
        pango_font_description_free(font);
    }
    void ForgetIcons() {
        for (auto& [key, surface] : icons) {
            if (surface != nullptr) {
                cairo_surface_destroy(surface);
            }
        }
        icons.clear();
    }

    // Returns an owned pixbuf, or null when neither the entry's icon nor the generic fallback name
    // loads. FORCE_SIZE scales the result to `size`.
    GdkPixbuf* LoadThemed(const std::string& iconText, bool directory, int size) {
        GIcon* icon = iconText.empty() ? nullptr : g_icon_new_for_string(iconText.c_str(), nullptr);
        GdkPixbuf* pixbuf = nullptr;
        const auto flags = static_cast<GtkIconLookupFlags>(GTK_ICON_LOOKUP_FORCE_SIZE);
        if (icon != nullptr) {
            if (GtkIconInfo* info = gtk_icon_theme_lookup_by_gicon(theme, icon, size, flags)) {
                pixbuf = gtk_icon_info_load_icon(info, nullptr);
                g_object_unref(info);
            }
            g_object_unref(icon);
        }
        if (pixbuf == nullptr) {
            pixbuf = gtk_icon_theme_load_icon(theme, directory ? "folder" : "text-x-generic", size,
                                              flags, nullptr);
        }
        return pixbuf;
    }

    // The entry's picture at `size`, drawn once and kept; null when there is none.
    cairo_surface_t* Icon(const DesktopEntry& entry, int size) {
        // The key holds no size. This works because PaintTile always passes metrics_.iconSize,
        // which is fixed for the painter. Entries sharing an icon string share one surface.
        const std::string key = entry.thumbnail.empty() ? entry.icon : "thumb:" + entry.thumbnail;
        auto found = icons.find(key);
        if (found != icons.end()) {
            return found->second;
        }
        // When full, the whole cache is dropped rather than one entry, so the next tiles reload
        // their pictures from disk or theme.
        if (icons.size() >= kIconCacheLimit) {
            ForgetIcons();
        }
        GdkPixbuf* pixbuf = nullptr;
        if (!entry.thumbnail.empty()) {
            // TRUE keeps the aspect ratio, so a wide thumbnail comes out shorter than `size`.
            pixbuf = gdk_pixbuf_new_from_file_at_scale(entry.thumbnail.c_str(), size, size, TRUE,
                                                       nullptr);
        }
        if (pixbuf == nullptr) {
            pixbuf = LoadThemed(entry.icon, entry.directory, size);
        }
        cairo_surface_t* surface = nullptr;
        if (pixbuf != nullptr) {
            surface = SurfaceOf(pixbuf);
            g_object_unref(pixbuf);
        }
        // A null surface is cached as well, so an entry without a picture is not looked up again
        // on every paint.
        icons.emplace(key, surface);
        return surface;
    }
};

IconPainter::IconPainter(TileMetrics metrics)
    : metrics_(metrics), impl_(std::make_unique<Impl>()) {}

IconPainter::~IconPainter() = default;

void IconPainter::SetCanvasSize(std::uint32_t width, std::uint32_t height) {
    if (impl_->canvas != nullptr) {
        cairo_surface_destroy(impl_->canvas);
    }
    // Any earlier drawing is lost; the new surface starts fully transparent.
    impl_->canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                               static_cast<int>(height));
}

void IconPainter::Clear(const gfx::Rect& area) {
    cairo_t* cr = cairo_create(impl_->canvas);
    Clip(cr, area);
    // CLEAR inside the clip makes the area fully transparent, whatever was drawn under it.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
}

void IconPainter::PaintTile(const DesktopEntry& entry, int x, int y, TileLook look,
                            const gfx::Rect& clip) {
    const TileMetrics& m = metrics_;
    cairo_t* cr = cairo_create(impl_->canvas);
    Clip(cr, clip);
    if (look.dragged) {
        // While dragging, everything goes into a group that is painted once at 0.6 alpha.
        // Overlapping parts (highlight, icon, shadow) therefore fade as one image instead of
        // showing through each other.
        cairo_push_group(cr);
    }

    // The label first, to know how tall the highlight is.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, impl_->font);
    pango_layout_set_text(layout, entry.displayName.c_str(), -1);
    const int labelWidth = m.cellWidth - 6;
    pango_layout_set_width(layout, labelWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // A negative height limits the label to that many lines rather than pixels.
    pango_layout_set_height(layout, -kLabelLines);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    const int iconTop = y + 4;
    const int labelTop = iconTop + m.iconSize + kLabelGap;
    const int labelLeft = x + (m.cellWidth - labelWidth) / 2;

    if (look.selected || look.focused) {
        // The highlight reaches 3 pixels under the label, capped to the cell. With y=0, iconSize
        // 48 and a 30-pixel label, labelTop is 56 and the height is 89, unless cellHeight-2 is
        // smaller.
        RoundedRect(cr, x + 2, y + 1, m.cellWidth - 4,
                    std::min(m.cellHeight - 2, labelTop + textHeight + 3 - y), 5);
        if (look.selected) {
            cairo_set_source_rgba(cr, 0.21, 0.52, 0.89, 0.55);
            // fill_preserve keeps the path, so the same outline is stroked below.
            cairo_fill_preserve(cr);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, look.focused ? 0.8 : 0.35);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }

    if (cairo_surface_t* icon = impl_->Icon(entry, m.iconSize)) {
        const int w = cairo_image_surface_get_width(icon);
        const int h = cairo_image_surface_get_height(icon);
        // Centred in the icon box, since a thumbnail scaled with its aspect kept may be narrower
        // or shorter than iconSize.
        cairo_set_source_surface(cr, icon, x + (m.cellWidth - w) / 2.0,
                                 iconTop + (m.iconSize - h) / 2.0);
        cairo_paint(cr);
    } else {
        // With no picture at all, a light page shape three quarters as wide as it is tall stands
        // in.
        RoundedRect(cr, x + (m.cellWidth - m.iconSize * 0.75) / 2, iconTop, m.iconSize * 0.75,
                    m.iconSize, 3);
        cairo_set_source_rgba(cr, 0.95, 0.95, 0.95, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 1);
        cairo_stroke(cr);
    }

    // A dark shadow around the letters, then the letters.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
    // The layout is drawn five times at one-pixel offsets in translucent black, which leaves a
    // dark edge around white text on any wallpaper.
    for (const auto& [dx, dy] :
         {std::pair{1, 1}, std::pair{0, 1}, std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, -1}}) {
        cairo_move_to(cr, labelLeft + dx, labelTop + dy);
        pango_cairo_show_layout(cr, layout);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_move_to(cr, labelLeft, labelTop);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);

    if (look.dragged) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.6);
    }
    cairo_destroy(cr);
}

void IconPainter::PaintBand(const gfx::Rect& band, const gfx::Rect& clip) {
    cairo_t* cr = cairo_create(impl_->canvas);
    Clip(cr, clip);
    // Half-pixel offsets put the one-pixel stroke on pixel centres so it stays sharp.
    cairo_rectangle(cr, band.left + 0.5, band.top + 0.5, band.right - band.left - 1,
                    band.bottom - band.top - 1);
    cairo_set_source_rgba(cr, 0.21, 0.52, 0.89, 0.25);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.21, 0.52, 0.89, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
}

void IconPainter::CopyOut(const gfx::Rect& area, gfx::Image& image) const {
    // Makes cairo finish pending drawing before its memory is read directly.
    cairo_surface_flush(impl_->canvas);
    const int stride = cairo_image_surface_get_stride(impl_->canvas);
    const unsigned char* data = cairo_image_surface_get_data(impl_->canvas);
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    // The area is clamped to the image's bounds. The image rows are taken to be exactly width
    // pixels apart.
    const int right = std::min<int>(area.right, static_cast<int>(image.width));
    const int bottom = std::min<int>(area.bottom, static_cast<int>(image.height));
    for (int y = top; y < bottom; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        std::uint32_t* out = image.pixels.data() + std::size_t(y) * image.width;
        for (int x = left; x < right; ++x) {
            // Cairo keeps colour multiplied by alpha; the overlay blends straight alpha.
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            // Fully transparent pixels become 0 and skip the division by alpha.
            if (a == 0) {
                out[x] = 0;
                continue;
            }
            const auto unmultiply = [a](std::uint32_t c) {
                // Rounded division, capped at 255: a=128 and c=100 give (25500+64)/128 = 199.
                return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
            };
            out[x] = (a << 24) | (unmultiply((p >> 16) & 0xFF) << 16) |
                     (unmultiply((p >> 8) & 0xFF) << 8) | unmultiply(p & 0xFF);
        }
    }
}

}  // namespace lumivane::desk
