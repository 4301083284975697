// The built resources folder: every file the application reads is there and
// usable, and the drawn artwork fits the places the interface puts it.

#include "device/AssetLocation.h"
#include "device/Constants.h"
#include "shell/DemoRunnerApplication.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct ExpectedImage
{
    const char* name;
    bool underAssets;
    int width, height;
};

// Card pictures are used at their pixel size in canvas units; the others are
// drawn at twice their design size, the background at its own.
const ExpectedImage kImages[] {
    { "Vexlo/Vexlo.jpg", false, 1069, 633 },
    { "Vexlo/aurel.png", false, 140, 28 },
    { "Vexlo/brisa.png", false, 140, 28 },
    { "Vexlo/brisa-pro.png", false, 140, 28 },
    { "icon/Korvel Logo.png", false, 200, 56 },
    { "icon/Korvel-big256.png", false, 256, 256 },
    { "icon/Korvel-big256-template.png", false, 256, 256 },
    { "Korvel Logo.png", true, 240, 120 },
    { "ui/icon/save.png", false, 48, 48 },
    { "ui/fader/fader.jpg", false, 64, 80 },
    { "ui/fader/faderHor.jpg", false, 80, 64 },
};

int channelDistance(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()));
}
} // namespace

TEST(ResourceFiles, EveryImageDecodesToItsSize)
{
    for (const auto& expected : kImages)
    {
        SCOPED_TRACE(expected.name);
        const auto image = loadAssetImage(expected.name, expected.underAssets);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), expected.width);
        EXPECT_EQ(image.getHeight(), expected.height);
    }
}

TEST(ResourceFiles, PresetFontTranslationAndJinglesAreInPlace)
{
    const auto preset = juce::parseXML(readAssetAsString("Vexlo/preset/preset.xml", false));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->getStringAttribute("ver"), NsVexlo::kPresetVersion);

    EXPECT_TRUE(NsVexlo::getAssetPath("", false).isDirectory());
    EXPECT_TRUE(NsVexlo::getAssetPath("font/", false).getChildFile("chinese.ttf").existsAsFile());
    EXPECT_TRUE(NsVexlo::getAssetPath("Vexlo/trans/chinese.txt", false).existsAsFile());
    EXPECT_TRUE(NsVexlo::getAssetPath("Vexlo/jingles/origin/", false).getChildFile("1").isDirectory());

    juce::MemoryBlock font;
    ASSERT_TRUE(NsVexlo::getAssetPath("font/chinese.ttf", false).loadFileAsData(font));
    const auto face = juce::Typeface::createSystemTypefaceFor(font.getData(), font.getSize());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getName(), "WenQuanYi Micro Hei");
}

