#pragma once

#include "interface/look/TesselLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsVexlo
{
// The product's text button. Its kind and index tell the mixer section what
// it is (mode, pad, microphone, key ...); it shows a base text with the scale
// letters in Chinese when the Chinese interface is on, carries a state number
// for multi-state buttons and its bound nodes, and draws with a look of its
// own. The "NOISE REDUCTION" button (component ID 8) opens its menu on every
// press instead of clicking.
class MappableButton : public juce::TextButton
{
public:
    explicit MappableButton(juce::String text);
    ~MappableButton() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;

    // Shows the localised base text (and makes it the tooltip when asked).
    virtual void refreshText();
    virtual juce::String getBaseText() const { return baseText; }
    virtual void setBaseText(juce::String text);

    int getKind() const { return kind; }
    void setKind(int newKind) { kind = newKind; }
    int getIndex() const { return index; }
    void setIndex(int newIndex) { index = newIndex; }
    void setMapped(bool isMapped) { mapped = isMapped; }
    bool isMapped() const { return mapped; }

    // Opens the noise-reduction menu for the button with component ID 8;
    // false (and nothing shown) for every other button.
    bool tryToShowMenu();
    // The menu's action: 1 "Off", 2 "Noise Reduction 1", 3 "Noise Reduction 2".
    // Any other choice is refused and changes nothing.
    void setNoiseReduction(int choice);

    bool mapped = false;
    // The on state the binding works out before it sets the toggle state.
    bool onState = false;
    bool textAsTooltip = true;
    int stateCount = 2;
    // The state of a multi-state button; -1 while it has none yet.
    int stateNumber = 0;
    // Bound nodes, the primary one first ("NOISE REDUCTION": on flag, level).
    juce::Array<juce::ValueTree> nodes;
    TesselLookAndFeel buttonLookAndFeel;
    TesselLookAndFeel menuLookAndFeel;

private:
    juce::String baseText;
    int kind = 0;
    int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MappableButton)
};

// The text a button shows for a base text: with the Chinese interface on, the
// scale letters "M" and "m" become 大 and 小 (major, minor).
juce::String localiseScaleText(const juce::String& text);

// A hidden test button of the main view: a mappable button with a label
// that it never places.
class TestComp : public MappableButton
{
public:
    explicit TestComp(juce::String name);
    ~TestComp() override;

    void resized() override;

    juce::String name;
    std::unique_ptr<juce::Label> label;
};

} // namespace NsVexlo
