#pragma once
// Suggestions for a name typed wrong: the known name closest to it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane::tools {

// The candidate nearest to `wrong` (letter case ignored), when it is close
// enough to be what was meant: at most a third of its letters edited,
// inserted, dropped or swapped (at least one), or `wrong` is a part of it.
std::optional<std::string> NearestName(std::string_view wrong,
                                       const std::vector<std::string>& candidates);

// "; did you mean "NAME"?" for the nearest candidate, or nothing.
std::string DidYouMean(std::string_view wrong, const std::vector<std::string>& candidates);

}  // namespace lumivane::tools
