#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// Keys and clicks made by the X server itself (XTest), as a keyboard and a
// mouse make them: the event reaches whichever window the server gives it to
// (the focused one for keys, the one under the pointer for clicks), and the
// framework reads it through its own connection. Keys are named as X names
// them ("Shift_L", "Control_L", "Alt_L", "t", "period", "Return").
namespace vexlo::test::xinput
{
// The display named by DISPLAY has the XTest extension.
bool available();

// Each key pressed down in the given order, then all released, last first.
bool chord(const juce::StringArray& keys);
// One key pressed and released.
bool tap(const juce::String& key);
// The characters of a text (digits, letters, '.', '-', ' '), one key each, then Return.
bool typeLine(const juce::String& text);

// The pointer moved to a point of the screen, then a press and release of
// the button there (1 left, 3 right).
bool clickAt(juce::Point<int> screen, int button = 1);

} // namespace vexlo::test::xinput
