#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace NsVexlo
{
// Everything the device link shows in the product view, and the only way it
// reaches the view. The view installs these and clears them when it goes;
// until then they stay empty and the link runs without showing anything.
// Called on the message thread only.
struct ViewHooks
{
    std::function<void()> refresh;                             // rebuild the views from the state tree
    std::function<void(bool visible)> setOverlayVisible;       // the no-device overlay
    std::function<void(const juce::String&)> setTitle;         // the main window's title
    std::function<void(float decibels)> showLevel;             // the level meter's bar
    std::function<void(int pad, bool on)> setPadButton;        // jingle pad 0..8 lit or dark
    std::function<void(const juce::String&)> showFirmwareVersion;
    // Binds the controls to a slot (1..3) and mode (1..5) of the state tree.
    std::function<void(int slot, int mode, bool repaint)> bindControls;
    std::function<void(int slot, const juce::String& name)> setPadCaption; // jingle slot 1..9
    // A message for the user ("Error: ...", "WARNING: ...", "INFO: ..."), shown
    // until the user closes it.
    std::function<void(const juce::String& title, const juce::String& message)> showMessage;
};

ViewHooks& viewHooks();

// Shows a message through the view, when there is one.
void tellUser(const juce::String& message);

} // namespace NsVexlo
