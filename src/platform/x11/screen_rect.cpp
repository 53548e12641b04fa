/*
 * Answers overlap and coverage questions about screen rectangles. Both functions convert
 * rectangles to the internal half-open 64-bit Box. Covers subtracts each covering rectangle from
 * the boxes still uncovered, writing the pieces into a second fixed array and copying them back
 * each round. It answers false as soon as the piece count would pass kMaxPieces.
 */
#include "platform/x11/screen_rect.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace lumivane::x11 {

namespace {

// Half-open edges in 64 bits, so that a window near INT_MAX with a large size cannot wrap.
struct Box {
    std::int64_t left, top, right, bottom;
    // Degenerate or inverted boxes count as empty.
    bool empty() const { return left >= right || top >= bottom; }
};

Box ToBox(const ScreenRect& r) {
    return {r.x, r.y, std::int64_t{r.x} + r.width, std::int64_t{r.y} + r.height};
}

// The cap on uncovered pieces. Both working arrays have this fixed size, so Covers never
// allocates.
constexpr std::size_t kMaxPieces = 256;

}  // namespace

bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
    if (a.empty() || b.empty())
        return false;
    const Box p = ToBox(a), q = ToBox(b);
    return p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
}

bool Covers(std::span<const ScreenRect> cover, const ScreenRect& area) {
    // What is still uncovered, as disjoint boxes; each covering rectangle cuts every box it
    // meets into at most four pieces around it.
    std::array<Box, kMaxPieces> pieces{};
    std::array<Box, kMaxPieces> next{};
    std::size_t count = 0;
    // An empty area starts with no pieces, so it counts as covered at once.
    if (!area.empty())
        pieces[count++] = ToBox(area);
    for (const ScreenRect& rect : cover) {
        // Everything is already covered, so later rectangles cannot change the answer.
        if (count == 0)
            break;
        if (rect.empty())
            continue;
        const Box c = ToBox(rect);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Box& p = pieces[i];
            // A piece that this cover rectangle misses is kept whole.
            if (c.left >= p.right || p.left >= c.right || c.top >= p.bottom || p.top >= c.bottom) {
                if (kept == kMaxPieces)
                    return false;
                next[kept++] = p;
                continue;
            }
            // Example: piece (0,0)-(10,10) minus cover (3,3)-(6,6) leaves top (0,0)-(10,3), bottom
            // (0,6)-(10,10), left (0,3)-(3,6) and right (6,3)-(10,6). These are disjoint and hold
            // every pixel except the cover. Strips on a side the cover fully spans come out empty
            // and are dropped below.
            const std::int64_t top = std::max(p.top, c.top), bottom = std::min(p.bottom, c.bottom);
            const Box around[] = {{p.left, p.top, p.right, top},
                                  {p.left, bottom, p.right, p.bottom},
                                  {p.left, top, std::max(p.left, c.left), bottom},
                                  {std::min(p.right, c.right), top, p.right, bottom}};
            for (const Box& piece : around) {
                if (piece.empty())
                    continue;
                if (kept == kMaxPieces)
                    return false;
                next[kept++] = piece;
            }
        }
        // The cut pieces become the uncovered set that the next cover rectangle works on.
        std::copy_n(next.begin(), kept, pieces.begin());
        count = kept;
    }
    return count == 0;
}

}  // namespace lumivane::x11
