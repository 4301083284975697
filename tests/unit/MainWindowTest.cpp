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

    EXPECT_EQ(MainWindowGeometry::centredOrigin({ 0, 0, 1440, 900 }), juce::Point<int>(185, 107));
    // Larger than the screen: still centred, with a negative origin.
    EXPECT_EQ(MainWindowGeometry::centredOrigin({ 0, 0, 800, 600 }), juce::Point<int>(-135, -44));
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
