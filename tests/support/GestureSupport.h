#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexlo::test
{
// Mouse and keyboard input delivered to components on the desktop through
// their window's peer, as the windowing system delivers it: key modifiers are
// recorded where the framework reads them before each event, every gesture
// gets a time of its own (a second after the last one, so that two gestures
// never count as a double-click), and the mouse first moves to where it
// presses. Points are in the given component's coordinates.

// The mouse moves to the point without a button held.
void moveThroughPeer(juce::Component& c, juce::Point<float> local);
// The mouse leaves the component's window.
void leaveThroughPeer(juce::Component& c);

// One press and release; buttons and keys together in mods (left button when
// mods holds no button).
void pressThroughPeer(juce::Component& c, juce::Point<float> local, juce::ModifierKeys mods = {});
// Two presses in quick succession at one point.
void doubleClickThroughPeer(juce::Component& c, juce::Point<float> local, juce::ModifierKeys keys = {});
// Press, move in a few steps, release.
void dragThroughPeer(juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys keys = {});
// Wheel notches as the X server reports them (positive: away from the user).
void wheelThroughPeer(juce::Component& c, juce::Point<float> local, int notches);

// A key press, sent to whatever has the keyboard focus in the component's window.
bool keyThroughPeer(juce::Component& c, const juce::KeyPress& key);
// The characters of a text, one key press each, then Return.
void typeThroughPeer(juce::Component& c, const juce::String& text);

// Puts the component on the desktop at the given bounds and waits until it
// shows; false when it did not within two seconds.
bool showOnDesktop(juce::Component& c, juce::Rectangle<int> bounds);

//==============================================================================
// A slider moved by the mouse as a user would, to the position of a value: a
// drag from where it is, or a click straight at the value's place (faders).
void dragSliderTo(juce::Slider& s, double value);
void clickSliderAt(juce::Slider& s, double value);

// The slider's value text box (a child of the slider), or null.
juce::Label* valueBoxOf(juce::Slider& s);

} // namespace vexlo::test
