// The main view's resize rule on a screen of one's own: the snap to the
// screen's height, the height limit and the sizes taken as they are.
#include "interface/view/MainComp.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

TEST(MainViewLayout, SnapHeightLimitAndFreeSizesOnA1440x900Screen)
{
    const juce::Rectangle<int> screen(0, 0, 1440, 900);
    // The canvas of the layout before: 1100 x 700 at its own scale.
    const int prevW = 1100, prevH = 700;
    const float prevScale = 1100.0f / 1069.0f;

    struct Case
    {
        int w, h;
        bool snapped;
        int canvasW, canvasH;
    };
    const Case cases[] = {
        // At least as wide as the user width minus 4: the largest canvas for the height.
        { 1436, 700, true, 1343, 868 },
        { 1500, 500, true, 1343, 868 },
        { 1436, 1000, true, 1343, 868 },
        // Just narrower: taken as it is.
        { 1435, 700, false, 1435, 700 },
        // As tall as the user height minus 34 but narrower: the last canvas stays.
        { 1200, 866, false, prevW, prevH },
        { 900, 2000, false, prevW, prevH },
        // Just lower: taken as it is.
        { 1200, 865, false, 1200, 865 },
        { 1070, 687, false, 1070, 687 },
    };
    for (const auto& c : cases)
    {
        const auto layout = computeMainLayout(screen, c.w, c.h, prevW, prevH, prevScale);
        EXPECT_EQ(layout.snapped, c.snapped) << c.w << "x" << c.h;
        EXPECT_EQ(layout.canvasWidth, c.canvasW) << c.w << "x" << c.h;
        EXPECT_EQ(layout.canvasHeight, c.canvasH) << c.w << "x" << c.h;
        const float scale = c.canvasW == prevW && ! c.snapped ? prevScale : static_cast<float>(c.canvasW) / 1069.0f;
        EXPECT_FLOAT_EQ(layout.scale, scale) << c.w << "x" << c.h;
        EXPECT_EQ(layout.centre, juce::Point<int>(720, 450));
    }
    // The snapped scale is that of the rounded width, not of the height.
    EXPECT_NEAR(computeMainLayout(screen, 1436, 700, prevW, prevH, prevScale).scale, 1.2563, 1e-4);
}

TEST(MainViewLayout, UserAreaAwayFromTheOriginIsCentredOnItsOwnCentre)
{
    const auto layout = computeMainLayout({ 1440, 24, 1280, 776 }, 1300, 600, 1070, 687, 1.0f);
    EXPECT_TRUE(layout.snapped);
    EXPECT_EQ(layout.canvasHeight, 744);
    EXPECT_EQ(layout.canvasWidth, 1151); // 1069 x 744 / 691 = 1150.9
    EXPECT_EQ(layout.centre, juce::Point<int>(2080, 412));
}
