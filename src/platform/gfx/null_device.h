/*
 * Declares NullDevice. Getters return what the setters stored, so tests can check both the
 * recorded call text and the resulting state. The call list sits behind a shared pointer handed to
 * each effect the device creates. A shared default-pool counter is handed to default-pool
 * resources, and reset consults it before it will proceed.
 */
#pragma once
// A device that draws nothing: it keeps the state tables, hands out resources
// with working locks, and records each call as one line of text, such as
// "drawPrimitive(TriangleStrip, 0, 2)", so scene logic can be tested without
// OpenGL. Same contract as Device.

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/state.h"

namespace lumivane::gfx {

class NullDevice final : public Device {
  public:
    NullDevice(uint32_t width, uint32_t height);
    ~NullDevice() override;

    // The list grows by one line per call, including calls made through this device's effects.
    const std::vector<std::string>& calls() const { return *calls_; }
    // Clears the shared list, so effects' earlier records go too. drawCount is left as it is.
    void clearCalls() { calls_->clear(); }
    // Draw calls that would have drawn something.
    uint32_t drawCount() const { return drawCount_; }
    // The live state table that every setter writes.
    const DeviceState& state() const { return state_; }

    Texture createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          Format format, Pool pool) override;
    Surface createRenderTarget(uint32_t width, uint32_t height, Format format) override;
    Surface createDepthStencilSurface(uint32_t width, uint32_t height) override;
    VertexBuffer createVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf,
                                    Pool pool) override;
    IndexBuffer createIndexBuffer(uint32_t bytes, uint32_t usage, Pool pool) override;
    // Parameters are the programs' declared uniforms; passes record their calls.
    Effect createEffect(std::string_view source, std::string* errors) override;

    BackBufferDesc backBufferDesc() const override;
    // A fixed limit.
    uint32_t maxTextureSize() const override { return 16384; }
    // Each returned handle adds to the back buffer's use count. Holding one makes reset fail.
    Surface backBuffer() const override { return backBuffer_; }
    // Holding the returned handle while it is the back buffer also blocks reset.
    Surface renderTarget() const override { return renderTarget_; }
    void setRenderTarget(const Surface& target) override;
    // Holding the auto depth surface returned here blocks reset the same way.
    Surface depthStencilSurface() const override { return depthSurface_; }
    void setDepthStencilSurface(const Surface& depth) override;
    void stretchRect(const Surface& source, const Rect* sourceRect, const Surface& dest,
                     const Rect* destRect, uint32_t filterType) override;

    void setRenderState(RenderState state, uint32_t value) override;
    uint32_t renderState(RenderState state) const override { return state_.renderState(state); }
    void setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    uint32_t textureStageState(uint32_t stage, TextureStageState state) const override {
        return state_.textureStageState(stage, state);
    }
    void setSamplerState(uint32_t sampler, SamplerState state, uint32_t value) override;
    uint32_t samplerState(uint32_t sampler, SamplerState state) const override {
        return state_.samplerState(sampler, state);
    }
    void setTexture(uint32_t stage, const Texture& texture) override;
    void setTransform(TransformType type, const Matrix& matrix) override;
    Matrix transform(TransformType type) const override { return state_.transform(type); }
    void setLight(uint32_t index, const Light& light) override;
    void lightEnable(uint32_t index, bool enable) override;
    void setMaterial(const Material& material) override;
    void setViewport(const Viewport& viewport) override;
    Viewport viewport() const override { return state_.viewport; }
    void setScissorRect(const Rect& rect) override;
    Rect scissorRect() const override { return state_.scissor; }
    void setFVF(uint32_t fvf) override;
    void setStreamSource(const VertexBuffer& buffer, uint32_t offsetBytes,
                         uint32_t stride) override;
    void setIndices(const IndexBuffer& buffer) override;

    bool beginScene() override;
    void endScene() override;
    void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    void drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                              uint32_t numVertices, uint32_t startIndex,
                              uint32_t primitiveCount) override;
    void drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;
    void drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                uint32_t primitiveCount, const uint16_t* indices,
                                const void* vertices, uint32_t stride) override;
    void present() override;
    void setPresentAreas(std::span<const PresentArea> areas) override;

    // Ok until simulateDeviceLost or a refused reset, and Ok again after a successful reset.
    DeviceStatus status() const override { return status_; }
    bool reset(uint32_t width, uint32_t height) override;
    void simulateDeviceLost() override;
    Image readBack(const Surface& surface) override;

  private:
    // Every public call goes through here, so the order of calls() is the order of calls.
    void record(std::string call) { calls_->push_back(std::move(call)); }
    // Returns whether a draw passes the checks, and counts it when it does.
    bool drawable(uint32_t primitiveCount);

    DeviceState state_;
    DeviceStatus status_ = DeviceStatus::Ok;
    // Replaced by a new surface on every successful reset.
    Surface backBuffer_;
    Surface autoDepth_;
    Surface renderTarget_;
    // Can be null after setDepthStencilSurface is given no surface.
    Surface depthSurface_;
    // Counted resources share ownership of this counter, so it stays valid for them even after the
    // device is gone.
    std::shared_ptr<detail::DefaultPoolCount> defaultPool_ =
        std::make_shared<detail::DefaultPoolCount>();
    std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
    // Never lowered; neither reset nor clearCalls touches it.
    uint32_t drawCount_ = 0;
};

// The names used in recorded calls.
const char* primitiveName(PrimitiveType type);

}  // namespace lumivane::gfx
