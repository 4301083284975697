#pragma once

#include "interface/controls/Switch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace NsVexlo
{
// A section's title bar: the translated title on a label and the section's
// switch at the right end. The label is bright while the switch is on.
class Title : public juce::Component, private juce::ComponentListener
{
public:
    Title(juce::String text, bool hasSwitch, bool on, juce::String switchText, float switchRotation);
    ~Title() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    bool isOn() const { return on; }

    std::unique_ptr<juce::Label> label;
    std::unique_ptr<Switch> sectionSwitch;

private:
    void componentEnablementChanged(juce::Component&) override;
    void showState();

    bool on;
    juce::String text;
    bool hasSwitch;
};

} // namespace NsVexlo
