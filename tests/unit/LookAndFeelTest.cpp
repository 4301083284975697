/*
 * Checks the look's drawing by painting into off-screen images and reading the pixels back. Button
 * text is compared pixel for pixel with the same text drawn by hand; backgrounds, the button
 * image, the tooltip and the resizer bar are sampled at a few chosen points. Font heights, line
 * limits and text markers are also read straight from the look and its helper functions. The
 * interface scale and the translation table live outside the look, so scoped objects set them
 * before the drawing that depends on them.
 */
#include "interface/look/Fonts.h"
#include "interface/look/TesselLookAndFeel.h"
#include "support/LookSupport.h"

#include <gtest/gtest.h>

using NsVexlo::TesselLookAndFeel;
using vexlo::test::nearColour;

namespace
{
// Starts fully transparent, so a pixel with any alpha must have been painted.
juce::Image blank(int w, int h) { return juce::Image(juce::Image::ARGB, w, h, true); }

// Exact comparison over the size of the first image; callers pass two images of the same size.
bool sameImage(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Guards the image comparison: two images left blank would also be equal.
bool hasInk(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return true;
    return false;
}
} // namespace

TEST(TesselLookAndFeel, MarkersSizeFactorsAndLineLimits)
{
    struct Case
    {
        const char* text;
        const char* shown;
        int quarterTurns;
        bool raw;
    };
    // At most three leading "@" count as quarter turns, so "@@@@AB" gives 3 turns and keeps the
    // fourth as text, "@AB". In "@@#^" two turns are taken, then "#" sets raw, and "^" is left.
    const Case cases[] = {
        { "@@#^", "^", 2, true },   // the jingle pads' menu buttons
        { "`@A", "@A", 0, false },  // escaped
        { "@A", "A", 1, false },
        { "@", "@", 0, false },     // one character: no markers
        { "#", "#", 0, false },
        { "`", "`", 0, false },
        { "@@@@AB", "@AB", 3, false },
        { "#AB", "AB", 0, true },
        { "@#", "#", 1, false },    // "#" alone after the turns stays text
        { "Save", "Save", 0, false },
    };
    for (const auto& c : cases)
    {
        const auto m = NsVexlo::parseButtonTextMarkers(c.text);
        EXPECT_EQ(m.text, c.shown) << c.text;
        EXPECT_EQ(m.quarterTurns, c.quarterTurns) << c.text;
        EXPECT_EQ(m.raw, c.raw) << c.text;
    }

    struct IdCase
    {
        int id;
        float factor;
        int lines;
    };
    // All four ids that shrink the text use 0.85, but only 8 gets a third line. 11 lies just past
    // the group 8 to 10 and must behave like an ordinary id.
    const IdCase ids[] = { { 8, 0.85f, 3 }, { 9, 0.85f, 2 }, { 10, 0.85f, 2 }, { 42, 0.85f, 2 },
                           { 0, 1.0f, 2 },  { 11, 1.0f, 2 },  { 36, 1.0f, 2 } };
    for (const auto& c : ids)
    {
        EXPECT_EQ(NsVexlo::buttonTextSizeFactor(c.id), c.factor) << c.id;
        EXPECT_EQ(NsVexlo::buttonTextLineLimit(c.id), c.lines) << c.id;
    }
}

// The look's text against the same text drawn by hand with the expected font,
// colour, turn and line limit.
TEST(TesselLookAndFeel, ButtonTextTakesTheProductFontTheScaleAndTheTranslation)
{
    // "Save" has a translation and the other texts have none. "@Save" still comes out as "Keep",
    // which shows that the markers are removed before the lookup.
    vexlo::test::ScopedChineseTable table({ { "Save", "Keep" } });
    TesselLookAndFeel lnf;
    const auto offColour = juce::Colour(0xFF10E020), onColour = juce::Colour(0xFFE02010);
    lnf.setColour(juce::TextButton::textColourOffId, offColour);
    lnf.setColour(juce::TextButton::textColourOnId, onColour);
    const auto framework = juce::Font(); // what a fresh context draws with: 14 pixels

    struct Case
    {
        const char* text;
        const char* id;
        float scale;
        bool highlighted;
        const char* expectedText;
        juce::Font expectedFont;
        int quarterTurns;
        int lines;
        int width, height;
    };
    // Expected heights are 14 times the id's factor times the scale, rounded: 14 * 1.2563 = 17.6
    // gives 18, 14 * 0.85 = 11.9 gives 12, and 14 * 0.85 * 1.2563 = 14.95 gives 15.
    const auto ui = [](float h) { return NsVexlo::gUiFont().withHeight(h); };
    const Case cases[] = {
        { "Save", "", 1.0f, false, "Keep", ui(14), 0, 2, 100, 40 },
        { "Save", "", 1.2563f, true, "Keep", ui(18), 0, 2, 100, 40 },
        { "Save", "42", 1.0f, false, "Keep", ui(12), 0, 2, 100, 40 },
        { "Save", "8", 1.2563f, false, "Keep", ui(15), 0, 3, 100, 40 },
        // The context's face keeps its height at 1 and grows with the scale.
        { "@@#^", "", 1.0f, false, "^", framework, 2, 2, 40, 40 },
        { "@@#^", "8", 1.2563f, false, "^", framework.withHeight(18), 2, 3, 100, 40 },
        { "@@#^", "", 3.0795f, false, "^", framework.withHeight(43), 2, 2, 123, 123 },
        { "`@A", "", 1.0f, false, "@A", ui(14), 0, 2, 100, 40 },
        { "@Save", "", 1.0f, false, "Keep", ui(14), 1, 2, 60, 60 },
        { "ONE TWO THREE FOUR", "8", 1.0f, false, "ONE TWO THREE FOUR", ui(12), 0, 3, 44, 60 },
        { "ONE TWO THREE FOUR", "42", 1.0f, false, "ONE TWO THREE FOUR", ui(12), 0, 2, 44, 60 },
    };

    for (const auto& c : cases)
    {
        // Has to be in place before the text is drawn, since the font height follows the scale; it
        // ends with the case.
        vexlo::test::ScopedUiScale scale(c.scale);
        juce::TextButton button(c.text);
        button.setComponentID(c.id);
        button.setColour(juce::TextButton::textColourOffId, juce::Colours::blue); // the look's own colour wins
        button.setSize(c.width, c.height);

        auto drawn = blank(c.width, c.height);
        {
            // The context lives in its own block, so the drawing is finished before the pixels are
            // read.
            juce::Graphics g(drawn);
            lnf.drawButtonText(g, button, c.highlighted, false);
        }

        auto expected = blank(c.width, c.height);
        {
            juce::Graphics g(expected);
            g.setFont(c.expectedFont);
            g.setColour(c.highlighted ? onColour : offColour);
            // Turns about the middle of the button, a quarter circle for each marker: two turns
            // put the text upside down in the same place.
            g.addTransform(juce::AffineTransform::rotation(static_cast<float>(c.quarterTurns)
                                                               * juce::MathConstants<float>::halfPi,
                                                           static_cast<float>(c.width) / 2.0f,
                                                           static_cast<float>(c.height) / 2.0f));
            // A minimum horizontal scale of 1 forbids squeezing the glyphs, so text that is too
            // wide has to wrap or be cut at the line limit.
            g.drawFittedText(c.expectedText, button.getLocalBounds(), juce::Justification::centred, c.lines, 1.0f);
        }
        EXPECT_TRUE(hasInk(drawn)) << c.text << " id " << c.id;
        EXPECT_TRUE(sameImage(drawn, expected)) << c.text << " id " << c.id << " at " << c.scale;
    }

    // The two line-limit cases differ only in the limit; they must not draw alike.
    auto drawWith = [&](const char* id) {
        juce::TextButton button("ONE TWO THREE FOUR");
        button.setComponentID(id);
        button.setSize(44, 60);
        auto image = blank(44, 60);
        juce::Graphics g(image);
        lnf.drawButtonText(g, button, false, false);
        return image;
    };
    // Both ids shrink the font by the same factor, so a difference can come only from three lines
    // against two.
    EXPECT_FALSE(sameImage(drawWith("8"), drawWith("42")));
}

TEST(TesselLookAndFeel, BackgroundAtRestAndActive)
{
    TesselLookAndFeel lnf;
    const auto outline = juce::Colour(0xFFFF0000);
    lnf.setOutlineColour(outline);
    const auto accent = lnf.getAccentColour();
    EXPECT_EQ(accent, juce::Colour(0xFF87CEEB));
    const auto background = juce::Colour(0xFF3366AA);

    struct Case
    {
        bool toggled, highlighted, down, fillWithAccent, connectedLeft;
    };
    // The columns follow the struct: toggled, highlighted, down, fillWithAccent, connectedLeft.
    // The first and the seventh rows are buttons at rest, one of them joined on the left.
    const Case cases[] = {
        { false, false, false, false, false }, { true, false, false, false, false },
        { true, false, false, true, false },   { false, true, false, false, false },
        { false, false, true, false, false },  { false, false, true, true, false },
        { false, false, false, false, true },  { true, false, false, true, true },
    };
    for (const auto& c : cases)
    {
        // The look is shared by all cases, so the flag is set anew each time and not carried over
        // from the previous one.
        lnf.setFillWithAccent(c.fillWithAccent);
        juce::TextButton button;
        button.setSize(100, 40);
        button.setToggleState(c.toggled, juce::dontSendNotification);
        button.setConnectedEdges(c.connectedLeft ? juce::Button::ConnectedOnLeft : 0);

        auto image = blank(100, 40);
        {
            juce::Graphics g(image);
            lnf.drawButtonBackground(g, button, background, c.highlighted, c.down);
        }

        const bool active = c.toggled || c.highlighted || c.down;
        // The button is never shown and so has no keyboard focus, hence the factor 0.9. Pressing
        // outweighs hovering, 0.2 against 0.05; a toggle alone leaves the base colour unchanged.
        auto base = background.withMultipliedSaturation(0.9f);
        if (c.down || c.highlighted)
            base = base.contrasting(c.down ? 0.2f : 0.05f);
        const auto fill = (c.fillWithAccent && active) ? accent : base;
        // An active edge is normally the accent. When the fill is already the accent and the left
        // side is free, the edge takes the base colour instead, so that it stands out from the
        // fill.
        const auto edge = ! active ? outline : (c.connectedLeft || ! c.fillWithAccent) ? accent : base;

        const auto what = juce::String("toggled ") + (c.toggled ? "1" : "0") + " over " + (c.highlighted ? "1" : "0")
                          + " down " + (c.down ? "1" : "0") + " accent " + (c.fillWithAccent ? "1" : "0")
                          + " left " + (c.connectedLeft ? "1" : "0");
        EXPECT_TRUE(nearColour(image.getPixelAt(50, 20), fill)) << what;
        // Row 20 is half the height, well away from the rounded corners, so x = 0 meets the
        // straight part of the left edge.
        EXPECT_TRUE(nearColour(image.getPixelAt(0, 20), edge)) << what;
        // Rest: a 1-pixel outline; active: 2 pixels.
        EXPECT_EQ(nearColour(image.getPixelAt(1, 20), edge), active) << what;
        // The third pixel is past even the 2-pixel edge and must show the fill in both states.
        EXPECT_TRUE(nearColour(image.getPixelAt(2, 20), fill)) << what;
        // Corners round only where no edge is connected.
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha() == 255, c.connectedLeft) << what;
        // No case connects the right side, so this corner stays round throughout and its outermost
        // pixel is not fully covered.
        EXPECT_LT(image.getPixelAt(99, 0).getAlpha(), 255) << what;
    }

