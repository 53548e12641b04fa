/*
 * Implements the format and primitive helpers declared with the device types, and the DeviceState
 * tables. The constructor fills the render, stage and sampler tables with their starting values.
 * The checked setters and getters then test every index against the table sizes: a bad set returns
 * false and a bad read returns 0. World, view and projection are kept in named matrices. Texture
 * transforms are kept in an array, which setTransform and transform both index by subtracting 16
 * from the type's number.
 */
#include "platform/gfx/state.h"

#include <bit>

#include "platform/gfx/device.h"

namespace lumivane::gfx {

// Float render states travel through the uint32_t tables; bit_cast keeps the exact bits, so
// floatBits(1.0f) read back with bitsFloat gives 1.0f again.
uint32_t floatBits(float f) {
    return std::bit_cast<uint32_t>(f);
}
float bitsFloat(uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// Each channel is one byte of the word scaled to [0, 1]: 0x80FF0000 gives r 1, g 0, b 0 and a
// 128/255, about 0.502; the braced order below follows ColorValue's r, g, b, a members.
ColorValue colorFromArgb(uint32_t argb) {
    auto channel = [argb](int shift) {
        return static_cast<float>((argb >> shift) & 0xFF) / 255.0f;
    };
    return {channel(16), channel(8), channel(0), channel(24)};
}

// Compressed formats report the bytes of one 4x4 block (8 for DXT1, 16 for DXT3 and DXT5); every
// other format reports the bytes of one texel.
uint32_t formatBlockBytes(Format f) {
    switch (f) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
        case Format::V16U16:
        case Format::G16R16:
        case Format::D24S8:
            return 4;
        case Format::A8:
            return 1;
        case Format::V8U8:
            return 2;
        case Format::DXT1:
            return 8;
        case Format::DXT3:
        case Format::DXT5:
            return 16;
        // Unknown, and any value outside the enum, falls out of the switch and yields 0, so
        // callers sizing buffers from this get 0 bytes rather than a guess.
        case Format::Unknown:
            break;
    }
    return 0;
}

bool isCompressed(Format f) {
    return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5;
}

bool hasAlpha(Format f) {
    return f == Format::A8R8G8B8 || f == Format::A8 || isCompressed(f);
}

uint32_t vertexCount(PrimitiveType type, uint32_t primitiveCount) {
    // Checked first because the strip and fan cases add a constant: without it a strip of 0
    // triangles would ask for 2 vertices.
    if (primitiveCount == 0)
        return 0;
    switch (type) {
        case PrimitiveType::PointList:
            return primitiveCount;
        case PrimitiveType::LineList:
            return primitiveCount * 2;
        case PrimitiveType::LineStrip:
            return primitiveCount + 1;
        case PrimitiveType::TriangleList:
            return primitiveCount * 3;
        // Strips and fans share all but the first two vertices: 5 triangles need 5 + 2 = 7
        // vertices.
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan:
            return primitiveCount + 2;
    }
    return 0;
}

// Sums the bytes each flag adds; XYZ | Diffuse | Tex1 gives 12 + 4 + 8 = 24. Position bits other
// than exactly XYZ or XYZRHW add nothing.
uint32_t fvfStride(uint32_t format) {
    uint32_t bytes = 0;
    switch (format & fvf::PositionMask) {
        case fvf::XYZ:
            bytes += 12;
            break;
        case fvf::XYZRHW:
            bytes += 16;
            break;
        default:
            break;
    }
    if (format & fvf::Normal)
        bytes += 12;
    if (format & fvf::PointSize)
        bytes += 4;
    if (format & fvf::Diffuse)
        bytes += 4;
    if (format & fvf::Specular)
        bytes += 4;
    // The texture set count sits in bits 8 to 11; each set is two floats, 8 bytes.
    bytes += 8 * ((format & fvf::TexCountMask) >> fvf::TexCountShift);
    return bytes;
}

DeviceState::DeviceState() {
    // The arrays start zeroed, so only states whose starting value isn't 0 are written here.
    auto set = [this](RenderState s, uint32_t v) { renderStates[static_cast<uint32_t>(s)] = v; };
    set(RenderState::ZEnable, 1);
    set(RenderState::FillMode, 3);
    set(RenderState::ShadeMode, shade::Gouraud);
    set(RenderState::ZWriteEnable, 1);
    set(RenderState::SrcBlend, blend::One);
    set(RenderState::DestBlend, blend::Zero);
    set(RenderState::CullMode, cull::CCW);
    set(RenderState::ZFunc, cmp::LessEqual);
    set(RenderState::AlphaFunc, cmp::Always);
    set(RenderState::TextureFactor, 0xFFFFFFFF);
    set(RenderState::Lighting, 1);
    set(RenderState::ColorVertex, 1);
    set(RenderState::LocalViewer, 1);
    set(RenderState::DiffuseMaterialSource, materialSource::Color1);
    set(RenderState::SpecularMaterialSource, materialSource::Color2);
    set(RenderState::AmbientMaterialSource, materialSource::Material);
    set(RenderState::EmissiveMaterialSource, materialSource::Material);
    set(RenderState::PointSize, floatBits(1.0f));
    set(RenderState::ColorWriteEnable, 0xF);
    set(RenderState::BlendOp, blendOp::Add);

    for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
        auto& st = stageStates[i];
        auto put = [&st](TextureStageState s, uint32_t v) { st[static_cast<uint32_t>(s)] = v; };
        // Only stage 0 starts enabled, modulating; every later stage starts with both colour and
        // alpha disabled.
        put(TextureStageState::ColorOp, i == 0 ? textureOp::Modulate : textureOp::Disable);
        put(TextureStageState::ColorArg1, textureArg::Texture);
        put(TextureStageState::ColorArg2, textureArg::Current);
        put(TextureStageState::AlphaOp, i == 0 ? textureOp::SelectArg1 : textureOp::Disable);
        put(TextureStageState::AlphaArg1, textureArg::Texture);
        put(TextureStageState::AlphaArg2, textureArg::Current);
        // Stage i reads the vertex's texture set i by default.
        put(TextureStageState::TexCoordIndex, i);

        auto& sm = samplerStates[i];
        auto sput = [&sm](SamplerState s, uint32_t v) { sm[static_cast<uint32_t>(s)] = v; };
        sput(SamplerState::AddressU, address::Wrap);
        sput(SamplerState::AddressV, address::Wrap);
        sput(SamplerState::AddressW, address::Wrap);
        sput(SamplerState::MagFilter, filter::Point);
        sput(SamplerState::MinFilter, filter::Point);
        sput(SamplerState::MipFilter, filter::None);
    }
    // Texture transforms are set to identity explicitly rather than relying on Matrix's default
    // construction.
    textureTransforms.fill(Matrix::identity());
}

