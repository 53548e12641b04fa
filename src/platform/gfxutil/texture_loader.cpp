/*
 * Turns picture bytes into device textures in two stages. prepareTexture decodes the picture,
 * enlarges level 0 to power-of-two sides when asked, and builds any missing mip levels by
 * filtering each from the one above. uploadTexture then copies each level row by row into a locked
 * device texture. loadTextureFromBytes runs both stages and reports any failure on the single
 * diagnostic line; loadTextureFromFile reads the file first. V8U8 texels are biased by 128 before
 * filtering and unbiased after, so the unsigned filters see values in order.
 */
#include "platform/gfxutil/texture_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/resources.h"
#include "platform/gfxutil/dds_reader.h"
#include "platform/gfxutil/image_decode.h"
#include "platform/system/diagnostics.h"
#include "platform/system/regular_file.h"

namespace lumivane::textures {

namespace {

using gfx::Format;

// Smallest power of two not below v: 0 and 1 give 1, 300 gives 512, 512 stays 512.
uint32_t nextPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

void report(std::string_view name, const std::string& reason) {
    // The message string is only built when diagnostics are on.
    if (DiagnosticsEnabled())
        Diagnose("picture " + std::string(name) + " not loaded: " + reason);
}

// Unsigned filtering of signed texels: bias them by 128 around it.
void flipSign(Texels& texels) {
    // XOR with 0x80 maps signed −128 … 127 onto unsigned 0 … 255 in order (−1 becomes 127, 0
    // becomes 128); applying it twice restores the bytes.
    for (uint8_t& b : texels)
        b ^= 0x80;
}

}  // namespace

size_t levelBytes(Format format, uint32_t width, uint32_t height) {
    uint32_t pitch = 0, rows = 0;
    gfx::levelLayout(format, width, height, pitch, rows);
    // Widened before multiplying so pitch × rows is computed in size_t.
    return size_t{pitch} * rows;
}

bool prepareTexture(std::span<const uint8_t> bytes, const TextureLoadOptions& options,
                    TextureData& out, uint32_t& sourceWidth, uint32_t& sourceHeight,
                    std::string& error) {
    TextureData data;
    if (!decodeImage(bytes, data, error))
        return false;
    // The picture's own size is reported before any enlargement, so callers know which region of a
    // larger texture is the picture.
    sourceWidth = data.width;
    sourceHeight = data.height;

    const uint32_t tw = options.powerOfTwo ? nextPowerOfTwo(data.width) : data.width;
    const uint32_t th = options.powerOfTwo ? nextPowerOfTwo(data.height) : data.height;
    const uint32_t chain = gfx::fullMipCount(tw, th);
    // mipLevels 0 asks for the whole chain, and a larger request is clamped to it; a 300 × 200
    // picture with powerOfTwo becomes 512 × 256.
    const uint32_t levels = options.mipLevels == 0 ? chain : std::min(options.mipLevels, chain);
    const bool sameSize = tw == data.width && th == data.height;

    // Here the picture already has the target size and carries enough stored levels: extra ones
    // are dropped, and the data passes through untouched, compressed or not.
    if (sameSize && data.levels.size() >= levels) {
        data.levels.resize(levels);
        out = std::move(data);
        return true;
    }

    if (gfx::isCompressed(data.format)) {
        // Filtering works on texels: expand the levels that are kept.
        const size_t keep = sameSize ? data.levels.size() : 1;
        for (size_t l = 0; l < keep; ++l) {
            const uint32_t w = mipSize(data.width, uint32_t(l)),
                           h = mipSize(data.height, uint32_t(l));
            // One 32-bit word per texel, copied byte for byte, gives 4 bytes per texel in
            // A8R8G8B8.
            std::vector<uint32_t> words(size_t{w} * h);
            decompressDxt(data.format, data.levels[l].data(), w, h, words.data());
            data.levels[l].resize(words.size() * 4);
            std::memcpy(data.levels[l].data(), words.data(), words.size() * 4);
        }
        data.levels.resize(keep);
        data.format = Format::A8R8G8B8;
    }
    // Bytes per texel of the now uncompressed format, passed to the resizer as the channel count.
    const uint32_t channels = gfx::formatBlockBytes(data.format);
    const bool isSigned = data.format == Format::V8U8;
    if (isSigned)
        for (auto& level : data.levels)
            flipSign(level);

    if (!sameSize) {
        Texels top =
            resizeTexels(data.levels[0], data.width, data.height, tw, th, channels, options.filter);
        data.levels.assign(1, std::move(top));
        data.width = tw;
        data.height = th;
    }
    data.levels.resize(std::min<size_t>(data.levels.size(), levels));
    // Level l is filtered from level l − 1, so 512 × 256 is followed by 256 × 128, 128 × 64 and so
    // on, until the requested count is reached.
    while (data.levels.size() < levels) {
        const uint32_t l = uint32_t(data.levels.size());
        data.levels.push_back(resizeTexels(data.levels[l - 1], mipSize(tw, l - 1),
                                           mipSize(th, l - 1), mipSize(tw, l), mipSize(th, l),
                                           channels, options.mipFilter));
    }
    if (isSigned)
        for (auto& level : data.levels)
            flipSign(level);
    out = std::move(data);
    return true;
}

gfx::Texture uploadTexture(gfx::Device& device, const TextureData& data, gfx::Pool pool) {
    if (data.empty())
        return {};
    gfx::Texture texture = device.createTexture(data.width, data.height,
                                                uint32_t(data.levels.size()), 0, data.format, pool);
    // The device may create a different number of levels than asked, and each one is written
    // below.
    if (!texture || texture.desc().levels != data.levels.size())
        return {};
    for (uint32_t l = 0; l < data.levels.size(); ++l) {
        uint32_t pitch = 0, rows = 0;
        gfx::levelLayout(data.format, mipSize(data.width, l), mipSize(data.height, l), pitch, rows);
        gfx::LockedRect locked = texture.lock(l);
        // The copy uses the device's pitch as the stride, so a stride shorter than the packed
        // pitch cannot hold the rows.
        if (locked.bits == nullptr || locked.pitch < int32_t(pitch))
            return {};
        auto* dst = static_cast<uint8_t*>(locked.bits);
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(dst + size_t(r) * size_t(locked.pitch),
                        data.levels[l].data() + size_t{r} * pitch, pitch);
        texture.unlock(l);
    }
    return texture;
}

TextureInfo loadTextureFromBytes(gfx::Device& device, std::span<const uint8_t> bytes,
                                 const TextureLoadOptions& options, std::string_view name) {
    TextureData data;
    uint32_t width = 0, height = 0;
    std::string error;
    if (!prepareTexture(bytes, options, data, width, height, error)) {
        report(name, error);
        return {};
    }
    TextureInfo info;
    info.texture = uploadTexture(device, data, options.pool);
    if (!info.texture) {
        report(name, "the device could not create a " + std::to_string(data.width) + " x " +
                         std::to_string(data.height) + " texture");
        return {};
    }
    info.width = width;
    info.height = height;
    // The aspect comes from the picture's size, not the enlarged texture's.
    info.aspect = float(height) / float(width);
    return info;
}

TextureInfo loadTextureFromFile(gfx::Device& device, const std::string& path,
                                const TextureLoadOptions& options) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadRegularFile(path, bytes, error)) {
        report(path, error);
        return {};
    }
    return loadTextureFromBytes(device, bytes, options, path);
}

}  // namespace lumivane::textures
