#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsVexlo
{
// A label that shows its message in a message box when pressed (the mixer
// section's no-device veil).
class PopupLabel : public juce::Label
{
public:
    explicit PopupLabel(juce::String message);

    void mouseDown(const juce::MouseEvent&) override;

    bool toggled = false;
    juce::String message;
};

} // namespace NsVexlo
