#pragma once

#include <juce_core/juce_core.h>

namespace NsVexlo
{
struct AboutText
{
    juce::String title, message;
};

// The About box's texts for a build date in the compiler's form ("Apr  7 2025")
// and a build time ("15:25:36").
AboutText makeAboutText(const juce::String& buildDate, const juce::String& buildTime);

// This build's stamps.
juce::String buildDate();
juce::String buildTime();

// Shows the About box modally and returns when it is closed.
void showAboutBox();

} // namespace NsVexlo
