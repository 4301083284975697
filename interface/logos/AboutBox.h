#pragma once

#include <juce_core/juce_core.h>

namespace NsVexlo
{
struct AboutText
{
    juce::String title, message;
};

// How the notice line gives its years: from the notice's first year to the
// build year (the logo's box), or the build year alone (the File menu's box).
enum class NoticeYears
{
    range,
    buildYear,
};

// The About box's texts for a build date in the compiler's form ("Apr  7 2025")
// and a build time ("15:25:36").
AboutText makeAboutText(const juce::String& buildDate, const juce::String& buildTime,
                        NoticeYears years = NoticeYears::range);

// This build's stamps.
juce::String buildDate();
juce::String buildTime();

// Shows the About box modally and returns when it is closed.
void showAboutBox();

} // namespace NsVexlo
