#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexlo::test
{
// The menu bar driven as a user drives it, through the window's peer (see
// ControlSupport.h for the items of a shown menu).

// Clicks the name of the bar's menu at that index; true once its menu shows.
bool openBarMenu(juce::MenuBarComponent& bar, int index);

// Rests the pointer on the item with that text in the innermost shown menu,
// so that its submenu opens; false when no shown menu has it.
bool hoverShownMenuItem(const juce::String& text);

// A key press delivered to the window that holds the component.
void pressKey(juce::Component& inWindow, const juce::KeyPress& key);

} // namespace vexlo::test
