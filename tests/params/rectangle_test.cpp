// Hit tests of rectangles through the process-wide screen mapping.

#include <gtest/gtest.h>

#include "params/media_rectangle.h"
#include "params/screen_mapping.h"

namespace lumivane {
namespace {

// saved_ is copied from the process-wide mapping when the fixture is built, and TearDown writes it
// back. This keeps edits that one test makes to CurrentScreenMapping() out of the tests that run
// after it.
class ParamsRectangle : public ::testing::Test {
  protected:
    void TearDown() override { CurrentScreenMapping() = saved_; }

    // The arguments come in the order left, right, top, bottom, and each edge is stored through
    // Set with no source control.
    static MediaRectangle Rect(int left, int right, int top, int bottom) {
        MediaRectangle r;
        r.left.Set(left, nullptr);
        r.right.Set(right, nullptr);
        r.top.Set(top, nullptr);
        r.bottom.Set(bottom, nullptr);
        return r;
    }

    struct Probe {
        float x;
        float y;
        bool inside;
    };

    // Each probe's coordinates go into the failure message, so a wrong edge case can be told apart
    // from the others.
    static void ExpectProbes(const MediaRectangle& r, std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) {
            EXPECT_EQ(r.Contains(p.x, p.y), p.inside) << "(" << p.x << ", " << p.y << ")";
        }
    }

  private:
    ScreenMapping saved_ = CurrentScreenMapping();
};

TEST_F(ParamsRectangle, IdentityMappingIncludesAllFourEdges) {
    const MediaRectangle r = Rect(10, 20, 5, 15);
    ExpectProbes(r, {
                        {10.0f, 5.0f, true},   // top-left corner
                        {20.0f, 15.0f, true},  // bottom-right corner
                        {15.0f, 10.0f, true},
                        {9.99f, 10.0f, false},
                        {20.01f, 10.0f, false},
                        {15.0f, 4.99f, false},
                        {15.0f, 15.01f, false},
                    });
}

TEST_F(ParamsRectangle, WindowPointsAreMappedToPicturePixels) {
    // Window 800 x 600 on a 1600 x 1200 back buffer; a 400 x 300 picture fitted
    // into (100, 50)-(900, 650), shown at half size (inverse zoom 2), offset 20, 10.
    ScreenMapping& m = CurrentScreenMapping();
    m.bufferScaleX = 2.0f;
    m.bufferScaleY = 2.0f;
    m.fitQuad = FitRectangle{100.0f, 50.0f, 900.0f, 650.0f};
    m.pictureWidth = 400;
    m.pictureHeight = 300;
    m.invZoomX = 2.0f;
    m.invZoomY = 2.0f;
    m.panX = 20.0f;
    m.panY = 10.0f;

    // x' = 400 * (2x - 100) / 800 * 2 - 20 = 2x - 120; y' = 300 * (2y - 50) / 600 * 2 - 10 = 2y
    // - 60.
    const PicturePoint p = m.MapToPicture(80.0f, 40.0f);
    EXPECT_FLOAT_EQ(p.x, 40.0f);
    EXPECT_FLOAT_EQ(p.y, 20.0f);

    // Inverting x' = 2x − 120 and y' = 2y − 60 gives the window box for picture edges 40..100 and
    // 20..60.
    const MediaRectangle r = Rect(40, 100, 20, 60);  // window x 80 ... 110, y 40 ... 60
    ExpectProbes(r, {
                        {80.0f, 40.0f, true},
                        {110.0f, 60.0f, true},
                        {40.0f, 20.0f, false},  // inside only if the mapping were skipped
                        {79.9f, 50.0f, false},
                        {110.1f, 50.0f, false},
                        {95.0f, 60.1f, false},
                    });
}

TEST_F(ParamsRectangle, DegenerateFittedPictureContainsNothing) {
    ScreenMapping& m = CurrentScreenMapping();
    // The fitted quad has zero width (left and right are both 5), and that width is the divisor in
    // the mapping formula above. Even a rectangle spanning −100..100 is expected to report no hit.
    m.fitQuad = FitRectangle{5.0f, 0.0f, 5.0f, 1.0f};
    EXPECT_FALSE(Rect(-100, 100, -100, 100).Contains(5.0f, 0.5f));
}

}  // namespace
}  // namespace lumivane
