#include "device/Constants.h"
#include "interface/look/Fonts.h"
#include "interface/panels/SubView.h"
#include "support/LookSupport.h"

#include <gtest/gtest.h>

using NsVexlo::SubView;
using NsVexlo::Title;
using Rect = juce::Rectangle<int>;

TEST(SubView, CellsTileTheAreaBelowTheTitle)
{
    struct Case
    {
        float scale;
        int width, height;
        float x, y, w, h;
        Rect cell, title;
    };
    const Case cases[] = {
        { 1.0f, 134, 271, 0, 0, 1, 1, { 3, 25, 128, 243 }, { 1, 1, 132, 22 } },
        { 1.0f, 193, 306, 0.333f, 0, 0.333f, 1, { 66, 25, 61, 278 }, { 1, 1, 191, 22 } },
        { 1.2563f, 168, 340, 0, 0, 1, 1, { 3, 31, 162, 306 }, { 1, 1, 166, 28 } },
        { 1.2563f, 168, 340, 0.5f, 0.5f, 0.5f, 0.5f, { 85, 185, 80, 152 }, { 1, 1, 166, 28 } },
    };
    for (const auto& c : cases)
    {
        vexlo::test::ScopedUiScale scale(c.scale);
        SubView panel("EQ", true, true, false, "G", -1.0f);
        panel.setSize(c.width, c.height);
        ASSERT_TRUE(panel.setCell(0, c.x, c.y, c.w, c.h));
        EXPECT_EQ(panel.getCellBounds(0), c.cell) << c.scale << " " << c.x;
        EXPECT_EQ(panel.titleBar->getBounds(), c.title) << c.scale;
    }

    SubView panel("MIXER", false, false, true, "G", -1.0f);
    panel.setSize(134, 271);
    EXPECT_EQ(panel.getName(), "MIXER");
    EXPECT_TRUE(panel.titleBar->getBounds().isEmpty()); // no title: left unplaced
    EXPECT_TRUE(panel.setCell(5, 0, 0, 1, 1));
    EXPECT_FALSE(panel.setCell(5, 0, 0, 0.5f, 0.5f)); // a cell once set stays
    EXPECT_EQ(panel.getCellBounds(5), Rect(3, 25, 128, 243));
    EXPECT_FALSE(panel.setCell(6, 0, 0, 1, 1));
    EXPECT_FALSE(panel.setCell(-1, 0, 0, 1, 1));
    EXPECT_EQ(panel.getCellBounds(1), Rect()); // empty cell
    EXPECT_EQ(panel.getCellBounds(6), Rect());
    EXPECT_TRUE(panel.setCell(1, 0.5f, 0, 0.00001f, 0.00001f)); // counts as empty: still settable
    EXPECT_TRUE(panel.setCell(1, 0, 0, 0.5f, 1));
}

TEST(Title, LayoutWithAndWithoutSwitch)
{
    struct Case
    {
        float scale;
        bool hasSwitch;
        const char* switchId;
        int width;
        Rect label, sectionSwitch;
    };
    const Case cases[] = {
        { 1.0f, false, "", 134, { 7, 0, 114, 22 }, {} },
        { 1.0f, true, "12", 118, { 7, 0, 98, 22 }, { 98, 0, 20, 22 } },
        { 1.0f, true, "1", 134, { 7, 0, 104, 22 }, { 107, 1, 24, 20 } }, // menu switch: wider, inset
        { 1.2563f, true, "1", 168, { 8, 0, 130, 28 }, { 134, 1, 30, 26 } },
        { 1.2563f, true, "12", 148, { 8, 0, 123, 28 }, { 123, 0, 25, 28 } },
        { 1.0f, false, "1", 134, { 7, 0, 114, 22 }, {} }, // the ID counts only with a switch
    };
    for (const auto& c : cases)
    {
        vexlo::test::ScopedUiScale scale(c.scale);
        Title title("PRESETS", c.hasSwitch, true, "G", -1.0f);
        title.sectionSwitch->setComponentID(c.switchId);
        title.setSize(c.width, NsVexlo::roundToNearest(22.0f * c.scale));
        EXPECT_EQ(title.label->getBounds(), c.label) << c.scale << " id " << c.switchId;
        EXPECT_EQ(title.sectionSwitch->getBounds(), c.sectionSwitch) << c.scale << " id " << c.switchId;
    }
}

namespace
{
int countNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += vexlo::test::nearColour(image.getPixelAt(x, y), colour, tolerance) ? 1 : 0;
    return n;
}
} // namespace

TEST(Title, LabelAndSwitchFollowTheSwitchState)
{
    vexlo::test::ScopedChineseTable table({ { "EQ", "Junheng" } });
    Title title("EQ", true, false, "G", -1.0f);
    title.sectionSwitch->setComponentID("18");
    auto& sw = *title.sectionSwitch;
    title.setSize(193, 22);

    const auto labelColour = [&] { return title.label->findColour(juce::Label::textColourId); };
    const auto switchArea = sw.getBounds();
    const auto orangeIn = [&](const juce::Image& image) {
        return countNear(image, switchArea, juce::Colours::orange, 8);
    };

    EXPECT_FALSE(sw.isEnabled()); // a switch is enabled exactly while it is on
    EXPECT_EQ(labelColour(), NsVexlo::kTitleOffColour);
    auto off = title.createComponentSnapshot(title.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(orangeIn(off), 0);
    // Painting gives the label its translated text in the product font.
    EXPECT_EQ(title.label->getText(), "Junheng");
    EXPECT_EQ(title.label->getFont().getHeight(), 14.0f);
    EXPECT_EQ(title.label->getFont().getTypefaceName(), NsVexlo::gUiFont().getTypefaceName());

    sw.setOn(true);
    sw.setEnabled(true);
    EXPECT_TRUE(title.isOn());
    EXPECT_EQ(labelColour(), NsVexlo::kTitleOnColour);
    auto on = title.createComponentSnapshot(title.getLocalBounds(), true, 1.0f);
    EXPECT_GT(orangeIn(on), 5);

    sw.setOn(false);
    sw.setEnabled(false);
    EXPECT_EQ(labelColour(), NsVexlo::kTitleOffColour);

    // Without a switch the label keeps its starting state.
    Title plain("MIXER", false, true, "G", -1.0f);
    EXPECT_EQ(plain.label->findColour(juce::Label::textColourId), NsVexlo::kTitleOnColour);
    plain.sectionSwitch->setOn(false);
    plain.sectionSwitch->setEnabled(false);
    EXPECT_EQ(plain.label->findColour(juce::Label::textColourId), NsVexlo::kTitleOnColour);
}

TEST(Title, MenuSwitchDrawsItsTriangle)
{
    NsVexlo::TesselLookAndFeel look;
    Title title("PRESETS", true, true, "", 0.0f);
    title.sectionSwitch->setComponentID("1");
    title.sectionSwitch->setLookAndFeel(&look);
    title.setSize(134, 22);
    const auto area = title.sectionSwitch->getBounds();
    auto image = title.createComponentSnapshot(title.getLocalBounds(), true, 1.0f);
    // The triangle's middle, a little above the switch's centre.
    EXPECT_TRUE(vexlo::test::nearColour(image.getPixelAt(area.getCentreX(), area.getCentreY() - 1),
                                        NsVexlo::kTitleOnColour, 4));
    title.sectionSwitch->setLookAndFeel(nullptr);
}
