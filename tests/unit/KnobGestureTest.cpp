// Knobs and faders turned by the mouse and the keyboard in a real window:
// what the control shows, what its node of the shipped preset holds, and the
// bytes that reach the card.
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/LevelMeter.h"
#include "device/SendQueue.h"
#include "interface/controls/CommonKnob.h"
#include "support/ControlSupport.h"
#include "support/GestureSupport.h"
#include "support/KnobSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace NsVexlo;
using namespace vexlo::test;
using namespace vexlo::test::gesture;

namespace
{

// F0 00 02 4E, the Aurel card's id 4142 as 20 2E, the parameter number's two
// bytes, then the value: one byte, or the count 02 and two bytes.
Bytes oneByte(int nrpn, juce::uint8 v)
{
    return { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, static_cast<juce::uint8>(nrpn >> 8), static_cast<juce::uint8>(nrpn & 0xFF),
             v, 0xF7 };
}
Bytes twoBytes(int nrpn, juce::uint8 high, juce::uint8 low)
{
    return { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, static_cast<juce::uint8>(nrpn >> 8), static_cast<juce::uint8>(nrpn & 0xFF),
             0x02, high, low, 0xF7 };
}

enum class Gesture
{
    dragTo,  // display value
    clickAt, // display value
    wheel,   // notches
    keyUp,   // the slider's own direction (down in display units when inverted)
    keyDown,
    type,
};

// The knobs sit on a stage window; the card is connected (the shared fixture).
// Keys and typing take the display's keyboard focus: these run alone.
class KnobInWindow : public CardFixture
{
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        gLevelMeter = {};
    }

    void TearDown() override
    {
        gLevelMeter = {};
        CardFixture::TearDown();
    }

    juce::ValueTree node(int section, int id) { return ctl(section, id); }

    // The knob on a stage of its own, bound as the binding binds it.
    std::unique_ptr<CommonKnob> showKnob(int index, juce::Array<juce::ValueTree> nodes)
    {
        auto knob = makeMixerKnob(index);
        bindKnob(*knob, std::move(nodes));
        stage = std::make_unique<Stage>();
        stage->addAndMakeVisible(*knob);
        knob->setBounds(mixerKnobCell(index).withPosition(20, 20));
        stage->show();
        return knob;
    }

    void perform(CommonKnob& knob, Gesture gesture, double amount, const char* typed = "")
    {
        auto& s = *knob.slider;
        const double sign = s.isSignInverted() ? -1.0 : 1.0;
        const auto centre = s.getLocalBounds().toFloat().getCentre();
        switch (gesture)
        {
            case Gesture::dragTo: dragSliderTo(s, amount * sign); break;
            case Gesture::clickAt: clickSliderAt(s, amount * sign); break;
            case Gesture::wheel: wheel(s, centre, static_cast<int>(amount)); break;
            case Gesture::keyUp:
            case Gesture::keyDown:
                focusByClick(s);
                EXPECT_TRUE(s.hasKeyboardFocus(false));
                EXPECT_TRUE(key(s, juce::KeyPress(gesture == Gesture::keyUp ? juce::KeyPress::upKey
                                                                                       : juce::KeyPress::downKey)));
                break;
            case Gesture::type:
            {
                auto* box = valueBoxOf(s);
                ASSERT_NE(box, nullptr);
                click(*box, box->getLocalBounds().toFloat().getCentre());
                ASSERT_NE(box->getCurrentTextEditor(), nullptr);
                type(s, typed);
                // The editor hands its Return on through the message loop.
                EXPECT_TRUE(runLoopUntil([box] { return box->getCurrentTextEditor() == nullptr; }, waitLimitMs()));
                break;
            }
        }
    }

    // A click where the value already is gives the slider the keyboard focus
    // and leaves the value as it was.
    static void focusByClick(juce::Slider& s)
    {
        const bool linear = s.getSliderStyle() == juce::Slider::LinearVertical
                            || s.getSliderStyle() == juce::Slider::LinearHorizontal;
        if (linear)
            clickSliderAt(s, s.getValue());
        else
            click(s, s.getLocalBounds().toFloat().getCentre());
    }

    static juce::String shown(CommonKnob& knob)
    {
        auto* box = valueBoxOf(*knob.slider);
        return box != nullptr ? box->getText() : juce::String("(no text box)");
    }

    // Built anew for each knob shown; the knob goes before it.
    std::unique_ptr<Stage> stage;
};

