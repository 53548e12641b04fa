#pragma once
// Brush masks drawn from a shape in the scene JSON, in place of a brush
// picture's bytes: an ellipse or a polygon in 0 ... 1 picture coordinates
// ((0, 0) top left, (1, 1) bottom right), rasterised into a 512 x 512 PNG,
// white with the shape's coverage as alpha.
//
//   {"shape": "ellipse", "center": [x, y], "radius": [rx, ry], "feather": f}
//   {"shape": "polygon", "points": [[x, y], ...], "feather": f}
//
// "feather" (optional, default 0) is the width of the soft edge, centred on
// the outline, in the same units: alpha falls smoothly from 1 to 0 across it.
// A hard edge is still smoothed over one pixel. "name" may name the blob.
// The same description always gives the same bytes.

#include <cstdint>
#include <string>

#include "document/byte_vector.h"
#include "scene_json.h"

namespace lumivane::tools {

inline constexpr std::uint32_t kMaskShapeSize = 512;

// True when `value` describes a shape (an object with "shape").
bool IsMaskShape(const Json& value);

// The PNG bytes of the shape. Raises JsonError naming the member of `path`
// that is wrong (an unknown shape or key, a missing or malformed value).
ByteVector DrawMaskShape(const Json& value, const std::string& path);

}  // namespace lumivane::tools
