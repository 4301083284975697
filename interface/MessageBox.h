#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace NsVexlo
{
// Shows a modal message box with no associated component and returns once the
// user has closed it. An empty button text gives the framework's "OK".
void showMessageBox(juce::MessageBoxIconType kind, const juce::String& title,
                    const juce::String& message, const juce::String& buttonText);

// Test hook: while set, every message goes to the observer and no window is
// shown. Pass an empty function to restore the real boxes.
using MessageBoxObserver = std::function<void(const juce::String& message)>;
void setMessageBoxObserver(MessageBoxObserver observer);

} // namespace NsVexlo
