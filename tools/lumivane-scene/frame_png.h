#pragma once
// Rendered frames as PNG files: 8-bit RGB, straight from the image's
// 0xAARRGGBB words with no copy (the back buffer is X8R8G8B8, so alpha is
// not written). The same image always gives the same bytes.

#include <string>

#include "platform/gfx/image.h"

namespace lumivane::tools {

// False when the image is empty or the file cannot be written; a partly
// written file is removed.
bool WriteFramePng(const gfx::Image& image, const std::string& path);

}  // namespace lumivane::tools
