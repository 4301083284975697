// What knobs and faders draw and print, and how a knob lays out its caption
// and slider; the hover-only value text in a real window.
#include "device/Constants.h"
#include "device/AssetLocation.h"
#include "interface/controls/CommonKnob.h"
#include "interface/controls/MySlider.h"
#include "interface/look/UiScale.h"
#include "support/ControlSupport.h"
#include "support/GestureSupport.h"
#include "support/KnobSupport.h"
#include "support/LookSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NsVexlo;
using namespace vexlo::test;
using juce::Colour;
using juce::Slider;

namespace
{
const Colour kRing { 0xFFFF0000 }, kArc { 0xFF00FF00 }, kPointer { 0xFF0000FF }, kTrack { 0xFF00FF00 },
    kTrackBack { 0xFFFF0000 };

juce::Image paintOf(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds(), false, 1.0f); }

// A 100 x 100 knob without glow, in colours easy to tell apart.
std::unique_ptr<MySlider> testKnob(double value, int drawKind = 0)
{
    auto s = std::make_unique<MySlider>(Slider::RotaryVerticalDrag, Slider::NoTextBox);
    s->setRange(0, 100, 1);
    s->setValue(value, juce::dontSendNotification);
    s->setColour(Slider::rotarySliderOutlineColourId, kRing);
    s->setColour(Slider::rotarySliderFillColourId, kArc);
    s->setPointerColour(kPointer);
    s->setGlow(false);
    s->drawKind = drawKind;
    s->setSize(100, 100);
    return s;
}

// The pixel at radius r and angle a (0 at 12 o'clock, clockwise) around the centre.
Colour at(const juce::Image& image, float r, float a)
{
    const float x = 50.0f + r * std::sin(a), y = 50.0f - r * std::cos(a);
    return image.getPixelAt(juce::roundToInt(x), juce::roundToInt(y));
}

std::unique_ptr<MySlider> testFader(Slider::SliderStyle style, double value, int drawKind, int w, int h)
{
    auto s = std::make_unique<MySlider>(style, Slider::NoTextBox);
    s->setRange(0, 100, 1);
    s->setValue(value, juce::dontSendNotification);
    s->setColour(Slider::trackColourId, kTrack);
    s->setColour(Slider::backgroundColourId, kTrackBack);
    s->rotary = false;
    s->drawKind = drawKind;
    s->setSize(w, h);
    return s;
}
} // namespace

TEST(KnobLook, RingArcAndPointerWhereTheValuePutsThem)
{
    ScopedUiScale scale(1.0f);
    // Radius 31, inner edge 27.3; the arc sweeps 0.83 of a turn about 12 o'clock.
    constexpr float band = 29.0f, pi = juce::MathConstants<float>::pi;
    const float start = -pi * 0.83f;
    struct Case
    {
        const char* what;
        double value;
        int drawKind;
        float angle;
        Colour expected;
    };
    const Case cases[] = {
        { "at the minimum the ring has no arc", 0, 0, start + 0.1f, kRing },
        { "half way the arc reaches 12 o'clock", 50, 0, -0.2f, kArc },
        { "and ends there", 50, 0, 0.2f, kRing },
        { "at the maximum the arc covers the ring", 100, 0, -start - 0.1f, kArc },
        { "no ring below the sweep", 50, 0, pi, juce::Colours::transparentBlack },
        { "centred at its middle: no arc left", 50, 41, -0.2f, kRing },
        { "centred at its middle: no arc right", 50, 41, 0.2f, kRing },
        { "centred below the middle grows counter-clockwise", 25, 41, -0.6f, kArc },
        { "and not clockwise", 25, 41, 0.2f, kRing },
        { "centred above the middle grows clockwise", 75, 41, 0.6f, kArc },
    };
    for (const auto& c : cases)
    {
        auto s = testKnob(c.value, c.drawKind);
        EXPECT_TRUE(nearColour(at(paintOf(*s), band, c.angle), c.expected, 8)) << c.what;
    }

    // The pointer sits inside the ring, from radius 22.6 to 14 at the value's angle.
    for (const double value : { 0.0, 50.0, 80.0 })
    {
        auto s = testKnob(value);
        const auto image = paintOf(*s);
        const float angle = start + static_cast<float>(value / 100.0) * 2.0f * pi * 0.83f;
        EXPECT_TRUE(nearColour(at(image, 18.0f, angle), kPointer, 60)) << value;
        EXPECT_FALSE(nearColour(at(image, 18.0f, angle + 0.5f), kPointer, 60)) << value;
    }
}