struct Case
{
    const char* what;
    int knob, section, id;
    float start;
    Gesture gesture;
    double amount;
    const char* typed;
    const char* shows;
    float holds;
    Bytes bytes;
};

} // namespace

TEST_F(KnobInWindow, EachGestureSnapsWritesAndSendsTheCardsValue)
{
    constexpr int common = 0, mode = 1;
    using G = Gesture;
    const Case cases[] = {
        // "MIC1": below -18 dB onto -42, -30, -18; card value an index into the gain steps.
        { "MIC1 dragged to -27 snaps to -30", 0, common, 1, 0, G::dragTo, -27, "", "-oo", -30, oneByte(0x7B71, 0x00) },
        { "MIC1 dragged to -21 snaps to -18", 0, common, 1, 0, G::dragTo, -21, "", "-18 dB", -18, oneByte(0x7B71, 0x01) },
        { "MIC1 wheel up from -30 lands on -27 and goes on to -18", 0, common, 1, -30, G::wheel, 1, "", "-18 dB", -18,
          oneByte(0x7B71, 0x01) },
        { "MIC1 above -18 keeps the slider's value", 0, common, 1, 0, G::dragTo, 12, "", "12 dB", 12,
          oneByte(0x7B71, 0x0B) },
        // "HP": multiples of 3 down to -30, then of 30; card value an index into the curve.
        { "HP dragged to -20 becomes -21", 2, common, 3, 0, G::dragTo, -20, "", "-21 dB", -21, oneByte(0x7B0F, 0x04) },
        { "HP dragged to -35 becomes -30", 2, common, 3, 0, G::dragTo, -35, "", "-30 dB", -30, oneByte(0x7B0F, 0x01) },
        { "HP wheel down from -32 to -33 goes to -60, the slider at its lowest", 2, common, 3, -32, G::wheel, -1, "",
          "-oo", -60, oneByte(0x7B0F, 0x00) },
        { "HP at its lowest position writes its off value, not -36", 2, common, 3, -35, G::keyDown, 0, "", "-oo", -60,
          oneByte(0x7B0F, 0x00) },
        // Voice-over "Value": an inverted slider 6..54 holding -6..-54 dB.
        { "Value dragged to -44 snaps to -42", 17, common, 53, -12, G::dragTo, -44, "", "-42 dB", -42,
          oneByte(0x7B2D, 0x7D) },
        { "Value stepped down from -44 goes to -48", 17, common, 53, -44, G::keyUp, 0, "", "-48 dB", -48,
          oneByte(0x7B2D, 0x7E) },
        { "Value dragged to -31 snaps to -30", 17, common, 53, -12, G::dragTo, -31, "", "-30 dB", -30,
          oneByte(0x7B2D, 0x77) },
        { "Value stepped down from -30 to -31 goes to -33", 17, common, 53, -30, G::keyUp, 0, "", "-33 dB", -33,
          oneByte(0x7B2D, 0x79) },
        { "Value at its lowest end writes its off value -119", 17, common, 53, -53, G::keyUp, 0, "", "-oo", -119,
          oneByte(0x7B2D, 0x7F) },
        { "Value at its other end", 17, common, 53, -7, G::keyDown, 0, "", "-6 dB", -6, oneByte(0x7B2D, 0x00) },
        { "Value typed as -20 dB sets the inverted slider to 20", 17, common, 53, -12, G::type, 0, "-20 dB", "-20 dB",
          -20, oneByte(0x7B2D, 0x65) },
        // "Ratio": grid 9.8 + 0.9 k, then 10.7 + 0.3 k, then the card's 128 / (128 - c).
        { "Ratio dragged to 10.2 snaps to 9.8, stored as 128/13", 23, mode, 27, 4, G::dragTo, 10.2, "", "9.8 : 1",
          128.0f / 13, oneByte(0x7B27, 0x73) },
        { "Ratio clicked at 10.2 lands as a drag does", 23, mode, 27, 4, G::clickAt, 10.2, "", "9.8 : 1", 128.0f / 13,
          oneByte(0x7B27, 0x73) },
        { "Ratio stepped up from 10.1 to 10.2 goes to 10.7, stored as 128/12", 23, mode, 27, 10.1f, G::keyUp, 0, "",
          "10.7 : 1", 128.0f / 12, oneByte(0x7B27, 0x74) },
        { "Ratio at its top stores the node's end", 23, mode, 27, 10.9f, G::keyUp, 0, "", "+oo", 128,
          oneByte(0x7B27, 0x7F) },
        // "Time": grid 1455 + 145 k, then 1778 + 222 k, then the card's 256000 / (2160 - 16 c).
        { "Time dragged to 1500 snaps to 1455, stored as 256000/176", 16, common, 52, 1000, G::dragTo, 1500, "",
          "1455 ms", 256000.0f / 176, oneByte(0x7B2A, 0x7C) },
        { "Time wheel up from 1500 goes to 1600", 16, common, 52, 1500, G::wheel, 1, "", "1600 ms", 1600,
          oneByte(0x7B2A, 0x7D) },
        { "Time dragged to 1900 snaps to 2000", 16, common, 52, 1000, G::dragTo, 1900, "", "2000 ms", 2000,
          oneByte(0x7B2A, 0x7F) },
        { "Time wheel down from 1900 goes to 1778, stored as 256000/144", 16, common, 52, 1900, G::wheel, -1, "",
          "1778 ms", 256000.0f / 144, oneByte(0x7B2A, 0x7E) },
        { "Time stepped down below 1455 moves to the card's next value", 16, common, 52, 256000.0f / 176, G::keyDown, 0,
          "", "1333 ms", 256000.0f / 192, oneByte(0x7B2A, 0x7B) },
        { "Delay stepped up moves to the card's next value, not back to 200", 15, common, 51, 200, G::keyUp, 0, "",
          "203 ms", 256000.0f / 1264, oneByte(0x7B29, 0x50) },
        // Typed text goes to the card value nearest to it, in either direction.
        { "Delay at 200 typed as 201 stays at 200, the card's nearest", 15, common, 51, 200, G::type, 0, "201", "200 ms",
          200, oneByte(0x7B29, 0x4F) },
        { "Delay at 200 typed as 202 goes to 202.53", 15, common, 51, 200, G::type, 0, "202", "203 ms",
          256000.0f / 1264, oneByte(0x7B29, 0x50) },
        { "HP typed as -35 goes to the nearer -30, not down to -60", 2, common, 3, 0, G::type, 0, "-35", "-30 dB", -30,
          oneByte(0x7B0F, 0x01) },
        { "Time typed as 1500 goes to the nearer 1455, not up to 1600", 16, common, 52, 1000, G::type, 0, "1500",
          "1455 ms", 256000.0f / 176, oneByte(0x7B2A, 0x7C) },
        { "Boost goes through its own node's converters", 25, mode, 29, 4, G::keyUp, 0, "", "5 dB", 35.0f * 18 / 127,
          oneByte(0x7B28, 0x23) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSendQueue.removeAllChildren(nullptr);
        auto bound = node(c.section, c.id);
        bound.setProperty(idValue, c.start, nullptr);
        auto knob = showKnob(c.knob, { bound });

        perform(*knob, c.gesture, c.amount, c.typed);

        EXPECT_EQ(shown(*knob), c.shows);
        EXPECT_NEAR(static_cast<float>(bound[idValue]), c.holds, 0.001f);
        ASSERT_EQ(gSendQueue.getNumChildren(), 1);
        EXPECT_EQ(sendToCard(), std::vector<Bytes> { c.bytes });
        leave(*knob);
    }
}

TEST_F(KnobInWindow, SharedIntensityWritesTheHarmonyNodeWhileHarmonyIsOn)
{
    struct Row
    {
        int harmony;
        int written, untouched;
        Bytes bytes;
    };
    // Node 46 sends one byte 0..100; node 38 two bytes of 0..16383 (30 % = 4915 = 26 33).
    const Row rows[] = { { 127, 46, 38, oneByte(0x7B7D, 0x1E) }, { 0, 38, 46, twoBytes(0x7B7E, 0x26, 0x33) } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.harmony);
        node(1, 45).setProperty(idValue, r.harmony, nullptr);
        node(1, 38).setProperty(idValue, 10, nullptr);
        node(1, 46).setProperty(idValue, 10, nullptr);
        auto knob = showKnob(12, { node(1, 38), node(1, 46) });

        dragSliderTo(*knob->slider, 30);

        EXPECT_EQ(shown(*knob), "30 ");
        EXPECT_EQ(static_cast<float>(node(1, r.written)[idValue]), 30.0f);
        EXPECT_EQ(static_cast<float>(node(1, r.untouched)[idValue]), 10.0f);
        EXPECT_EQ(sendToCard(), std::vector<Bytes> { r.bytes });
        leave(*knob);
    }
}

