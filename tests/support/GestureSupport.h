#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whole gestures (clicks, double-clicks, drags, wheel notches, keys, typing)
// delivered to components on the desktop through their window's peer, as the
// windowing system delivers them: the keys held are recorded where the
// framework reads them before each event, and the mouse first moves to where
// it presses. The gestures keep a clock of their own, each a second after the
// last, so that two gestures never count as one double-click; do not mix them
// with helpers that stamp events with the wall clock. Points are in the given
// component's coordinates.
namespace vexlo::test::gesture
{
// The mouse moves to the point without a button held.
void moveTo(juce::Component& c, juce::Point<float> local);
// The mouse leaves the component's window.
void leave(juce::Component& c);

// One press and release; buttons and keys together in mods (left button when
// mods holds no button).
void click(juce::Component& c, juce::Point<float> local, juce::ModifierKeys mods = {});
// Two clicks in quick succession at one point.
void doubleClick(juce::Component& c, juce::Point<float> local, juce::ModifierKeys keys = {});
// Press, move in a few steps, release.
void drag(juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys keys = {});
// Wheel notches as the X server reports them (positive: away from the user).
void wheel(juce::Component& c, juce::Point<float> local, int notches);

// A key press, sent to whatever has the keyboard focus in the component's window.
bool key(juce::Component& c, const juce::KeyPress& k);
// The characters of a text, one key press each, then Return.
void type(juce::Component& c, const juce::String& text);

//==============================================================================
// A slider moved by the mouse as a user would, to the position of a value: a
// drag from where it is, or a click straight at the value's place (faders).
void dragSliderTo(juce::Slider& s, double value);
void clickSliderAt(juce::Slider& s, double value);

// The slider's value text box (a child of the slider), or null.
juce::Label* valueBoxOf(juce::Slider& s);

} // namespace vexlo::test::gesture
