/*
 * Counts every live device object across the process, and per device the live ones in its default
 * pool. It also holds the texture layout helpers for lockability, level row size and mip-chain
 * length.
 */
#include "platform/gfx/resources.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace lumivane::gfx {

namespace {
// Atomic, so objects may be created and destroyed on any thread.
std::atomic<int64_t> liveObjects{0};
}

int64_t liveObjectCount() {
    return liveObjects.load();
}

namespace detail {
DeviceObject::DeviceObject() {
    ++liveObjects;
}
DeviceObject::~DeviceObject() {
    --liveObjects;
    // Only objects that were counted in a pool take one back off.
    if (defaultPool_)
        --defaultPool_->live;
}
void DeviceObject::countInDefaultPool(std::shared_ptr<DefaultPoolCount> count) {
    // An object joins a pool at most once; a second call or a null count is ignored.
    if (defaultPool_ || !count)
        return;
    defaultPool_ = std::move(count);
    ++defaultPool_->live;
}
}  // namespace detail

bool isLockable(const TextureDesc& desc) {
    if (desc.usage & (usage::RenderTarget | usage::DepthStencil))
        return false;
    // Render-target and depth textures are never lockable. Others are lockable in the managed pool
    // or with Dynamic usage.
    return desc.pool == Pool::Managed || (desc.usage & usage::Dynamic) != 0;
}

void levelLayout(Format format, uint32_t width, uint32_t height, uint32_t& pitch, uint32_t& rows) {
    if (isCompressed(format)) {
        // Compressed formats use 4 by 4 blocks, so a 10 by 10 level is 3 block rows of 3 blocks
        // each.
        pitch = ((width + 3) / 4) * formatBlockBytes(format);
        rows = (height + 3) / 4;
    } else {
        pitch = width * formatBlockBytes(format);
        rows = height;
    }
}

uint32_t fullMipCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    // Counts halvings of the larger side until it reaches 0: 256 by 64 gives 9 levels, and 0 by 0
    // gives 1.
    while ((std::max(width, height) >> levels) != 0)
        ++levels;
    return levels;
}

uint32_t Texture::levelWidth(uint32_t level) const {
    TextureDesc d = desc();
    // A level past the chain reports 0.
    return level < d.levels ? std::max(d.width >> level, 1u) : 0;
}

uint32_t Texture::levelHeight(uint32_t level) const {
    TextureDesc d = desc();
    return level < d.levels ? std::max(d.height >> level, 1u) : 0;
}

}  // namespace lumivane::gfx
