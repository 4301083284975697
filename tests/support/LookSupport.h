#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

namespace vexlo::test
{
// A Chinese translation table written to a temporary file and switched on for
// the lifetime of the object; English again afterwards.
class ScopedChineseTable
{
public:
    explicit ScopedChineseTable(std::initializer_list<std::pair<const char*, const char*>> entries,
                                const juce::String& languageLine = "Chinese");
    ~ScopedChineseTable();

private:
    juce::File file;
};

// Sets the UI scale for the lifetime of the object.
class ScopedUiScale
{
public:
    explicit ScopedUiScale(float scale);
    ~ScopedUiScale();

private:
    float previous;
};

// A click delivered to a component on the desktop through its window's peer,
// as the windowing system would deliver it.
void clickThroughPeer(juce::Component& c, juce::Point<int> local, juce::ModifierKeys buttons);

// Colours within a small distance per channel (anti-aliasing and resampling).
bool nearColour(juce::Colour a, juce::Colour b, int tolerance = 2);

} // namespace vexlo::test
