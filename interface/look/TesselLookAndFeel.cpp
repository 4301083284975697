/*
 * Draws buttons, tooltips and resizer bars and supplies the menu fonts, using the style values
 * held in the look. A button takes two passes: drawButtonBackground does fill, outline and image
 * from the button's state and joined sides, then drawButtonText takes the markers off the text,
 * chooses the font, translates and turns it. Text heights are worked out from gUiScale at each
 * call, so a new scale needs no notice here, while outline thicknesses and corner sizes are plain
 * pixels.
 */
#include "interface/look/TesselLookAndFeel.h"

#include "device/Constants.h"
#include "interface/look/Fonts.h"
#include "interface/look/UiScale.h"

namespace NsVexlo
{
namespace
{
constexpr float kQuarterTurn = juce::MathConstants<float>::halfPi;
const juce::Colour kTranslucentWhite { 0x99FFFFFF };
} // namespace

TesselLookAndFeel::TesselLookAndFeel()
{
    // Copied once from the base scheme: a later change of the combo box colour does not reach the
    // button outlines.
    outlineColour = findColour(juce::ComboBox::outlineColourId);
    setColour(juce::TreeView::selectedItemBackgroundColourId, kTranslucentWhite);
}

TesselLookAndFeel::~TesselLookAndFeel() = default;

void TesselLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                             const juce::Colour& backgroundColour, bool highlighted,
                                             bool down)
{
    const bool active = down || highlighted || button.getToggleState();
    // A stroke lies half on each side of its path, so an inset of half the thickness keeps it
    // inside the button: 1 pixel for an active outline of 2, 0.5 for a normal one of 1.
    const auto bounds = button.getLocalBounds().toFloat().reduced(
        (active ? activeOutlineThickness : outlineThickness) / 2.0f);

    auto base = backgroundColour.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (down || highlighted)
        base = base.contrasting(down ? 0.2f : 0.05f);

    const auto fill = (fillWithAccent && active) ? accentColour : base;

    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    if (! (left || right || top || bottom))
    {
        g.setColour(fill);
        g.fillRoundedRectangle(bounds, cornerSize);
        if (active)
        {
            // With accent filling, an active button standing alone swaps the two colours: the
            // accent is inside and the base colour becomes the outline.
            g.setColour(fillWithAccent ? base : accentColour);
            g.drawRoundedRectangle(bounds, cornerSize, activeOutlineThickness);
        }
        else
        {
            g.setColour(outlineColour);
            g.drawRoundedRectangle(bounds, cornerSize, outlineThickness);
        }
    }
    else
    {
        juce::Path path;
        // A corner is rounded only when neither side meeting there is joined to a neighbour. A
        // button joined on its right alone keeps both left corners round and gets both right ones
        // square, so a row looks like one piece.
        path.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                 cornerSize, cornerSize, ! (left || top), ! (right || top),
                                 ! (left || bottom), ! (right || bottom));
        g.setColour(fill);
        g.fillPath(path);
        g.setColour(active ? accentColour : outlineColour);
        g.strokePath(path, juce::PathStrokeType(active ? activeOutlineThickness : outlineThickness));
    }

    if (buttonImage.isValid())
    {
        const auto r = button.getLocalBounds().toFloat().reduced(outlineThickness);
        // The side follows the width alone. A button 102 pixels square with an outline of 1 leaves
        // 100, which gives a side of 52 and 24 for both x and y.
        const int side = roundToNearest(0.52f * r.getWidth());
        const int x = roundToNearest((r.getWidth() - static_cast<float>(side)) / 2.0f);
        const int y = roundToNearest((r.getHeight() - static_cast<float>(side)) / 2.0f);
        g.drawImageWithin(buttonImage, x, y, side, side, juce::RectanglePlacement::centred, false);
    }
}

ButtonTextMarkers parseButtonTextMarkers(const juce::String& text)
{
    ButtonTextMarkers result { text };
    if (text.length() < 2)
        return result;

    if (text.startsWithChar('`'))
    {
        result.text = text.substring(1);
        return result;
    }

    // The count stops at three, so a fourth "@" stays as text: "@@@@A" gives three turns and "@A".
    // Four turns would be none at all.
    while (result.quarterTurns < 3 && result.text.startsWithChar('@'))
    {
        result.text = result.text.substring(1);
        ++result.quarterTurns;
    }
    // The length is checked again because the turns may have used up the text: "@#" gives one turn
    // and a plain "#", while "@#A" gives one turn and a raw "A".
    if (result.text.length() >= 2 && result.text.startsWithChar('#'))
    {
        result.text = result.text.substring(1);
        result.raw = true;
    }
    return result;
}

