/*
 * Computes the scene's size and each output's part of the scene for the three monitor modes, from
 * the outputs' places alone. Every part starts shown unless the mode is primary. Primary then
 * shows one output, and duplicate takes the pixel size of the largest sized output. Span takes the
 * bounding box of the sized outputs in logical units and turns it into pixels at the highest
 * scale.
 */
#include "platform/wayland/output_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivane::wayland {

namespace {

// Returns the output at logical 0,0, else index 0. When two outputs sit at the origin, the first
// one wins.
size_t PrimaryOutput(std::span<const OutputPlace> outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].x == 0 && outputs[i].y == 0) {
            return i;
        }
    }
    return 0;
}

bool Sized(const OutputPlace& o) {
    return o.width > 0 && o.height > 0 && o.pixelWidth > 0 && o.pixelHeight > 0;
}

}  // namespace

OutputsLayout LayOutOutputs(std::span<const OutputPlace> outputs, OutputMode mode) {
    OutputsLayout layout;
    // Span and duplicate show every output; primary shows none until one is picked below. Every
    // source starts empty, which means the whole scene.
    layout.parts.assign(outputs.size(), OutputPart{mode != OutputMode::kPrimary, {}});
    if (outputs.empty()) {
        return layout;
    }
    if (mode == OutputMode::kPrimary) {
        const size_t primary = PrimaryOutput(outputs);
        layout.parts[primary].shown = true;
        if (Sized(outputs[primary])) {
            layout.sceneWidth = outputs[primary].pixelWidth;
            layout.sceneHeight = outputs[primary].pixelHeight;
        }
        return layout;
    }
    if (mode == OutputMode::kDuplicate) {
        uint64_t largest = 0;
        for (const OutputPlace& o : outputs) {
            // The product is computed in 64 bits because two uint32_t values can multiply past 32
            // bits. On a tie the earlier output is kept, since only a strictly larger area
            // replaces it.
            const uint64_t area = uint64_t{o.pixelWidth} * o.pixelHeight;
            if (Sized(o) && area > largest) {
                largest = area;
                layout.sceneWidth = o.pixelWidth;
                layout.sceneHeight = o.pixelHeight;
            }
        }
        return layout;
    }
    // Span: the bounding box of the sized outputs at the highest scale.
    int64_t left = std::numeric_limits<int64_t>::max(), top = left;
    int64_t right = std::numeric_limits<int64_t>::min(), bottom = right;
    double scale = 0;
    for (const OutputPlace& o : outputs) {
        if (!Sized(o)) {
            continue;
        }
        left = std::min<int64_t>(left, o.x);
        top = std::min<int64_t>(top, o.y);
        right = std::max<int64_t>(right, int64_t{o.x} + o.width);
        bottom = std::max<int64_t>(bottom, int64_t{o.y} + o.height);
        // Pixels per logical unit, for example 3840 pixels over 1920 logical units gives 2.0.
        scale = std::max(scale, static_cast<double>(o.pixelWidth) / o.width);
    }
    // With no sized output, the scene stays 1×1 and every source stays empty.
    if (scale == 0) {
        return layout;
    }
    const auto px = [scale](int64_t v) {
        return static_cast<int32_t>(std::lround(static_cast<double>(v) * scale));
    };
    // Example: one output at 0,0 is 1920×1080 at scale 1, and one at 1920,0 is 1280×720 logical
    // with 2560 pixels (scale 2). The box is 3200×1080 logical, so the scene is 6400×2160, and the
    // second output's source runs from 3840,0 to 6400,1440.
    layout.sceneWidth = static_cast<uint32_t>(std::max(px(right - left), 1));
    layout.sceneHeight = static_cast<uint32_t>(std::max(px(bottom - top), 1));
    for (size_t i = 0; i < outputs.size(); ++i) {
        const OutputPlace& o = outputs[i];
        if (Sized(o)) {
            layout.parts[i].source = {px(o.x - left), px(o.y - top), px(int64_t{o.x} + o.width - left),
                                px(int64_t{o.y} + o.height - top)};
        }
    }
    return layout;
}

}  // namespace lumivane::wayland
