#pragma once

#include "interface/look/TesselLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsVexlo
{
// The on/off switch at the right end of a section's title bar. It is enabled
// exactly while it is on, and the title follows its enablement. A press flips
// it and puts the card value (0 or 127; 0 or 1 for the tune switches) into
// `value`; the value listener then writes and queues the bound nodes and
// brings the section's controls into line. Switches with component ID 1 or 2
// ("PRESETS", "JINGLES") are menu buttons drawn as a downward triangle.
class Switch : public juce::TextButton, public juce::Value::Listener
{
public:
    Switch(bool on, juce::String text, bool showText, float textRotation);
    ~Switch() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void valueChanged(juce::Value&) override;

    // Reacts to a change of `value`: from a press, from the binding, or from
    // the other tune switch turning this one off.
    void handleClick();
    // The action of the two menu switches' menus.
    void handleMenuChoice(int choice, Switch& source);

    // Stores the state only; the caller enables or disables the switch.
    void setOn(bool newOn) { on = newOn; }
    bool isOn() const { return on; }

    bool isMenuSwitch() const;

    // Quarter turns of the drawn text (-1: a quarter turn counter-clockwise).
    float textRotation;
    TesselLookAndFeel menuLookAndFeel;
    // Draw the text; the binding sets it to the node's "enaQ".
    bool showText;
    // Cleared by the other tune switch so that the write its change causes
    // here is not queued; set again once that change has been handled.
    bool queueNextChange = true;
    juce::Value value;
    // Bound nodes, the primary one first ("FILTERS" has two).
    juce::Array<juce::ValueTree> nodes;

private:
    void showMenu(const juce::String& itemText);

    bool on;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Switch)
};

} // namespace NsVexlo