    // Without keyboard focus the colour loses saturation; disabled, half its alpha.
    juce::TextButton disabled;
    disabled.setSize(100, 40);
    disabled.setEnabled(false);
    auto image = blank(100, 40);
    {
        juce::Graphics g(image);
        lnf.setFillWithAccent(false);
        lnf.drawButtonBackground(g, disabled, background, false, false);
    }
    // Both reductions apply together. On the transparent image the half alpha remains visible in
    // the pixel itself, not blended into a backdrop.
    EXPECT_TRUE(nearColour(image.getPixelAt(50, 20), background.withMultipliedSaturation(0.9f).withMultipliedAlpha(0.5f)));
}

TEST(TesselLookAndFeel, ImageIsCentredOnAHundredByFortyButton)
{
    // A wide image, 2:1, so that its placement shows the square's vertical
    // offset: side 51 at (24, -7), and the image 51 x 25.5 centred in it.
    juce::Image picture(juce::Image::ARGB, 20, 10, true);
    // Plain red, so that it can be told from the blue button behind it.
    picture.clear(picture.getBounds(), juce::Colours::red);

    TesselLookAndFeel lnf;
    lnf.buttonImage = picture;
    juce::TextButton button;
    button.setSize(100, 40);
    auto image = blank(100, 40);
    {
        juce::Graphics g(image);
        lnf.drawButtonBackground(g, button, juce::Colours::blue, false, false);
    }

    // Thresholds instead of an exact colour leave room for the smoothing done when the image is
    // scaled.
    const auto isRed = [&](int x, int y) {
        const auto p = image.getPixelAt(x, y);
        return p.getRed() > 200 && p.getGreen() < 60 && p.getBlue() < 60;
    };
    // The image covers x from 24 to 75. The samples lie one pixel inside and one outside, avoiding
    // the border pixels that smoothing may blend.
    EXPECT_TRUE(isRed(25, 18));
    EXPECT_TRUE(isRed(74, 18));
    EXPECT_FALSE(isRed(23, 18));
    EXPECT_FALSE(isRed(76, 18));
    // Vertically the image starts at -7 + (51 - 25.5) / 2 = 5.75 and ends at 31.25, so rows 7 and
    // 30 are inside while 4 and 33 are outside.
    EXPECT_TRUE(isRed(50, 7));
    EXPECT_TRUE(isRed(50, 30));
    EXPECT_FALSE(isRed(50, 4));
    EXPECT_FALSE(isRed(50, 33));
}

