#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vexlo::test
{
// Popup menus driven as a user drives them: through the peers of the bar's
// window and of the menu windows, with real mouse and key events.

// The menu windows on the screen, the outermost first.
std::vector<juce::Component*> openMenuWindows();

// Clicks the name of the bar's menu at that index; true once its menu shows.
bool openBarMenu(juce::MenuBarComponent& bar, int index);

// Moves onto the item with that text in the innermost open menu (a submenu
// opens) or clicks it; false when no open menu shows it.
bool hoverMenuItem(const juce::String& text);
bool clickMenuItem(const juce::String& text);

// The texts of the items of a menu window, in order (separators left out).
juce::StringArray menuItemTexts(juce::Component& menuWindow);

// A key press delivered to the window that holds the component.
void pressKey(juce::Component& inWindow, const juce::KeyPress& key);

} // namespace vexlo::test
