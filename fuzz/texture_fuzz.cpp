// Feeds arbitrary bytes to the texture loader's entry point, which detects the
// kind and runs the JPEG, PNG, BMP, TGA or DDS decoder, then resizes and
// builds levels into a null-device texture. The first byte picks the load
// options; the rest is the picture. Damaged data must give no texture and
// nothing else: a crash, a sanitizer report or an inconsistent texture is a
// finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gfx/null_device.h"
#include "platform/gfxutil/texture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumivane;
    static gfx::NullDevice device(16, 16);
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    textures::TextureLoadOptions options;
    if (mode & 1)
        options.mipLevels = 0;
    if (mode & 2)
        options.powerOfTwo = false;
    if (mode & 4)
        options.filter = textures::ResizeFilter::None;
    if (mode & 8)
        options.mipFilter = textures::ResizeFilter::Triangle;

    // The null device records every call; keep its log from growing.
    device.clearCalls();
    const TextureInfo info =
        textures::loadTextureFromBytes(device, std::span(data + 1, size - 1), options);
    if (info.texture) {
        const gfx::TextureDesc desc = info.texture.desc();
        const bool consistent = info.width > 0 && info.height > 0 &&
                                info.width <= textures::kMaxSide &&
                                info.height <= textures::kMaxSide && desc.width >= info.width &&
                                desc.height >= info.height && desc.levels >= 1;
        if (!consistent)
            std::abort();
    } else if (info.width != 0 || info.height != 0) {
        std::abort();
    }
    return 0;
}
