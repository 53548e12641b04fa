#pragma once
// Scenes built in code for playback tests: slides with plain layers whose
// pictures are PNGs embedded in the document's resource table.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/image.h"
#include "scene/scene_document.h"

namespace lumivane::test {

// A picture whose pixel (x, y) is color(x, y), as 0xAARRGGBB.
inline gfx::Image MakeImage(
    std::uint32_t width, std::uint32_t height,
    const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& color) {
    gfx::Image image{width, height, {}};
    image.pixels.resize(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            image.pixels[std::size_t{y} * width + x] = color(x, y);
        }
    }
    return image;
}

inline ByteVector PngBytes(const gfx::Image& image) {
    const std::string path =
        ::testing::TempDir() + "lumivane-scene-fixture-" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(gfx::writePng(image, path));
    std::ifstream in(path, std::ios::binary);
    ByteVector bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    return bytes;
}

// Embeds the picture under a link of its own name.
inline FileLinkKey AddPicture(SceneDocument& document, const std::u16string& name,
                              const gfx::Image& image) {
    const FileLinkKey key{name, 1};
    ResourceEntry entry;
    entry.name = name;
    entry.data = PngBytes(image);
    entry.size = static_cast<std::uint32_t>(entry.data.size());
    document.resources.images.push_back(LinkedFiles{key, {entry}});
    return key;
}

// A slide with a plain layer and the given times.
inline std::shared_ptr<DS_SlideContainer> MakeSlide(std::uint32_t fadeIn, std::uint32_t showTime,
                                                    std::uint32_t fadeOut) {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->fadeIn.Set(fadeIn, nullptr);
    slide->showTime.Set(showTime, nullptr);
    slide->fadeOut.Set(fadeOut, nullptr);
    slide->layer = std::make_shared<DS_2D_Light>();
    return slide;
}

// A slide showing the picture under `key`, added to the document.
inline std::shared_ptr<DS_SlideContainer> AddSlide(SceneDocument& document, const FileLinkKey& key,
                                                   std::uint32_t fadeIn, std::uint32_t showTime,
                                                   std::uint32_t fadeOut) {
    auto slide = MakeSlide(fadeIn, showTime, fadeOut);
    slide->layer->picture.Set(key, nullptr);
    document.root.slides.push_back(slide);
    return slide;
}

}  // namespace lumivane::test