bool DeviceState::setRenderState(RenderState s, uint32_t value) {
    auto i = static_cast<uint32_t>(s);
    // Bounds the index against the table size only, so any number below kRenderStateCount is
    // stored, named in the enum or not.
    if (i >= kRenderStateCount)
        return false;
    renderStates[i] = value;
    return true;
}

// Both the stage and the state index are checked; either out of range leaves the tables untouched
// and returns false.
bool DeviceState::setTextureStageState(uint32_t stage, TextureStageState s, uint32_t value) {
    auto i = static_cast<uint32_t>(s);
    if (stage >= kMaxTextureStages || i >= kTextureStageStateCount)
        return false;
    stageStates[stage][i] = value;
    return true;
}

bool DeviceState::setSamplerState(uint32_t sampler, SamplerState s, uint32_t value) {
    auto i = static_cast<uint32_t>(s);
    if (sampler >= kMaxTextureStages || i >= kSamplerStateCount)
        return false;
    samplerStates[sampler][i] = value;
    return true;
}

// Out-of-range indices read as 0 rather than reaching past the array.
uint32_t DeviceState::renderState(RenderState s) const {
    auto i = static_cast<uint32_t>(s);
    return i < kRenderStateCount ? renderStates[i] : 0;
}

uint32_t DeviceState::textureStageState(uint32_t stage, TextureStageState s) const {
    auto i = static_cast<uint32_t>(s);
    return stage < kMaxTextureStages && i < kTextureStageStateCount ? stageStates[stage][i] : 0;
}

uint32_t DeviceState::samplerState(uint32_t sampler, SamplerState s) const {
    auto i = static_cast<uint32_t>(s);
    return sampler < kMaxTextureStages && i < kSamplerStateCount ? samplerStates[sampler][i] : 0;
}

bool DeviceState::setTransform(TransformType type, const Matrix& m) {
    auto t = static_cast<uint32_t>(type);
    // World's number, 256, lies outside the texture range, so the named matrices are matched
    // first.
    switch (type) {
        case TransformType::World:
            world = m;
            return true;
        case TransformType::View:
            view = m;
            return true;
        case TransformType::Projection:
            projection = m;
            return true;
        default:
            break;
    }
    // Texture transform numbers run from 16 to 16 + kTextureTransformCount - 1: Texture1 (17)
    // lands in textureTransforms[1]. Any other number is rejected.
    if (t >= 16 && t < 16 + kTextureTransformCount) {
        textureTransforms[t - 16] = m;
        return true;
    }
    return false;
}

Matrix DeviceState::transform(TransformType type) const {
    auto t = static_cast<uint32_t>(type);
    switch (type) {
        case TransformType::World:
            return world;
        case TransformType::View:
            return view;
        case TransformType::Projection:
            return projection;
        default:
            break;
    }
    if (t >= 16 && t < 16 + kTextureTransformCount)
        return textureTransforms[t - 16];
    // A type that names no stored matrix reads as identity, so callers still get a usable matrix.
    return Matrix::identity();
}

}  // namespace lumivane::gfx