TEST(KnobLook, GlowAroundTheKnobArcOnly)
{
    ScopedUiScale scale(1.0f);
    auto knob = testKnob(50);
    EXPECT_EQ(at(paintOf(*knob), 34.0f, -0.8f).getAlpha(), 0);
    knob->setGlow(true);
    EXPECT_GT(at(paintOf(*knob), 34.0f, -0.8f).getAlpha(), 0);
    EXPECT_EQ(at(paintOf(*knob), 34.0f, 0.8f).getAlpha(), 0); // only around the arc
}

TEST(KnobLook, FaderFillsFromItsEndOrItsMiddleAndCarriesTheCap)
{
    ScopedUiScale scale(1.0f);
    // Vertical 40 x 200: track x 18.6 to 21.4, y 30 to 170, middle at 100; cap 28 high.
    struct Case
    {
        const char* what;
        double value;
        int drawKind;
        int y;
        Colour expected;
    };
    const Case cases[] = {
        { "a quarter from the middle down", 25, 19, 110, kTrack },
        { "nothing above the middle", 25, 19, 95, kTrackBack },
        { "nothing below the quarter", 25, 19, 155, kTrackBack },
        { "a quarter from the middle up", 75, 21, 90, kTrack },
        { "nothing below the middle", 75, 21, 105, kTrackBack },
        { "a plain fader fills from the bottom", 50, 22, 160, kTrack },
        { "up to its value", 50, 22, 80, kTrackBack },
    };
    for (const auto& c : cases)
    {
        auto s = testFader(Slider::LinearVertical, c.value, c.drawKind, 40, 200);
        EXPECT_TRUE(nearColour(paintOf(*s).getPixelAt(20, c.y), c.expected, 8)) << c.what;
    }

    // The cap is centred on the value and shows the image's bright middle line.
    const auto cap = loadAssetImage("ui/fader/fader.jpg", false);
    ASSERT_TRUE(cap.isValid());
    const auto middle = cap.getPixelAt(cap.getWidth() / 2, cap.getHeight() / 2);
    auto vertical = testFader(Slider::LinearVertical, 25, 19, 40, 200);
    EXPECT_TRUE(nearColour(paintOf(*vertical).getPixelAt(20, 135), middle, 40));
    EXPECT_FALSE(nearColour(paintOf(*vertical).getPixelAt(20, 160), middle, 40));

    // Horizontal 200 x 40: track from x 16.8, 166 long; half way the fill ends at 99.8.
    const auto capH = loadAssetImage("ui/fader/faderHor.jpg", false);
    auto horizontal = testFader(Slider::LinearHorizontal, 50, 0, 200, 40);
    const auto image = paintOf(*horizontal);
    EXPECT_TRUE(nearColour(image.getPixelAt(40, 20), kTrack, 8));
    EXPECT_TRUE(nearColour(image.getPixelAt(160, 20), kTrackBack, 8));
    EXPECT_TRUE(nearColour(image.getPixelAt(100, 20), capH.getPixelAt(capH.getWidth() / 2, capH.getHeight() / 2), 40));
}

TEST(KnobLook, ValueTextsWithSuffixEndTextsAndSign)
{
    struct Case
    {
        int knob;
        double value;
        const char* text;
    };
    const Case cases[] = {
        { 17, 54, "-oo" },          // inverted "Value", its maximum shown as -oo
        { 17, 20, "-20 dB" },
        { 0, -30, "-oo" },          // "MIC1" at its minimum
        { 0, -27, "-27 dB" },
        { 16, 1999.99995, "2000 ms" }, // just below the maximum prints as the maximum
        { 23, 2.5, "2.5 : 1" },
        { 23, 11, "+oo" },
        { 12, 30, "30 " },          // empty suffix
        { 6, 0, "0 dB" },           // inverted zero has no sign
        { 5, 6.2, "6.2 kHz" },
    };
    for (const auto& c : cases)
    {
        auto knob = makeMixerKnob(c.knob);
        EXPECT_EQ(knob->slider->getTextFromValue(c.value), c.text) << c.knob << " " << c.value;
    }

    auto value = makeMixerKnob(17);
    EXPECT_EQ(value->slider->getValueFromText("-20 dB"), 20.0);
    EXPECT_EQ(value->slider->getValueFromText("-7.5"), 7.5);
    EXPECT_EQ(makeMixerKnob(0)->slider->getValueFromText("12 dB"), 12.0);
}

