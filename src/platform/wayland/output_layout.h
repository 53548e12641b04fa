#pragma once
// Where the scene goes on a Wayland desktop's outputs. Each output has a
// surface of its own; the scene is drawn once per frame and each surface shows
// its part of it at the output's pixel size:
//   span       one scene across all outputs: drawn at their bounding box in
//              the compositor's layout, at the highest scale among them;
//              each output shows the part it covers;
//   duplicate  the same scene on each output, drawn at the largest output's
//              pixel size and shown scaled on the others;
//   primary    the output at the layout's origin (else the first) only.
// Pure functions, no compositor needed.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/types.h"

namespace lumivane::wayland {

// One output: its place in the compositor's layout (logical units) and the
// size of its surface's buffer in pixels.
struct OutputPlace {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelWidth = 0;
    uint32_t pixelHeight = 0;
};

// The values of the "Monitors" setting.
enum class OutputMode { kSpan = 0, kDuplicate = 1, kPrimary = 2 };

struct OutputPart {
    bool shown = false;  // the output gets a surface
    gfx::Rect source;    // its part of the scene (empty: all of it)
};

struct OutputsLayout {
    uint32_t sceneWidth = 1;  // the size the scene is drawn at
    uint32_t sceneHeight = 1;
    std::vector<OutputPart> parts;  // one per output
};

// Whether an output is shown depends only on the places, so it is known
// before the compositor has sized the surfaces; outputs of zero size are
// shown but take no part in the scene's size.
OutputsLayout LayOutOutputs(std::span<const OutputPlace> outputs, OutputMode mode);

}  // namespace lumivane::wayland
