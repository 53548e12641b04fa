/*
 * Turns a JSON shape description into brush-mask PNG bytes. DrawMaskShape picks the ellipse or
 * polygon builder, which checks the object's keys and values (raising JsonError with the JSON path
 * of the bad member) and returns a signed-distance function. Each pixel centre of a kMaskShapeSize
 * square is mapped into 0 ... 1 coordinates, and its distance becomes a smoothstep coverage across
 * the feather width. WhitePng then stores that coverage as the alpha of a white grey-and-alpha
 * PNG, deflated with zlib and wrapped in chunks built by hand.
 */
#include "mask_shapes.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace lumivane::tools {

namespace {

// A position in picture coordinates, (0, 0) top left and (1, 1) bottom right.
struct Point {
    double x = 0;
    double y = 0;
};

// Signed distance from a point to the outline, negative inside.
using Distance = std::function<double(Point)>;

// Rejects any key not in `allowed`; "shape" and "name" are in each caller's list because they sit
// in the same object as the geometry.
void CheckKeys(const Json& value, const std::string& path,
               std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, member] : value.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            throw JsonError(path + "." + key, "is not a member of this shape");
        }
    }
}

// A missing member raises JsonError at the enclosing object's path, naming the key.
const Json& Member(const Json& value, const char* key, const std::string& path) {
    const auto it = value.find(key);
    if (it == value.end()) {
        throw JsonError(path, std::string("missing field \"") + key + "\"");
    }
    return *it;
}

// Exactly two JSON numbers, integers included; anything else raises at `path`.
Point PairFrom(const Json& value, const std::string& path) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        throw JsonError(path, "expected two numbers [x, y]");
    }
    return {value[0].get<double>(), value[1].get<double>()};
}

// Absent means a hard edge (0); a negative or non-numeric feather raises rather than being
// clamped.
double FeatherFrom(const Json& value, const std::string& path) {
    if (!value.contains("feather")) {
        return 0;
    }
    const Json& feather = value["feather"];
    if (!feather.is_number() || feather.get<double>() < 0) {
        throw JsonError(path + ".feather", "expected a number of at least 0");
    }
    return feather.get<double>();
}

// The usual close approximation of the distance to an ellipse: its implicit
// function divided by the length of its gradient.
Distance EllipseDistance(const Json& value, const std::string& path) {
    CheckKeys(value, path, {"shape", "name", "center", "radius", "feather"});
    const Point c = PairFrom(Member(value, "center", path), path + ".center");
    const Point r = PairFrom(Member(value, "radius", path), path + ".radius");
    // Written as "not above 0" so that zero and negative radii are both refused, which also keeps
    // the divisions below finite.
    if (!(r.x > 0) || !(r.y > 0)) {
        throw JsonError(path + ".radius", "expected two radii above 0");
    }
    return [c, r](Point p) {
        const double nx = (p.x - c.x) / r.x;
        const double ny = (p.y - c.y) / r.y;
        // k0 is 1 on the outline; k1 scales by the gradient. Circle at (0.5, 0.5) with radius
        // 0.25: the point (1, 0.5) gives nx = 2, k0 = 2, k1 = 8, so 2 * 1 / 8 = 0.25, the true
        // distance. At the exact centre k1 is 0, and the smaller radius is returned as a negative
        // depth instead.
        const double k0 = std::hypot(nx, ny);
        const double k1 = std::hypot(nx / r.x, ny / r.y);
        return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(r.x, r.y);
    };
}

// t is the projection of p onto a-b clamped to 0 ... 1, so the nearest point stays on the segment;
// a zero-length segment gives the distance to a.
double SegmentDistance(Point p, Point a, Point b) {
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    const double length2 = ex * ex + ey * ey;
    const double t =
        length2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length2, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * ex, p.y - a.y - t * ey);
}

// Inside by the even-odd rule, so a polygon that crosses itself leaves holes.
Distance PolygonDistance(const Json& value, const std::string& path) {
    CheckKeys(value, path, {"shape", "name", "points", "feather"});
    const Json& list = Member(value, "points", path);
    if (!list.is_array() || list.size() < 3) {
        throw JsonError(path + ".points", "expected at least three points");
    }
    std::vector<Point> points;
    for (std::size_t i = 0; i < list.size(); ++i) {
        points.push_back(PairFrom(list[i], path + ".points[" + std::to_string(i) + "]"));
    }
    return [points](Point p) {
        double nearest = std::numeric_limits<double>::infinity();
        bool inside = false;
        // j trails i and starts at the last point, so the closing edge from the last point back to
        // the first is included.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point a = points[i];
            const Point b = points[j];
            nearest = std::min(nearest, SegmentDistance(p, a, b));
            // Ray cast to the right: an edge counts only when it straddles the horizontal line
            // through p, which also guarantees b.y != a.y in the division; each crossing right of
            // p flips `inside`.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
        // The magnitude comes from the nearest edge and the sign from the even-odd test.
        return inside ? -nearest : nearest;
    };
}

