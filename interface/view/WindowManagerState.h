#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsVexlo
{
// Whether the window manager holds the window of this top-level component at
// a size of its own (maximised either way, or full screen). The framework
// knows only the full screen it set itself.
bool isSizeHeldByWindowManager(const juce::Component& topLevel);

// Writes the window's size hints again from its constrainer, as the framework
// does on its own at every change of bounds.
void refreshWindowSizeHints(const juce::Component& topLevel);

// Remembers the last size asked of a window and the size it was asked from:
// the same request from the same size a second time in a row means the
// window manager answered the first with a size of its own, and asking again
// only starts a fight with it.
class SizeRequests
{
public:
    // True when "to" may be asked while the window has size "from"; then it
    // counts as asked.
    bool mayAsk(juce::Point<int> from, juce::Point<int> to);

private:
    juce::Point<int> lastFrom { -1, -1 }, lastTo { -1, -1 };
};
} // namespace NsVexlo
