#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace NsVexlo
{
// Strokes the path n times, each wider than the last and all faint, so that
// the strokes add up to a soft halo; n grows with the scale.
void drawGlow(juce::Graphics&, const juce::Path&, juce::Colour, int size, float strength, float scale);

// The slider inside every knob control: drawn as a rotary knob (ring, value
// arc, pointer) or as a fader (track, filled part, cap image), with a value
// text that carries a unit suffix and optional end texts, can be shown only
// while the mouse is over it, and can hold its value negated.
//
// The slider with component ID 11 is the input-level meter: a Ctrl+click on it
// switches the meter's polling off and on.
class MySlider : public juce::Slider
{
public:
    MySlider(SliderStyle, TextEntryBoxPosition);
    ~MySlider() override;

    // Takes only finite positions, whatever the state tree holds: an infinity
    // goes to the range's end and a value that is not a number leaves the
    // position as it is (the framework would keep it, and painting it hangs).
    void setValue(double newValue, juce::NotificationType notification = juce::sendNotificationAsync);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    double getValueFromText(const juce::String&) override;
    juce::String getTextFromValue(double) override;

    void setRingThicknessRatio(float v) { ringThicknessRatio = v; }
    void setPointerGapRatio(float v) { pointerGapRatio = v; }
    void setPointerLengthRatio(float v) { pointerLengthRatio = v; }
    void setSweepRatio(float v) { sweepRatio = v; }
    void setPointerThickness(float v) { pointerThickness = v; }
    void setPointerColour(juce::Colour c) { pointerColour = c; }
    void setGlow(bool on) { glow = on; }
    void setSignInverted(bool on) { signInverted = on; }
    void setMinText(bool show, juce::String text);
    void setMaxText(bool show, juce::String text);
    void setHoverOnlyText(bool on);
    // Keeps the range, changes only the interval.
    void setInterval(double interval);

    void setActiveTextColour(juce::Colour);
    // Sets several colours with one rebuild of the text box: the framework
    // rebuilds it at every colour change.
    void setColours(std::initializer_list<std::pair<int, juce::Colour>> colours);
    // Shows the value text in the active colour, or hides it (transparent).
    void setActiveColour(bool shown);

    // True when the value the slider has now came from typed text (the value
    // box, or an assistive technology's text); the next call says false
    // until text is typed again.
    bool takeTypedChange();

    bool isSignInverted() const { return signInverted; }
    bool isHoverOnlyText() const { return hoverOnlyText; }
    bool isTextShown() const { return textShown; }
    juce::Colour getActiveTextColour() const { return activeTextColour; }

    // Height of the value text at scale 1, the framework's own label size.
    static constexpr int kValueTextHeight = 15;

    bool rotary = true;
    // 41: a knob whose arc starts at 12 o'clock; 19 to 21: a vertical fader
    // filled from its middle.
    int drawKind = 0;

private:
    class HoverWatch;

    void resized() override;
    void colourChanged() override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;

    void updateHoverText();
    void applyTextColours();
    void applyTextFont();
    juce::Label* textBox() const;
    void paintRotary(juce::Graphics&, float proportion);
    void paintFader(juce::Graphics&, float proportion);

    float ringThicknessRatio = 0.12f;
    float pointerGapRatio = 0.15f;
    float pointerLengthRatio = 0.28f;
    float sweepRatio = 0.83f;
    float pointerThickness = 1.8f;
    juce::Colour pointerColour { juce::Colours::white };
    bool showMinText = false;
    bool showMaxText = false;
    bool signInverted = false;
    bool hoverOnlyText = false;
    bool glow = true;
    juce::String minText { "-oo" };
    juce::String maxText { "+oo" };
    juce::Image capImage;
    juce::Colour activeTextColour;
    bool textShown = true;
    bool mouseInside = false; // over the slider or its text box
    bool settingTextColour = false;
    std::unique_ptr<HoverWatch> hoverWatch;
    std::optional<double> typedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MySlider)
};

} // namespace NsVexlo
