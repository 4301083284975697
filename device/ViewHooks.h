#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace NsVexlo
{
// What the device link shows in the product view. The view fills these in;
// until it does they stay empty and the link runs without showing anything.
// Called on the message thread only.
struct ViewHooks
{
    std::function<void()> refresh;                             // rebuild the views from the state tree
    std::function<void(bool visible)> setOverlayVisible;       // the no-device overlay
    std::function<void(const juce::String&)> setTitle;         // the main window's title
    std::function<void(float decibels)> showLevel;             // the level meter's bar
    std::function<void(int pad, bool on)> setPadButton;        // jingle pad 0..8 lit or dark
    std::function<void(const juce::String&)> showFirmwareVersion;
};

ViewHooks& viewHooks();

} // namespace NsVexlo