TEST(KnobLook, CaptionAndSliderLaidOutByTheRatios)
{
    ScopedUiScale scale(1.0f);
    CommonKnob knob("MIC1", -36, 6);
    knob.setSize(100, 100);
    EXPECT_EQ(knob.label->getBounds(), juce::Rectangle<int>(0, 90, 100, 10));
    EXPECT_EQ(knob.label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(knob.slider->getBounds(), juce::Rectangle<int>(0, 0, 100, 90));
    EXPECT_EQ(knob.slider->getTextBoxWidth(), 54);
    EXPECT_EQ(knob.slider->getTextBoxHeight(), 12);

    knob.setLabelOnTop(true);
    knob.setSize(100, 101);
    EXPECT_EQ(knob.label->getBounds(), juce::Rectangle<int>(0, 0, 100, 10));
    EXPECT_EQ(knob.label->getJustificationType(), juce::Justification::topLeft);

    // "MIC1" in its 133 x 147 cell: negative trims enlarge the slider's area.
    auto mic = makeMixerKnob(0);
    mic->setSize(133, 147);
    EXPECT_EQ(mic->label->getBounds(), juce::Rectangle<int>(0, 130, 133, 17));
    EXPECT_EQ(mic->slider->getBounds(), juce::Rectangle<int>(1, 7, 132, 145));
    EXPECT_EQ(mic->slider->getTextBoxWidth(), 71);
    EXPECT_EQ(mic->slider->getTextBoxPosition(), Slider::TextBoxAbove);
    EXPECT_TRUE(mic->slider->isTextBoxEditable());
}

TEST(KnobLook, CaptionTranslatedAndScaledAtTheNextPaint)
{
    auto knob = makeMixerKnob(0);
    knob->setSize(133, 147);
    paintOf(*knob);
    EXPECT_EQ(knob->label->getText(), "MIC1");
    EXPECT_EQ(knob->label->getFont().getHeight(), 12.0f);

    ScopedChineseTable chinese({ { "MIC1", "话筒 1" } });
    ScopedUiScale scale(1.2563f);
    paintOf(*knob);
    EXPECT_EQ(knob->label->getText(), juce::String::fromUTF8("话筒 1"));
    EXPECT_EQ(knob->label->getFont().getHeight(), 15.0f);
}

// Opens the value text's editor, which takes the display's keyboard focus: runs alone.
TEST(SliderHoverInWindow, TextShowsWhileTheMouseIsOverTheSliderOrItsText)
{
    using namespace vexlo::test::gesture;
    Stage stage;
    auto knob = makeMixerKnob(0); // "MIC1": value text only on hover
    auto freq = makeMixerKnob(5);
    stage.addAndMakeVisible(*knob);
    stage.addAndMakeVisible(*freq);
    knob->setBounds(mixerKnobCell(0).withPosition(20, 20));
    freq->setBounds(mixerKnobCell(5).withPosition(300, 20));
    stage.show();
    auto& s = *knob->slider;
    auto* box = valueBoxOf(s);
    ASSERT_NE(box, nullptr);
    auto textColour = [&] { return valueBoxOf(s)->findColour(juce::Label::textColourId); };
    const auto shown = kKnobAccentColour, hidden = juce::Colours::transparentBlack;

    EXPECT_EQ(textColour(), hidden);
    moveTo(s, s.getLocalBounds().toFloat().getCentre());
    EXPECT_EQ(textColour(), shown);
    moveTo(*box, box->getLocalBounds().toFloat().getCentre()); // onto the text itself
    EXPECT_EQ(textColour(), shown);
    EXPECT_EQ(valueBoxOf(s), box); // the same box: an editor opened in it would stay open
    moveTo(*box, { box->getWidth() / 2.0f, -3.0f }); // off the knob, straight from the text
    EXPECT_EQ(textColour(), hidden);

    knob->setEnabled(false);
    moveTo(s, s.getLocalBounds().toFloat().getCentre());
    EXPECT_EQ(textColour(), hidden);
    knob->setEnabled(true);
    EXPECT_EQ(textColour(), shown); // still under the mouse
    leave(*knob);
    EXPECT_EQ(textColour(), hidden);

    // An editor opened on the hidden text types in a colour one can read.
    click(*box, box->getLocalBounds().toFloat().getCentre());
    ASSERT_NE(box->getCurrentTextEditor(), nullptr);
    EXPECT_TRUE(box->getCurrentTextEditor()->findColour(juce::TextEditor::textColourId).isOpaque());
    key(*box, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(runLoopUntil([box] { return box->getCurrentTextEditor() == nullptr; }, waitLimitMs()));
    leave(*knob);

    // Other knobs show their text all the time.
    EXPECT_EQ(valueBoxOf(*freq->slider)->findColour(juce::Label::textColourId), shown);
}
