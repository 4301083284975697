#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsVexlo
{
// The product's drawing style over the framework's dark scheme: rounded button
// backgrounds with their own outlines, an optional centred image, button texts
// with leading markers, and menus and tooltips in the product font.
//
// Button text markers (looked at only in texts of two or more characters):
//   "`"      removed, and nothing else is looked at (a text may then start with a marker);
//   "@"      up to three, each turns the text a quarter turn clockwise;
//   "#"      after them: the text keeps the context's face (its height still
//            follows the scale) and is not translated.
class TesselLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TesselLookAndFeel();
    ~TesselLookAndFeel() override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont(juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawStretchableLayoutResizerBar(juce::Graphics&, int width, int height, bool vertical,
                                         bool mouseOver, bool dragging) override;

    void setFillWithAccent(bool v) { fillWithAccent = v; }
    void setCornerSize(float v) { cornerSize = v; }
    void setOutlineThickness(float v) { outlineThickness = v; }
    void setActiveOutlineThickness(float v) { activeOutlineThickness = v; }
    void setOutlineColour(juce::Colour v) { outlineColour = v; }
    void setAccentColour(juce::Colour v) { accentColour = v; }

    bool getFillWithAccent() const { return fillWithAccent; }
    float getCornerSize() const { return cornerSize; }
    float getOutlineThickness() const { return outlineThickness; }
    float getActiveOutlineThickness() const { return activeOutlineThickness; }
    juce::Colour getOutlineColour() const { return outlineColour; }
    juce::Colour getAccentColour() const { return accentColour; }

    // Drawn centred on every button of this look when valid.
    juce::Image buttonImage;

private:
    bool fillWithAccent = false;
    float cornerSize = 4.0f;
    float outlineThickness = 1.0f;
    float activeOutlineThickness = 2.0f;
    juce::Colour outlineColour;
    juce::Colour accentColour { 0xFF87CEEB };
};

// A button text with its markers taken off.
struct ButtonTextMarkers
{
    juce::String text;
    int quarterTurns = 0;
    bool raw = false; // keep the context's face, do not translate
};
ButtonTextMarkers parseButtonTextMarkers(const juce::String& text);

// Reduced text height and line limit of buttons by their component ID.
float buttonTextSizeFactor(int componentId);
int buttonTextLineLimit(int componentId);

// The tooltip's text: centred, in the product font at 13 units, lines balanced
// within 400 pixels.
juce::TextLayout layoutTooltipText(const juce::String& text, juce::Colour colour);

} // namespace NsVexlo
