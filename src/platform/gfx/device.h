#pragma once
// The graphics device: a Direct3D-9-shaped interface that scene code draws
// through. Implementations: the OpenGL device (gl_device.h) and the null
// device (null_device.h). One thread; the device never sees a window. Calls
// never throw: a failed creation returns an empty handle and drawing with an
// empty resource, or in a lost device, does nothing.

#include <cstdint>
#include <span>

#include "platform/gfx/effect.h"
#include "platform/gfx/image.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/types.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane::gfx {

struct BackBufferDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    Format format = Format::X8R8G8B8;
};

enum class DeviceStatus : uint8_t {
    Ok,
    Lost,      // drawing is skipped until the device can be reset
    NotReset,  // reset() may be called now
};

class Device {
  public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    // Resources. levels 0 = full mip chain. Render targets (textures with
    // usage::RenderTarget in the default pool, or standalone surfaces) are
    // A8R8G8B8, X8R8G8B8 or G16R16; other formats are refused.
    virtual Texture createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  Format format, Pool pool) = 0;
    virtual Surface createRenderTarget(uint32_t width, uint32_t height, Format format) = 0;
    virtual Surface createDepthStencilSurface(uint32_t width, uint32_t height) = 0;
    virtual VertexBuffer createVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf,
                                            Pool pool) = 0;
    virtual IndexBuffer createIndexBuffer(uint32_t bytes, uint32_t usage, Pool pool) = 0;
    // An effect from our text format (docs/effects.md); empty on failure, with
    // the reason in errors when given.
    virtual Effect createEffect(std::string_view source, std::string* errors) = 0;

    // Targets. Setting a render target also sets the viewport to cover it;
    // a surface made without usage::RenderTarget is refused.
    virtual BackBufferDesc backBufferDesc() const = 0;
    // The longest side a texture or render target may have.
    virtual uint32_t maxTextureSize() const = 0;
    virtual Surface backBuffer() const = 0;
    virtual Surface renderTarget() const = 0;
    virtual void setRenderTarget(const Surface& target) = 0;
    virtual Surface depthStencilSurface() const = 0;
    virtual void setDepthStencilSurface(const Surface& depth) = 0;
    // Copies a rectangle (whole surface when null) with point or linear filtering.
    virtual void stretchRect(const Surface& source, const Rect* sourceRect, const Surface& dest,
                             const Rect* destRect, uint32_t filterType) = 0;

    // State.
    virtual void setRenderState(RenderState state, uint32_t value) = 0;
    virtual uint32_t renderState(RenderState state) const = 0;
    virtual void setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual uint32_t textureStageState(uint32_t stage, TextureStageState state) const = 0;
    virtual void setSamplerState(uint32_t sampler, SamplerState state, uint32_t value) = 0;
    virtual uint32_t samplerState(uint32_t sampler, SamplerState state) const = 0;
    virtual void setTexture(uint32_t stage, const Texture& texture) = 0;
    virtual void setTransform(TransformType type, const Matrix& matrix) = 0;
    virtual Matrix transform(TransformType type) const = 0;
    // One light (index 0).
    virtual void setLight(uint32_t index, const Light& light) = 0;
    virtual void lightEnable(uint32_t index, bool enable) = 0;
    virtual void setMaterial(const Material& material) = 0;
    virtual void setViewport(const Viewport& viewport) = 0;
    virtual Viewport viewport() const = 0;
    // While ScissorTestEnable is on, draws change only the pixels inside this
    // rectangle of the target (clear ignores it). Setting a render target
    // resets it to the whole target.
    virtual void setScissorRect(const Rect& rect) = 0;
    virtual Rect scissorRect() const = 0;
    virtual void setFVF(uint32_t fvf) = 0;
    virtual void setStreamSource(const VertexBuffer& buffer, uint32_t offsetBytes,
                                 uint32_t stride) = 0;
    virtual void setIndices(const IndexBuffer& buffer) = 0;

    // Drawing.
    virtual bool beginScene() = 0;
    virtual void endScene() = 0;
    // Clears the viewport rectangle of the target (colour 0xAARRGGBB) and depth.
    virtual void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
    virtual void drawPrimitive(PrimitiveType type, uint32_t startVertex,
                               uint32_t primitiveCount) = 0;
    virtual void drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                      uint32_t numVertices, uint32_t startIndex,
                                      uint32_t primitiveCount) = 0;
    virtual void drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride) = 0;
    virtual void drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t primitiveCount, const uint16_t* indices,
                                        const void* vertices, uint32_t stride) = 0;
    // Shows the back buffer (swap interval one).
    virtual void present() = 0;
    // Where present() puts the back buffer (see PresentArea): several areas
    // show the same frame on several monitors, in one window or on a surface
    // each. Empty, as at creation: once, unscaled, at the top left of
    // surface 0.
    virtual void setPresentAreas(std::span<const PresentArea> areas) = 0;

    // Lost/reset cycle. reset() takes the new back-buffer size (0 keeps the
    // current one); managed resources survive it and states return to their
    // defaults. As in Direct3D, it fails and leaves the device NotReset while
    // a default-pool resource, render target, depth surface or back-buffer
    // handle is still held (by the caller or an effect parameter): release
    // them when the device is lost and create them again after the reset.
    virtual DeviceStatus status() const = 0;
    virtual bool reset(uint32_t width, uint32_t height) = 0;
    // Test hook: behave as if the device was lost (status() then NotReset).
    virtual void simulateDeviceLost() = 0;

    // The surface's pixels; empty for depth surfaces and on failure.
    virtual Image readBack(const Surface& surface) = 0;
};

// Vertices drawn by a primitive count.
uint32_t vertexCount(PrimitiveType type, uint32_t primitiveCount);
// Bytes of one vertex of a flexible vertex format.
uint32_t fvfStride(uint32_t fvf);

}  // namespace lumivane::gfx
