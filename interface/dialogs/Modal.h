#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace NsVexlo
{
// Every modal thing the view shows goes through here, so that a test can
// answer it instead of a person. An empty entry shows the real window.
struct ModalSeam
{
    std::function<void(juce::MessageBoxIconType kind, const juce::String& title, const juce::String& message)>
        messageBox;
};

ModalSeam& modalSeam();

// Shows a modal message box with no associated component and returns once the
// user has closed it. An empty button text gives the framework's "OK".
void showMessageBox(juce::MessageBoxIconType kind, const juce::String& title,
                    const juce::String& message, const juce::String& buttonText);

} // namespace NsVexlo
