#pragma once
// Value types of the graphics device: formats, state names and their values,
// lights, materials, rectangles. State names and values carry Direct3D 9's
// numbers so that scene code reads like the drawing it reproduces.

#include <cstdint>

#include "platform/gfxutil/matrix.h"
#include "platform/gfxutil/vector.h"

namespace lumivane::gfx {

enum class Format : uint8_t {
    Unknown,
    A8R8G8B8,  // 32-bit words 0xAARRGGBB
    X8R8G8B8,  // as A8R8G8B8, alpha reads as 1
    A8,        // alpha only; colour reads as 0
    V8U8,      // signed du, dv bytes (u first); blue and alpha read as 1
    V16U16,    // signed du, dv 16-bit words
    G16R16,    // unsigned red, green 16-bit words (red first); blue and alpha read as 1
    DXT1,
    DXT3,
    DXT5,
    D24S8,  // depth surfaces
};

// Bytes of one 4x4 block for compressed formats, of one texel otherwise.
uint32_t formatBlockBytes(Format f);
bool isCompressed(Format f);
// True when texels can be less than opaque (DXT1 may carry one-bit alpha).
bool hasAlpha(Format f);

enum class Pool : uint8_t {
    Default,  // lockable only with usage::Dynamic
    Managed,  // lockable; content survives a reset
};

namespace usage {
enum : uint32_t { RenderTarget = 0x1, DepthStencil = 0x2, WriteOnly = 0x8, Dynamic = 0x200 };
}

// Buffer locks. Discard: the caller rewrites what it draws, so the buffer's
// earlier contents may go (draws in flight keep theirs). NoOverwrite: the
// caller writes only where no draw of this frame reads.
namespace lockFlags {
enum : uint32_t { None = 0, NoOverwrite = 0x1000, Discard = 0x2000 };
}

struct TextureDesc {
    Format format = Format::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;  // 0 when creating: the full mip chain
    uint32_t usage = 0;
    Pool pool = Pool::Managed;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t usage = 0;
};

struct LockedRect {
    void* bits = nullptr;  // null when the lock failed
    int32_t pitch = 0;     // bytes from one row (of blocks, when compressed) to the next
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// One place present() shows the frame: a rectangle of the back buffer (empty:
// all of it) scaled into a rectangle of one of the context's surfaces, both
// with rows from the top. Surface 0 is a window context's only one.
struct PresentArea {
    uint32_t surface = 0;
    Rect source;
    Rect target;
    friend bool operator==(const PresentArea&, const PresentArea&) = default;
};

struct Viewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0;
    float maxZ = 1;
};

struct ColorValue {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

enum class LightType : uint8_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse;
    ColorValue specular;
    ColorValue ambient;
    Vector3 position;
    Vector3 direction{0, 0, 1};
};

struct Material {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0;
};

// Flexible vertex layout bits, in this order in memory: position (XYZ or
// XYZRHW), normal, diffuse, specular, texture sets (two floats each).
namespace fvf {
enum : uint32_t {
    XYZ = 0x002,
    XYZRHW = 0x004,
    PositionMask = 0x00E,
    Normal = 0x010,
    PointSize = 0x020,
    Diffuse = 0x040,
    Specular = 0x080,
    Tex0 = 0x000,
    Tex1 = 0x100,
    Tex2 = 0x200,
    TexCountMask = 0xF00,
    TexCountShift = 8,
};
}

enum class PrimitiveType : uint8_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

namespace clearFlags {
enum : uint32_t { Target = 1, ZBuffer = 2, Stencil = 4 };
}

enum class TransformType : uint16_t {
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture1 = 17,
    World = 256
};

enum class RenderState : uint16_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    SpecularEnable = 29,
    TextureFactor = 60,
    Lighting = 137,
    Ambient = 139,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    PointSize = 154,
    PointSpriteEnable = 156,
    ColorWriteEnable = 168,
    ScissorTestEnable = 174,
    BlendOp = 171,
};
inline constexpr uint32_t kRenderStateCount = 210;

namespace blend {
enum : uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
};
}
namespace blendOp {
enum : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
}
namespace cull {
enum : uint32_t { None = 1, CW = 2, CCW = 3 };
}
namespace cmp {
enum : uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8
};
}
namespace shade {
enum : uint32_t { Flat = 1, Gouraud = 2 };
}
namespace colorWrite {
enum : uint32_t { Red = 1, Green = 2, Blue = 4, Alpha = 8 };
}
namespace materialSource {
enum : uint32_t { Material = 0, Color1 = 1, Color2 = 2 };
}

enum class TextureStageState : uint8_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    BumpEnvMat00 = 7,
    BumpEnvMat01 = 8,
    BumpEnvMat10 = 9,
    BumpEnvMat11 = 10,
    TexCoordIndex = 11,
    BumpEnvLScale = 22,
    BumpEnvLOffset = 23,
    TextureTransformFlags = 24,
};
inline constexpr uint32_t kTextureStageStateCount = 33;
inline constexpr uint32_t kMaxTextureStages = 8;

namespace textureOp {
enum : uint32_t {
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Modulate2x = 5,
    Modulate4x = 6,
    Add = 7,
    AddSigned = 8,
    AddSigned2x = 9,
    Subtract = 10,
    AddSmooth = 11,
    BlendDiffuseAlpha = 12,
    BlendTextureAlpha = 13,
    BlendFactorAlpha = 14,
    BlendCurrentAlpha = 16,
    BumpEnvMap = 22,
    BumpEnvMapLuminance = 23,
    DotProduct3 = 24,
};
}
namespace textureArg {
enum : uint32_t {
    Diffuse = 0,
    Current = 1,
    Texture = 2,
    TFactor = 3,
    Specular = 4,
    SelectMask = 0xF,
    Complement = 0x10,
    AlphaReplicate = 0x20,
};
}
// TexCoordIndex: the low word picks the vertex's texture set, the high word
// generates coordinates instead.
namespace texCoordGen {
enum : uint32_t {
    PassThru = 0,
    CameraSpaceNormal = 0x10000,
    CameraSpacePosition = 0x20000,
    CameraSpaceReflectionVector = 0x30000,
};
}
namespace textureTransform {
enum : uint32_t { Disable = 0, Count1 = 1, Count2 = 2, Count3 = 3, Count4 = 4, Projected = 256 };
}

enum class SamplerState : uint8_t {
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
};
inline constexpr uint32_t kSamplerStateCount = 14;

namespace address {
enum : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4 };
}
namespace filter {
enum : uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };
}

// Float render states (point size, bump-env matrix, ...) are stored as their bits.
uint32_t floatBits(float f);
float bitsFloat(uint32_t bits);

// 0xAARRGGBB to floats in [0, 1].
ColorValue colorFromArgb(uint32_t argb);

}  // namespace lumivane::gfx
