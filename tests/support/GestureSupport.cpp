/*
 * Turns each gesture into a timed series of events on the window's peer. The mouse gestures
 * resolve a component point to a peer and a position in its window, take a start time from one
 * shared clock, send events at fixed offsets from it and then clear the recorded modifiers. The
 * slider helpers work out points from values and go through drag and click. A component without a
 * peer gets no events; only key reports that, by returning false.
 */
#include "support/GestureSupport.h"

#include <algorithm>

namespace vexlo::test::gesture
{
namespace
{
using Type = juce::MouseInputSource::InputSourceType;
constexpr float kNotch = 50.0f / 256.0f; // one wheel click of the X server

juce::int64 lastTime = 0;

// Moves on at least 1000 ms per gesture, so it can run ahead of real time: two calls at 5000 give
// 5000 and 6000. Offsets within a gesture are not stored back, so a gesture has to stay shorter
// than that: a drag ends at +60, a wheel turn at +20 per notch.
juce::int64 nextGestureTime()
{
    lastTime = std::max(lastTime + 1000, juce::Time::currentTimeMillis());
    return lastTime;
}

struct Target
{
    juce::ComponentPeer* peer = nullptr;
    juce::Point<float> at;
};

// Leaves peer null for a component in no window; send does not check, so callers test it first.
Target inPeer(juce::Component& c, juce::Point<float> local)
{
    Target t;
    t.peer = c.getPeer();
    if (t.peer != nullptr)
        t.at = t.peer->getComponent().getLocalPoint(&c, local);
    return t;
}

// The windowing layer records the modifiers (keys and buttons) before it
// hands an event on; the framework reads the keys from there.
void send(const Target& t, juce::ModifierKeys mods, juce::int64 time)
{
    juce::ModifierKeys::currentModifiers = mods;
    t.peer->handleMouseEvent(Type::mouse, t.at, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, time);
}

juce::ModifierKeys keysOnly(juce::ModifierKeys mods) { return mods.withoutMouseButtons(); }

// Keeps a button the caller chose, such as the right one; keys alone get the left button added.
juce::ModifierKeys withButton(juce::ModifierKeys mods)
{
    return mods.isAnyMouseButtonDown() ? mods : mods.withFlags(juce::ModifierKeys::leftButtonModifier);
}

void pressAndRelease(const Target& t, juce::ModifierKeys mods, juce::int64 time)
{
    send(t, keysOnly(mods), time);
    send(t, withButton(mods), time + 10);
    send(t, keysOnly(mods), time + 30);
}

void done() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
} // namespace

void moveTo(juce::Component& c, juce::Point<float> local)
{
    const auto t = inPeer(c, local);
    if (t.peer == nullptr)
        return;
    send(t, {}, nextGestureTime());
    done();
}

void leave(juce::Component& c)
{
    if (auto* peer = c.getPeer())
        moveTo(peer->getComponent(), { -50.0f, -50.0f });
}

void click(juce::Component& c, juce::Point<float> local, juce::ModifierKeys mods)
{
    const auto t = inPeer(c, local);
    if (t.peer == nullptr)
        return;
    pressAndRelease(t, mods, nextGestureTime());
    done();
}

void doubleClick(juce::Component& c, juce::Point<float> local, juce::ModifierKeys keys)
{
    const auto t = inPeer(c, local);
    if (t.peer == nullptr)
        return;
    const auto time = nextGestureTime();
    pressAndRelease(t, keys, time);
    pressAndRelease(t, keys, time + 100);
    done();
}

void drag(juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys keys)
{
    const auto start = inPeer(c, from);
    if (start.peer == nullptr)
        return;
    // Both ends become window positions before the first event, so a component that moves while
    // dragged does not shift the target.
    const auto end = inPeer(c, to);
    auto time = nextGestureTime();
    send(start, keysOnly(keys), time);
    send(start, withButton(keys), time += 10);
    constexpr int steps = 4;
    for (int i = 1; i <= steps; ++i)
    {
        Target step = start;
        // From x 10 to 50 the moves land on 20, 30, 40 and 50: the last is already the end, so the
        // release adds no movement.
        step.at = start.at + (end.at - start.at) * (static_cast<float>(i) / steps);
        send(step, withButton(keys), time += 10);
    }
    send(end, keysOnly(keys), time + 10);
    done();
}

void wheel(juce::Component& c, juce::Point<float> local, int notches)
{
    const auto t = inPeer(c, local);
    if (t.peer == nullptr)
        return;
    auto time = nextGestureTime();
    send(t, {}, time);
    juce::MouseWheelDetails wheel {};
    // The sign picks the direction and the loop takes the count: -3 sends three equal negative
    // turns, 0 only the move.
    wheel.deltaY = notches > 0 ? kNotch : -kNotch;
    for (int i = 0; i < std::abs(notches); ++i)
        t.peer->handleMouseWheel(Type::mouse, t.at, time += 20, wheel);
    done();
}

bool key(juce::Component& c, const juce::KeyPress& k)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return false;
    juce::ModifierKeys::currentModifiers = k.getModifiers();
    const bool used = peer->handleKeyPress(k);
    done();
    return used;
}

void type(juce::Component& c, const juce::String& text)
{
    for (auto ch : text)
        key(c, juce::KeyPress(static_cast<int>(ch), {}, ch));
    key(c, juce::KeyPress(juce::KeyPress::returnKey));
}

//==============================================================================
namespace
{
bool isLinear(const juce::Slider& s)
{
    const auto style = s.getSliderStyle();
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical;
}

// For linear styles only, as the position runs along the track; clickSliderAt does not check the
// style.
juce::Point<float> placeOf(juce::Slider& s, double value)
{
    const auto centre = s.getLocalBounds().toFloat().getCentre();
    const float pos = s.getPositionOfValue(value);
    return s.getSliderStyle() == juce::Slider::LinearHorizontal ? juce::Point<float>(pos, centre.y)
                                                                : juce::Point<float>(centre.x, pos);
}
} // namespace

void dragSliderTo(juce::Slider& s, double value)
{
    if (isLinear(s))
    {
        drag(s, placeOf(s, s.getValue()), placeOf(s, value));
        return;
    }
    // A drag straight up turns the knob up by the drag's share of the sensitivity.
    const auto centre = s.getLocalBounds().toFloat().getCentre();
    const double share = s.valueToProportionOfLength(value) - s.valueToProportionOfLength(s.getValue());
    // From proportion 0.25 to 0.75 with a sensitivity of 250 this is 125 pixels, subtracted below
    // because y grows downwards. Whole pixels mean the value reached can be slightly off.
    const float dy = static_cast<float>(std::round(share * s.getMouseDragSensitivity()));
    drag(s, centre, centre.translated(0.0f, -dy));
}

void clickSliderAt(juce::Slider& s, double value) { click(s, placeOf(s, value)); }

juce::Label* valueBoxOf(juce::Slider& s)
{
    for (auto* child : s.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}

} // namespace vexlo::test::gesture
