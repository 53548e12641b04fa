#pragma once
// IconOverlay: the desktop icon view's picture drawn over each finished frame through the
// current slide's layer (DrawIconLayer), with the icon filter (point or linear). The picture
// lives in one dynamic A8R8G8B8 texture of the frame's size, filled again only when the
// picture's version changes or after a device reset; the overlay draws only the picture's
// areas that hold icons, all of them in one draw call, so a frame with icons costs little
// more than one without.
//
// Contract: main thread; Release() when the device is lost, before it is reset.

#include <cstdint>
#include <vector>

#include "desktop/desktop_icon_view.h"
#include "layers/render_vertices.h"
#include "platform/gfx/device.h"

namespace lumivane {

class DS_SlideShow_Light;

class IconOverlay {
  public:
    // Draws `picture` into the begun scene; filter is gfx::filter::Point or Linear.
    void Draw(gfx::Device& device, DS_SlideShow_Light& slideshow, const OverlayPicture& picture,
              std::uint32_t filter);
    void Release();
    // How often the texture was filled (for tests and benchmarks).
    std::uint64_t uploads() const { return uploads_; }

  private:
    bool Upload(gfx::Device& device, const OverlayPicture& picture);

    gfx::Texture texture_;
    std::uint64_t version_ = 0;
    bool filled_ = false;
    std::uint64_t uploads_ = 0;
    std::vector<ScreenTexturedVertex> triangles_;  // two per area
};

}  // namespace lumivane
