#include "interface/controls/PopupLabel.h"

#include "interface/dialogs/Modal.h"

namespace NsVexlo
{
PopupLabel::PopupLabel(juce::String messageText)
    : juce::Label(messageText, juce::String()), message(messageText)
{
}

void PopupLabel::mouseDown(const juce::MouseEvent&)
{
    // Once per press, and the box waits until the user closes it.
    toggled = true;
    showMessageBox(juce::MessageBoxIconType::NoIcon, {}, message, {});
    toggled = false;
}

} // namespace NsVexlo