float buttonTextSizeFactor(int componentId)
{
    return (componentId == 8 || componentId == 9 || componentId == 10 || componentId == 42) ? 0.85f : 1.0f;
}

int buttonTextLineLimit(int componentId) { return componentId == 8 ? 3 : 2; }

void TesselLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted,
                                       bool down)
{
    auto markers = parseButtonTextMarkers(button.getButtonText());
    const int id = button.getComponentID().getIntValue();
    // An ID that is not a number reads as 0, which gets the full size and two lines. The reduced
    // size applies only to texts that are not raw: with a context height of 20 at scale 2, ID 8
    // gets 34 pixels, or 40 when raw.
    const float h = g.getCurrentFont().getHeight() * buttonTextSizeFactor(id);

    if (markers.raw)
    {
        // The context's face, but as tall as the scale makes every other text.
        const auto& font = g.getCurrentFont();
        g.setFont(font.withHeight(static_cast<float>(roundToNearest(font.getHeight() * gUiScale))));
    }
    else
    {
        g.setFont(gUiFont().withHeight(static_cast<float>(roundToNearest(h * gUiScale))));
        // Looked up after the markers are gone, so the table's keys must be written without them.
        markers.text = juce::translate(markers.text);
    }

    g.setColour(findColour((highlighted || down) ? juce::TextButton::textColourOnId
                                                 : juce::TextButton::textColourOffId));

    const auto bounds = button.getLocalBounds();
    // Only the drawing is turned, about the button's centre. The text is still fitted to the
    // unturned bounds, so its line length is limited by the button's width even when it runs
    // vertically.
    if (markers.quarterTurns > 0)
        g.addTransform(juce::AffineTransform::rotation(static_cast<float>(markers.quarterTurns) * kQuarterTurn,
                                                       static_cast<float>(bounds.getWidth()) / 2.0f,
                                                       static_cast<float>(bounds.getHeight()) / 2.0f));

    g.drawFittedText(markers.text, bounds, juce::Justification::centred, buttonTextLineLimit(id), 1.0f);
}

juce::Font TesselLookAndFeel::getPopupMenuFont()
{
    return gUiFont().withHeight(static_cast<float>(scaledSize(18)));
}

juce::Font TesselLookAndFeel::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&)
{
    return gUiFont().withHeight(static_cast<float>(scaledSize(16)));
}

juce::TextLayout layoutTooltipText(const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification(juce::Justification::centred);
    s.append(text, gUiFont().withHeight(static_cast<float>(scaledSize(13))), colour);

    juce::TextLayout layout;
    // The font grows with the scale but this limit does not, so at a larger scale the same text
    // breaks into more lines.
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    return layout;
}

void TesselLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(kTranslucentWhite);
    // The layout function does not translate, so code that measures a tooltip with it must pass
    // the translated text to get the size drawn here.
    layoutTooltipText(juce::translate(text), findColour(juce::TooltipWindow::textColourId))
        .draw(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void TesselLookAndFeel::drawStretchableLayoutResizerBar(juce::Graphics& g, int width, int height, bool,
                                                        bool mouseOver, bool dragging)
{
    float alpha = 0.5f;
    if (mouseOver || dragging)
    {
        g.fillAll(juce::Colour(0xCC808080));
        alpha = 1.0f;
    }

    const float cx = static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(height) * 0.5f;
    // The dot follows the shorter side, so it fits a bar of either direction: a bar of 8 by 200
    // gets a radius of 3.2 around (4, 100).
    const float r = static_cast<float>(juce::jmin(width, height)) * 0.4f;
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(alpha), cx + r * 0.1f, cy + r,
                                           juce::Colours::black.withAlpha(alpha), cx, cy - r * 4.0f, true));
    g.fillEllipse(cx - r, cy - r, r * 2.0f, r * 2.0f);
}

} // namespace NsVexlo