TEST_F(KnobInWindow, SecondChangeBeforeTheSendReplacesTheFirst)
{
    auto mic = node(0, 1);
    auto knob = showKnob(0, { mic });
    const auto centre = knob->slider->getLocalBounds().toFloat().getCentre();

    wheel(*knob->slider, centre, 1);
    wheel(*knob->slider, centre, 1);

    EXPECT_EQ(shown(*knob), "6 dB");
    EXPECT_EQ(static_cast<float>(mic[idValue]), 6.0f);
    ASSERT_EQ(gSendQueue.getNumChildren(), 1);
    // 6 dB is gain step 25, index 9 of the steps.
    EXPECT_EQ(sendToCard(), std::vector<Bytes> { oneByte(0x7B71, 0x09) });
}

TEST_F(KnobInWindow, DoubleClickAndAltClickReturnToTheDefault)
{
    for (const bool alt : { false, true })
    {
        SCOPED_TRACE(alt ? "alt+click" : "double-click");
        auto mic = node(0, 1);
        mic.setProperty(idValue, 12, nullptr);
        auto knob = showKnob(0, { mic });
        const auto centre = knob->slider->getLocalBounds().toFloat().getCentre();
        if (alt)
            click(*knob->slider, centre, juce::ModifierKeys(juce::ModifierKeys::altModifier));
        else
            doubleClick(*knob->slider, centre);

        EXPECT_EQ(shown(*knob), "0 dB");
        EXPECT_EQ(static_cast<float>(mic[idValue]), 0.0f);
        // 0 dB is gain step 19, index 7.
        EXPECT_EQ(sendToCard(), std::vector<Bytes> { oneByte(0x7B71, 0x07) });
        leave(*knob);
    }
}

