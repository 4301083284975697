/*
 * Checks the main window's size arithmetic, the window built from it and the rule for the quit
 * key. The first test takes the numbers straight from MainWindowGeometry, the second expects a
 * real desktop window to open at that size and hold those limits, and the third puts key presses
 * to isQuitKey without a window.
 */
#include "shell/DemoRunnerApplication.h"

#include <gtest/gtest.h>

TEST(MainWindow, SizeLimitsAndCentring)
{
    const auto g = MainWindowGeometry::compute();
    EXPECT_EQ(g.width, 1070);
    EXPECT_EQ(g.height, 687);
    EXPECT_EQ(g.minWidth, 856);
    EXPECT_EQ(g.minHeight, 578);
    EXPECT_EQ(g.maxWidth, 5350);
    EXPECT_EQ(g.maxHeight, 3435);

    // Half of the space left over on each side: (1440 - 1070) / 2 = 185 and (900 - 687) / 2 =
    // 106.5, expected as 107. On the smaller screen -43.5 is expected as -44.
    EXPECT_EQ(MainWindowGeometry::centredOrigin({ 0, 0, 1440, 900 }), juce::Point<int>(185, 107));
    // Larger than the screen: still centred, with a negative origin.
    EXPECT_EQ(MainWindowGeometry::centredOrigin({ 0, 0, 800, 600 }), juce::Point<int>(-135, -44));
}

TEST(MainWindow, WindowTakesItsTitleSizeAndResizeLimits)
{
    // A plain view: the product view resizes the window by its own rule.
    DemoRunnerApplication::MainAppWindow window("Vexlo", [] { return std::make_unique<juce::Component>(); });
    EXPECT_TRUE(window.hasProductView);
    EXPECT_TRUE(window.isOnDesktop());
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(window.findMainComponent(), nullptr);
    EXPECT_EQ(window.getName(), "Vexlo");
    EXPECT_EQ(window.getBounds().getWidth(), 1070);
    EXPECT_EQ(window.getBounds().getHeight(), 687);
    EXPECT_TRUE(window.isUsingNativeTitleBar());
    EXPECT_TRUE(window.isResizable());

    // Sizes outside the limits are refused: the window stops at the limit.
    struct Case
    {
        int w, h, expectedW, expectedH;
    };
    // Too small, too large, and a size between the limits that passes unchanged.
    const Case cases[] = { { 800, 500, 856, 578 }, { 6000, 4000, 5350, 3435 }, { 900, 600, 900, 600 } };
    for (const auto& c : cases)
    {
        window.setBoundsConstrained({ 0, 0, c.w, c.h });
        EXPECT_EQ(window.getWidth(), c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(window.getHeight(), c.expectedH) << c.w << "x" << c.h;
    }
}

TEST(MainWindow, OnlyCtrlQQuits)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    struct Case
    {
        KeyPress key;
        bool quits;
    };
    // The modifiers have to be Ctrl alone: Shift or Alt held as well makes it another key.
    const Case cases[] = {
        { KeyPress('q', ModifierKeys::ctrlModifier, 0), true }, // as X11 delivers it
        { KeyPress('Q', ModifierKeys::ctrlModifier, 0), true },
        { KeyPress('q', ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, 0), false },
        { KeyPress('q', ModifierKeys::ctrlModifier | ModifierKeys::altModifier, 0), false },
        { KeyPress('q', 0, 0), false },
        { KeyPress(KeyPress::escapeKey, 0, 0), false },
        { KeyPress('w', ModifierKeys::ctrlModifier, 0), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isQuitKey(c.key), c.quits) << c.key.getTextDescription();
}
