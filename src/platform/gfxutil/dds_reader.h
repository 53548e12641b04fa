#pragma once
// Our DDS reader: 2D textures in DXT1/3/5, 32-bit ARGB/XRGB (either channel
// order), 24-bit RGB, 16-bit RGB variants, L8, A8L8, A8 and V8U8, with their
// stored mip levels. Cube maps, volume textures and the extended (DX10)
// header are refused. Formats the device has no counterpart for (24- and
// 16-bit RGB, luminance, ABGR) are expanded to A8R8G8B8 or X8R8G8B8; DXT, A8,
// V8U8 and 32-bit ARGB/XRGB are kept as stored.

#include <cstdint>
#include <span>
#include <string>

#include "platform/gfxutil/texture_data.h"

namespace lumivane::textures {

bool isDds(std::span<const uint8_t> bytes);
bool decodeDds(std::span<const uint8_t> bytes, TextureData& out, std::string& error);

// Expands a DXT1/3/5 level of width x height texels into 0xAARRGGBB words,
// row 0 at the top. `blocks` holds levelBytes(format, width, height) bytes.
void decompressDxt(gfx::Format format, const uint8_t* blocks, uint32_t width, uint32_t height,
                   uint32_t* out);

}  // namespace lumivane::textures
