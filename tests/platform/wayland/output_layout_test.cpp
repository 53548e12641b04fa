// Where the scene goes on Wayland outputs: span over the layout at the highest
// scale, duplicate at the largest output, primary at the origin; outputs the
// compositor has not sized yet take no part in the scene's size.

#include "platform/wayland/output_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivane::wayland {
namespace {

using gfx::Rect;

// Two outputs side by side: 1920 x 1080 at scale 1 and 1280 x 720 logical at scale 2 to its
// right, 200 below the top.
const std::vector<OutputPlace> kTwo = {{0, 0, 1920, 1080, 1920, 1080},
                                       {1920, 200, 1280, 720, 2560, 1440}};

TEST(WaylandOutputLayout, EachModeSizesTheSceneAndPlacesTheOutputs) {
    const struct {
        const char* name;
        std::vector<OutputPlace> outputs;
        OutputMode mode;
        uint32_t width, height;
        std::vector<OutputPart> parts;
    } cases[] = {
        {"span at the highest scale", kTwo, OutputMode::kSpan, 6400, 2160,
         {{true, Rect{0, 0, 3840, 2160}}, {true, Rect{3840, 400, 6400, 1840}}}},
        {"duplicate at the largest", kTwo, OutputMode::kDuplicate, 2560, 1440,
         {{true, Rect{}}, {true, Rect{}}}},
        {"primary at the origin", {kTwo[1], kTwo[0]}, OutputMode::kPrimary, 1920, 1080,
         {{false, Rect{}}, {true, Rect{}}}},
        {"primary: the first without one at the origin",
         {{100, 0, 800, 600, 800, 600}, {900, 0, 640, 480, 640, 480}}, OutputMode::kPrimary,
         800, 600, {{true, Rect{}}, {false, Rect{}}}},
        {"span skips an output not sized yet",
         {{0, 0, 800, 600, 800, 600}, {800, 0, 0, 0, 0, 0}}, OutputMode::kSpan, 800, 600,
         {{true, Rect{0, 0, 800, 600}}, {true, Rect{}}}},
        {"no outputs", {}, OutputMode::kSpan, 1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputsLayout layout = LayOutOutputs(c.outputs, c.mode);
        EXPECT_EQ(layout.sceneWidth, c.width);
        EXPECT_EQ(layout.sceneHeight, c.height);
        ASSERT_EQ(layout.parts.size(), c.parts.size());
        for (size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(layout.parts[i].shown, c.parts[i].shown) << i;
            EXPECT_EQ(layout.parts[i].source, c.parts[i].source) << i;
        }
    }
}

}  // namespace
}  // namespace lumivane::wayland
