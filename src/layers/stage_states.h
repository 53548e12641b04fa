#pragma once
// Device state settings that the layer's drawing services share.

#include <cstdint>

#include "platform/gfx/device.h"

namespace lumivane {

// Stage 0 passes one argument through for colour and one for alpha.
inline void SelectStage0(gfx::Device& device, std::uint32_t colorArg, std::uint32_t alphaArg) {
    using gfx::TextureStageState;
    device.setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
    device.setTextureStageState(0, TextureStageState::ColorArg1, colorArg);
    device.setTextureStageState(0, TextureStageState::AlphaOp, gfx::textureOp::SelectArg1);
    device.setTextureStageState(0, TextureStageState::AlphaArg1, alphaArg);
}

// Stage 0 colour and alpha are the texture's times the vertex colour's.
inline void ModulateStage0(gfx::Device& device) {
    using gfx::TextureStageState;
    device.setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::Modulate);
    device.setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
    device.setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::Diffuse);
    device.setTextureStageState(0, TextureStageState::AlphaOp, gfx::textureOp::Modulate);
    device.setTextureStageState(0, TextureStageState::AlphaArg1, gfx::textureArg::Texture);
    device.setTextureStageState(0, TextureStageState::AlphaArg2, gfx::textureArg::Diffuse);
}

// Alpha blending: source alpha over inverse source alpha.
inline void BlendBySourceAlpha(gfx::Device& device) {
    device.setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device.setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
    device.setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
}

}  // namespace lumivane
