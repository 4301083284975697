#pragma once

#include "interface/look/TesselLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsVexlo
{
// The on/off switch at the right end of a section's title bar. It is enabled
// exactly while it is on, and the title follows its enablement. Switches with
// component ID 1 or 2 ("PRESETS", "JINGLES") are menu buttons drawn as a
// downward triangle.
class Switch : public juce::TextButton
{
public:
    Switch(bool on, juce::String text, bool showText, float textRotation);
    ~Switch() override;

    void paint(juce::Graphics&) override;

    // Stores the state only; the caller enables or disables the switch.
    void setOn(bool newOn) { on = newOn; }
    bool isOn() const { return on; }

    bool isMenuSwitch() const;

    // Quarter turns of the drawn text (-1: a quarter turn counter-clockwise).
    float textRotation;
    TesselLookAndFeel menuLookAndFeel;
    bool showText;

private:
    bool on;
};

} // namespace NsVexlo
