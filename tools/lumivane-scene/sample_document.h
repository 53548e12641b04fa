#pragma once
// The built-in sample document: one slide per layer class, every constructor
// class on the first slide (the sound classes in its sound list), a music
// entry and a small resource table. Used by the tests and by `make run`.

#include <cstdint>
#include <vector>

namespace lumivane::tools {

std::vector<std::uint8_t> SampleDocument();

}  // namespace lumivane::tools
