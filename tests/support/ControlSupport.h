#pragma once

#include "device/Host.h"
#include "support/SimulatedCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace vexlo::test
{
using Bytes = std::vector<juce::uint8>;

// The preset the application ships, as a state tree.
juce::ValueTree loadShippedPreset();

//==============================================================================
// Input as the windowing system delivers it, through the window's peer of the
// component (which must be on the desktop). Positions are the component's own;
// the modifier keys are the mouse buttons and keys held during the event.
void mouseThroughPeer(juce::Component& c, juce::Point<int> local, juce::ModifierKeys mods);
// A move to the point, then the press of the buttons in mods (with its keys held).
void pressThroughPeer(juce::Component& c, juce::Point<int> local,
                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
void releaseThroughPeer(juce::Component& c, juce::Point<int> local, juce::ModifierKeys keys = {});
// Lets go of every key.
void releaseKeys(juce::Component& c);
// Press and release at the component's centre, then the keys go; runs the
// message loop after.
void clickCentre(juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

// Files dragged in from another application and dropped at a point of the
// component: the peer's drag-over and drop, as the platform layer calls them.
void dropFilesThroughPeer(juce::Component& c, juce::Point<int> local, const juce::StringArray& files);

// Runs the message loop for a while, so asynchronous notifications arrive.
void settle(int milliseconds = 30);
// Runs the loop until everything posted before the call has been handled.
bool runPostedMessages();

//==============================================================================
// The popup menu on the screen (shown with showMenuAsync).
struct ShownMenuItem
{
    juce::String text;
    bool ticked = false;
};
// Waits for a menu to show and lists its items; empty when none showed
// (within the given time, or the wait deadline when none is given).
std::vector<ShownMenuItem> shownMenuItems(int timeoutMs = -1);
// Clicks the item with this text as a user does (over it, press, release);
// false when no menu or no such item is showing.
bool pickShownMenuItem(const juce::String& text);
bool isMenuShowing();
void dismissShownMenus();
// The menu windows on the screen, the outermost first.
std::vector<juce::Component*> shownMenuWindows();

//==============================================================================
// A window on the desktop holding the components under test.
class Stage : public juce::Component
{
public:
    explicit Stage(int width = 600, int height = 300);
    ~Stage() override;

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    // Puts the window on the screen and waits until it shows and has the focus.
    void show();
};

// Answers every message box and keeps its text.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();

    juce::StringArray messages;
    juce::StringArray titles;
    std::vector<juce::MessageBoxIconType> kinds;
};

//==============================================================================
// The device link over a simulated Aurel card that is connected and
// synchronised, with sending enabled and the shipped preset as its state.
// View hooks record the messages the link shows.
class CardFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A control node of the Aurel slot: section 0 or mode 1..5.
    juce::ValueTree ctl(int section, int id);

    // Sends everything queued and returns the messages the card received.
    std::vector<Bytes> sendToCard();

    ScopedSimulatedCard card;
    NsVexlo::Host host;
    juce::StringArray shownMessages;
};

} // namespace vexlo::test