TEST_F(KnobInWindow, UnboundKnobMovesButWritesAndQueuesNothing)
{
    const auto before = host.getState().createCopy();
    auto knob = showKnob(0, {});
    knob->slider->setValue(12, juce::dontSendNotification);

    doubleClick(*knob->slider, knob->slider->getLocalBounds().toFloat().getCentre());

    EXPECT_EQ(knob->slider->getValue(), 0.0);
    EXPECT_EQ(gSendQueue.getNumChildren(), 0);
    EXPECT_TRUE(host.getState().isEquivalentTo(before));
    leave(*knob);
}

TEST_F(KnobInWindow, CtrlClickOnTheMeterSwitchesPollingOffAndOnAgain)
{
    auto meter = showKnob(18, {});
    auto& s = *meter->slider;
    int presses = 0;
    s.onDragStart = [&presses] { ++presses; };
    // The meter's slider reaches far beyond the knob, which shows the top of its ring.
    const auto centre = s.getLocalPoint(meter.get(), meter->getLocalBounds().getCentre()).toFloat();
    using M = juce::ModifierKeys;

    TimerForPeak peak;
    auto levelRequests = [this] {
        int n = 0;
        for (const auto& m : card->received())
            n += m.bytes() == Bytes { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7F, 0x00, 0xF7 } ? 1 : 0;
        return n;
    };
    auto requestsWithin = [&](int ms) {
        card->clearReceived();
        peak.startTimer(TimerForPeak::kFastPeriod);
        runLoopUntil([] { return false; }, ms);
        peak.stopTimer();
        return levelRequests();
    };

    click(s, centre, M(M::ctrlModifier | M::leftButtonModifier));
    EXPECT_FALSE(gLevelMeter.meterOn);
    EXPECT_EQ(requestsWithin(300), 0);

    click(s, centre, M(M::rightButtonModifier)); // a plain right-click changes nothing
    EXPECT_FALSE(gLevelMeter.meterOn);

    click(s, centre, M(M::ctrlModifier | M::rightButtonModifier));
    EXPECT_TRUE(gLevelMeter.meterOn);
    EXPECT_GT(requestsWithin(300), 0);

    click(s, centre, M(M::leftButtonModifier)); // and a plain click neither
    EXPECT_TRUE(gLevelMeter.meterOn);

    // Every press still went on to the slider's own handling.
    EXPECT_EQ(presses, 4);
    // The meter is not bound to anything: nothing queued, nothing written.
    EXPECT_EQ(gSendQueue.getNumChildren(), 0);
    leave(*meter);
}
