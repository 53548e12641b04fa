#pragma once
// Decoders of the picture formats a scene carries: JPEG (libjpeg-turbo), PNG
// (libpng), BMP and TGA (stb_image), DDS (dds_reader.h). The kind is told by
// the bytes, never by a file name. Every decoder checks the sizes in a header
// against the bytes that are actually there before it allocates, refuses
// pictures over kMaxSide on a side, and treats damaged data (a truncated
// stream, a bad checksum, corrupt entropy data) as a failure rather than
// returning a partly grey picture.

#include <cstdint>
#include <span>
#include <string>

#include "platform/gfxutil/texture_data.h"

namespace lumivane::textures {

enum class ImageKind : uint8_t { Unknown, Jpeg, Png, Bmp, Tga, Dds };

ImageKind detectImageKind(std::span<const uint8_t> bytes);
const char* imageKindName(ImageKind kind);

// Each fills `out` with one level of A8R8G8B8 (when the picture declares
// alpha) or X8R8G8B8 texels and returns true, or leaves `out` empty, puts
// the reason in `error` and returns false.
bool decodeJpeg(std::span<const uint8_t> bytes, TextureData& out, std::string& error);
bool decodePng(std::span<const uint8_t> bytes, TextureData& out, std::string& error);
bool decodeBmp(std::span<const uint8_t> bytes, TextureData& out, std::string& error);
bool decodeTga(std::span<const uint8_t> bytes, TextureData& out, std::string& error);

// Any supported kind, DDS included (which keeps its stored format and levels).
bool decodeImage(std::span<const uint8_t> bytes, TextureData& out, std::string& error);

}  // namespace lumivane::textures