// PNG chunk layout: big-endian data length, four-letter type, data, then a CRC-32 over type and
// data only; `start` marks the position just after the length so the length is left out of the
// CRC.
void AppendChunk(ByteVector& png, const char* kind, const std::vector<std::uint8_t>& data) {
    const auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    put32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), kind, kind + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(static_cast<std::uint32_t>(
        crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// An 8-bit grey-and-alpha PNG of white with `alpha`, rows from the top.
ByteVector WhitePng(const std::vector<std::uint8_t>& alpha, std::uint32_t size) {
    // Each row is a filter byte followed by `size` pairs of grey 255 and alpha, hence size * (2 *
    // size + 1) bytes: 512 * 1025 = 524800 for a mask.
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t{size} * (2 * size + 1));
    for (std::uint32_t y = 0; y < size; ++y) {
        raw.push_back(0);  // no filter
        for (std::uint32_t x = 0; x < size; ++x) {
            raw.push_back(255);
            raw.push_back(alpha[std::size_t{y} * size + x]);
        }
    }
    // compressBound gives zlib's worst case; compress2 then lowers packedSize to the real length,
    // and the resize keeps only that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK) {
        throw std::runtime_error("cannot compress a brush mask");
    }
    packed.resize(packedSize);

    // The fixed eight-byte PNG signature.
    ByteVector png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // IHDR data: width and height, both `size`, big-endian, then bit depth 8, colour type 4, and
    // compression, filter and interlace methods 0.
    const std::vector<std::uint8_t> header{static_cast<std::uint8_t>(size >> 24),
                                           static_cast<std::uint8_t>(size >> 16),
                                           static_cast<std::uint8_t>(size >> 8),
                                           static_cast<std::uint8_t>(size),
                                           static_cast<std::uint8_t>(size >> 24),
                                           static_cast<std::uint8_t>(size >> 16),
                                           static_cast<std::uint8_t>(size >> 8),
                                           static_cast<std::uint8_t>(size),
                                           8,  // bits per channel
                                           4,  // grey and alpha
                                           0,
                                           0,
                                           0};
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace

// Any object with "shape" counts, even with a bad value; DrawMaskShape then reports what is wrong.
bool IsMaskShape(const Json& value) {
    return value.is_object() && value.contains("shape");
}

ByteVector DrawMaskShape(const Json& value, const std::string& path) {
    // Expects `value` to have passed IsMaskShape. The shape is compared as a JSON value, so a
    // non-string shape falls into the error branch.
    const Json& shape = value["shape"];
    Distance distance;
    if (shape == "ellipse") {
        distance = EllipseDistance(value, path);
    } else if (shape == "polygon") {
        distance = PolygonDistance(value, path);
    } else {
        throw JsonError(path + ".shape", "expected \"ellipse\" or \"polygon\"");
    }
    const double size = kMaskShapeSize;
    // The edge is never narrower than one pixel (1/512), so a feather of 0 still gives a one-pixel
    // ramp and d / edge never divides by zero.
    const double edge = std::max(FeatherFrom(value, path), 1 / size);
    std::vector<std::uint8_t> alpha(std::size_t{kMaskShapeSize} * kMaskShapeSize);
    for (std::uint32_t y = 0; y < kMaskShapeSize; ++y) {
        for (std::uint32_t x = 0; x < kMaskShapeSize; ++x) {
            // Sampled at pixel centres: pixel 0 maps to 0.5 / 512 and pixel 511 to 511.5 / 512.
            const double d = distance({(x + 0.5) / size, (y + 0.5) / size});
            // t is 1 at d <= -edge/2 and 0 at d >= edge/2; on the outline d = 0 gives t = 0.5,
            // coverage 0.5, alpha lround(127.5) = 128. Coverage is the smoothstep 3t² - 2t³.
            const double t = std::clamp(0.5 - d / edge, 0.0, 1.0);
            const double coverage = t * t * (3 - 2 * t);
            alpha[std::size_t{y} * kMaskShapeSize + x] =
                static_cast<std::uint8_t>(std::lround(255 * coverage));
        }
    }
    return WhitePng(alpha, kMaskShapeSize);
}

}  // namespace lumivane::tools
