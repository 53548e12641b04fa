/*
 * Suggests the name probably meant when one is mistyped. Both the typed name and each candidate
 * are lower-cased and compared by an edit distance that also counts a swap of neighbouring letters
 * as one edit. NearestName keeps the closest candidate within a limit that grows with the typed
 * length, and DidYouMean turns that candidate into a message suffix.
 */
#include "nearest_name.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace lumivane::tools {

namespace {

// Byte-wise lower-casing; the unsigned char parameter keeps bytes above 127 valid for
// std::tolower.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Edits (change, insert, drop, swap of neighbours) that turn `a` into `b`.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= m; ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

}  // namespace

std::optional<std::string> NearestName(std::string_view wrong,
                                       const std::vector<std::string>& candidates) {
    const std::string typed = Lower(wrong);
    if (typed.empty()) {
        return std::nullopt;
    }
    // A third of the typed length, at least 1: "colour" allows 2 edits, "fo" allows 1.
    const std::size_t allowed = std::max<std::size_t>(1, typed.size() / 3);
    std::optional<std::string> best;
    // Starting just above the limit means only candidates within it can win; the strict < keeps
    // the earlier candidate on a tie.
    std::size_t bestDistance = allowed + 1;
    for (const std::string& candidate : candidates) {
        const std::string known = Lower(candidate);
        std::size_t distance = EditDistance(typed, known);
        // Example: "rad" against "radius" has distance 3, over the limit of 1, but it is a part of
        // the name, so it counts as 1 and can still lose to a real one-edit miss that came first.
        if (distance > allowed && typed.size() >= 3 && known.find(typed) != std::string::npos) {
            distance = allowed;  // a part of the name: close enough, after any real near miss
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

std::string DidYouMean(std::string_view wrong, const std::vector<std::string>& candidates) {
    const std::optional<std::string> nearest = NearestName(wrong, candidates);
    return nearest ? "; did you mean \"" + *nearest + "\"?" : std::string();
}

}  // namespace lumivane::tools