// At scale 1 each panel's frame is the outermost ring of its layout rectangle,
// and inside it the title band and the body are plain (no text, no lines).
TEST(ResourceFiles, BackgroundFramesLieOnThePanelRectangles)
{
    const auto image = loadAssetImage("Vexlo/Vexlo.jpg", false);
    ASSERT_TRUE(image.isValid());
    const auto frame = NsVexlo::kPaletteTitleGrey;
    constexpr int tolerance = 10;

    for (size_t i = 0; i < NsVexlo::kSectionLayout.size(); ++i)
    {
        const auto& p = NsVexlo::kSectionLayout[i];
        SCOPED_TRACE(NsVexlo::kSectionNames[static_cast<int>(i)]);
        const int left = p.x, top = p.y, right = p.x + p.width - 1, bottom = p.y + p.height - 1;

        for (float f : { 0.25f, 0.5f, 0.75f })
        {
            const int x = left + juce::roundToInt(f * static_cast<float>(p.width - 1));
            const int y = top + juce::roundToInt(f * static_cast<float>(p.height - 1));
            // On the edge: the frame. Two pixels in: not the frame.
            const std::pair<juce::Point<int>, juce::Point<int>> probes[] {
                { { x, top }, { x, top + 2 } },
                { { x, bottom }, { x, bottom - 2 } },
                { { left, y }, { left + 2, y } },
                { { right, y }, { right - 2, y } },
            };
            for (const auto& [edge, inside] : probes)
            {
                EXPECT_LE(channelDistance(image.getPixelAt(edge.x, edge.y), frame), tolerance)
                    << "edge pixel " << edge.x << "," << edge.y;
                EXPECT_GT(channelDistance(image.getPixelAt(inside.x, inside.y), frame), tolerance)
                    << "inner pixel " << inside.x << "," << inside.y;
            }
        }

        // The title band (title-bar height under the frame) differs from the body,
        // and each row of either is even from left to right.
        const int titleRow = top + 1 + p.titleHeight / 2;
        const int bodyRow = top + 1 + p.titleHeight + (p.height - p.titleHeight) / 2;
        EXPECT_GT(channelDistance(image.getPixelAt(left + p.width / 2, titleRow),
                                  image.getPixelAt(left + p.width / 2, bodyRow)),
                  tolerance);
        for (int row : { titleRow, bodyRow })
        {
            const auto first = image.getPixelAt(left + 3, row);
            for (int x = left + 3; x <= right - 3; ++x)
                ASSERT_LE(channelDistance(image.getPixelAt(x, row), first), 4) << "at " << x << "," << row;
        }
    }
}

// The main view sizes the card picture from the "Brisa Pro" image scaled by the
// view's scale, at the top of a logo row of 30 scaled units, centred on the
// canvas; the maker's logo takes 100 units at the left and the product choice
// the right ninth. At every canvas width the window allows, the picture must
// stay in the row and clear of both.
TEST(ResourceFiles, CardPicturesFitTheLogoRowAtEveryScale)
{
    const auto picture = loadAssetImage("Vexlo/brisa-pro.png", false);
    ASSERT_TRUE(picture.isValid());
    for (const char* other : { "Vexlo/aurel.png", "Vexlo/brisa.png" })
        EXPECT_EQ(loadAssetImage(other, false).getBounds(), picture.getBounds()) << other;
    // "About 30 units high": the picture fills most of its row.
    EXPECT_GE(picture.getHeight(), 26);

    const auto geometry = MainWindowGeometry::compute();
    for (int width = geometry.minWidth; width <= geometry.maxWidth; ++width)
    {
        const float s = static_cast<float>(width) / static_cast<float>(NsVexlo::kCanvasWidth);
        const auto sc = [s](int n) { return NsVexlo::roundToNearest(static_cast<float>(n) * s); };
        const int rowTop = sc(24), rowBottom = rowTop + sc(30);
        const int m = static_cast<int>((static_cast<float>(width) - static_cast<float>(sc(picture.getWidth()))) / 2.0f);
        const auto bounds = (picture.getBounds() * s).withPosition(m, rowTop);
        const int productChoiceLeft = width - static_cast<int>(static_cast<float>(width) / 9.0f);

        ASSERT_LE(bounds.getBottom(), rowBottom) << "width " << width;
        ASSERT_GE(m, sc(100)) << "width " << width;
        ASSERT_LE(bounds.getRight(), productChoiceLeft) << "width " << width;
    }
}

// The tray's template image is one colour: only its alpha carries the shape.
TEST(ResourceFiles, TrayTemplateIsOneColour)
{
    const auto image = loadAssetImage("icon/Korvel-big256-template.png", false);
    ASSERT_TRUE(image.isValid());
    int covered = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            if (c.getAlpha() == 0)
                continue;
            ++covered;
            ASSERT_EQ(c.getRed() | c.getGreen() | c.getBlue(), 0) << "at " << x << "," << y;
        }
    const int total = image.getWidth() * image.getHeight();
    EXPECT_GT(covered, total / 3);
    EXPECT_LT(covered, total);
}