TEST(TesselLookAndFeel, MenuTooltipAndResizerFollowTheScale)
{
    TesselLookAndFeel lnf;
    juce::LookAndFeel_V4 dark;
    // The look's outline starts as the framework's own combo box outline, read here from an
    // untouched V4 look.
    EXPECT_EQ(lnf.getOutlineColour(), dark.findColour(juce::ComboBox::outlineColourId));
    EXPECT_EQ(lnf.findColour(juce::TreeView::selectedItemBackgroundColourId), juce::Colour(0x99FFFFFF));

    juce::MenuBarComponent bar;
    struct Case
    {
        float scale;
        float popup, menuBar, tooltip;
    };
    // Base heights 18, 16 and 13 times 1.2563 are 22.6, 20.1 and 16.3, rounded to 23, 20 and 16.
    // Whole numbers allow the exact comparison below.
    for (const auto& c : { Case { 1.0f, 18, 16, 13 }, Case { 1.2563f, 23, 20, 16 } })
    {
        vexlo::test::ScopedUiScale scale(c.scale);
        EXPECT_EQ(lnf.getPopupMenuFont().getHeight(), c.popup) << c.scale;
        EXPECT_EQ(lnf.getMenuBarFont(bar, 0, "File").getHeight(), c.menuBar) << c.scale;
        EXPECT_EQ(lnf.getPopupMenuFont().getTypefaceName(), NsVexlo::gUiFont().getTypefaceName());

        const auto layout = NsVexlo::layoutTooltipText("A tooltip long enough to be laid out on more than one line "
                                                       "when its width is held to four hundred pixels",
                                                       juce::Colours::black);
        // More than one line proves that the text really was wrapped; a short text would stay
        // under 400 without any limit. The limit itself does not grow with the scale.
        ASSERT_GT(layout.getNumLines(), 1);
        EXPECT_LE(layout.getWidth(), 400.0f);
        EXPECT_EQ(layout.getLine(0).runs[0]->font.getHeight(), c.tooltip) << c.scale;
    }

    auto tip = blank(60, 20);
    {
        juce::Graphics g(tip);
        lnf.drawTooltip(g, "Tip", 60, 20);
    }
    // The corner pixel is filled, so the tooltip's background is square, and its translucent white
    // keeps its own alpha on the transparent image.
    EXPECT_TRUE(nearColour(tip.getPixelAt(0, 0), juce::Colour(0x99FFFFFF)));

    for (bool over : { false, true })
    {
        auto resizer = blank(10, 40);
        {
            juce::Graphics g(resizer);
            lnf.drawStretchableLayoutResizerBar(g, 10, 40, true, over, false);
        }
        // The bar has a background only under the mouse; otherwise its corner stays transparent.
        EXPECT_TRUE(nearColour(resizer.getPixelAt(0, 0), over ? juce::Colour(0xCC808080) : juce::Colour(0x00000000)))
            << over;
        // Something is drawn in the middle in either state. The case without the mouse is the
        // telling one, as there is no background there to supply the alpha.
        EXPECT_GT(resizer.getPixelAt(5, 20).getAlpha(), 0) << over;
    }
}
