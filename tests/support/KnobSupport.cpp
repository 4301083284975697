#include "support/KnobSupport.h"

#include "device/Constants.h"
#include "interface/panels/SubView.h"
#include "interface/look/UiScale.h"

#include <array>
#include <cmath>
#include <limits>

namespace vexlo::test
{
using NsVexlo::CommonKnob;
using juce::Slider;

namespace
{
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct KnobValues
{
    double constructedMin, constructedMax;
    double low, high, interval; // interval 0: the range as constructed
    const char* suffix;         // null: the slider's own "dB"
    double doubleClick;         // NaN: the knob's own
    const char* componentId;
    int valueScale;
};

// Index by index as the mixer section builds them.
const std::array<KnobValues, 28> kKnobValues { {
    { -36, 6, -30, 60, 3, nullptr, kNone, "3", 1 },
    { -36, 6, -30, 60, 3, nullptr, kNone, "4", 1 },
    { -36, 6, 0, 0, 0, nullptr, kNone, "5", 1 },
    { -36, 6, 0, 0, 0, nullptr, kNone, "6", 1 },
    { -36, 6, 0, 0, 0, nullptr, kNone, "7", 1 },
    { 1, 10, 1, 10, 0.1, "kHz", kNone, "13", 1000 },
    { 0, 24, 0, 0, 0, nullptr, kNone, "14", 1 },
    { 20, 1000, 0, 0, 0, "Hz", 25, "16", 1 },
    { 8, 20, 8, 20, 0.1, "kHz", 18, "17", 1000 },
    { 0, 100, 0, 0, 0, "%", 100, "", 1 },
    { 0, 100, 0, 0, 0, "%", 15.5, "", 1 },
    { 1, 5, 0, 0, 0, "", 2, "34", 1 },
    { 1, 5, 0, 100, 1, "", 10, "38", 1 },
    { 1, 5, 1, 5, 1, "", 1, "39", 1 },
    { -6, 6, 0, 0, 0, "", 0, "", 1 },
    { -12.1, 12, 100, 500, 1, "ms", 60, "44", 1 },
    { -12.1, 12, 100, 2000, 1, "ms", 80, "45", 1 },
    { -12.1, 12, 6, 54, 1, nullptr, 6, "46", 1 },
    { -48, 12, 0, 0, 0, nullptr, -48, "", 1 },
    { -15, 15, -15, 15, 1, nullptr, kNone, "", 1 },
    { -15, 15, -15, 15, 1, nullptr, kNone, "", 1 },
    { -15, 15, -15, 15, 1, nullptr, kNone, "", 1 },
    { -15, 15, 0, 100, 1, "%", kNone, "", 1 },
    { -15, 15, 1, 11, 0.1, ": 1", kNone, "", 1 },
    { -15, 15, -128, -1, 1, nullptr, kNone, "", 1 },
    { -15, 15, 0, 18, 1, nullptr, kNone, "", 1 },
    { -15, 15, 0, 1000, 1, "Hz", kNone, "", 1 },
    { -15, 15, 480, 14000, 1, "Hz", kNone, "", 1 },
} };

struct Layout
{
    bool labelOnTop;
    float label, left, bottom, reduceX, reduceY, boxWidth, boxHeight;
};

Layout layoutOf(int k)
{
    constexpr float d = 0.1f, bw = 0.54f, bh = 0.12f;
    if (k <= 4)
        return { false, 0.12f, 0.01f, -0.2f, 0, 0.05f, bw, bh };
    switch (k)
    {
        case 5: return { false, d, 0.01f, -0.22f, -0.083f, 0.06f, bw, bh };
        case 6: return { false, d, -0.02f, -0.14f, -0.08f, 0.06f, bw, bh };
        case 7: return { false, d, 0.08f, -0.23f, -0.13f, 0.06f, bw, bh };
        case 8: return { false, d, 0.09f, -0.15f, -0.13f, 0.06f, bw, bh };
        case 9:
        case 10: return { true, d, 0, -0.12f, -0.05f, 0.02f, bw, bh };
        case 11: return { false, 0.11f, -0.02f, -0.17f, -0.06f, 0.04f, bw, bh };
        case 12: return { false, 0.11f, 0, -0.17f, -0.07f, 0.04f, bw, bh };
        case 13: return { false, 0.11f, -0.03f, -0.17f, -0.06f, 0.04f, bw, bh };
        case 14: return { false, 0.11f, 0, -0.17f, -0.09f, 0.04f, bw, bh };
        case 15: return { false, d, 0, -0.18f, -0.06f, 0.04f, bw, bh };
        case 16: return { false, d, -0.03f, -0.18f, -0.06f, 0.04f, bw, bh };
        case 17: return { false, d, 0, -0.18f, -0.09f, 0.04f, bw, bh };
        case 18: return { true, 0.82f, -0.02f, -0.38f, -0.58f, -0.7f, bw, bh };
        case 26:
        case 27: return { true, 0.2f, 0, 0, 0, 0, 0.3f, 0.25f };
        default: return { false, 0.041f, -0.15f, -0.104f, 0, 0.02f, 0.9f, 0.06f }; // 19 to 25
    }
}

void styleSlider(int k, NsVexlo::MySlider& s)
{
    using namespace NsVexlo;
    if (k <= 4)
    {
        s.setColour(Slider::rotarySliderFillColourId, kPaletteGreenYellow);
        s.setHoverOnlyText(true);
        s.setMinText(true, "-oo");
        return;
    }
    if (k >= 19 && k <= 25)
    {
        s.setSliderStyle(Slider::LinearVertical);
        s.setColour(Slider::trackColourId, kPaletteSteelBlue);
        s.setColour(Slider::backgroundColourId, kPaletteBackground);
        s.rotary = false;
        s.drawKind = k;
        if (k == 23)
            s.setMaxText(true, "+oo");
        return;
    }
    switch (k)
    {
        case 6: s.setSignInverted(true); break;
        case 8:
            s.setGlow(false);
            s.setColour(Slider::rotarySliderFillColourId, kPaletteBackground);
            s.setColour(Slider::rotarySliderOutlineColourId, kPaletteYellowGreen);
            break;
        case 11:
        case 12:
        case 13:
        case 15:
        case 16: s.setHoverOnlyText(true); break;
        case 14:
            s.setHoverOnlyText(true);
            s.drawKind = 41;
            break;
        case 17:
            s.setHoverOnlyText(true);
            s.setSignInverted(true);
            s.setMaxText(true, "-oo");
            break;
        case 18:
            s.setMinText(true, "-oo");
            s.setRotaryParameters(1.75f * juce::MathConstants<float>::pi, 2.25f * juce::MathConstants<float>::pi, true);
            s.setGlow(false);
            s.setRingThicknessRatio(0.05f);
            s.setPointerGapRatio(-0.07f);
            s.setPointerLengthRatio(0.84f);
            s.setSweepRatio(0.221f);
            s.setPointerThickness(1.1f);
            s.setPointerColour(juce::Colours::black);
            s.setColour(Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);
            s.setColour(Slider::rotarySliderOutlineColourId, juce::Colour(0x22FFFF00));
            s.setActiveTextColour(s.getActiveTextColour().brighter(0.4f));
            s.setHoverOnlyText(true);
            s.setColour(Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            s.setColour(Slider::textBoxTextColourId, juce::Colours::transparentBlack);
            s.setTextBoxStyle(Slider::TextBoxAbove, true, 0, 0);
            s.setComponentID("11");
            break;
        case 26:
        case 27:
            s.setSliderStyle(Slider::LinearHorizontal);
            s.setColour(Slider::backgroundColourId, k == 26 ? kPaletteBackground : kPaletteSteelBlue);
            s.setColour(Slider::trackColourId, k == 26 ? kPaletteSteelBlue : kPaletteBackground);
            s.rotary = false;
            if (k == 27)
                s.setGlow(false);
            break;
        default: break;
    }
}

struct Place
{
    int panel, cell;
};

Place placeOf(int k)
{
    if (k <= 4)
        return { 2, k };
    if (k <= 6)
        return { 4, k - 5 };
    if (k <= 8)
        return { 5, k - 7 };
    if (k <= 10)
        return { 9, k - 9 };
    if (k == 11)
        return { 10, 0 };
    if (k <= 13)
        return { 11, k - 12 };
    if (k == 14)
        return { 12, 0 };
    if (k <= 17)
        return { 13, k - 15 };
    if (k == 18)
        return { 3, 0 };
    if (k <= 21)
        return { 6, k - 19 };
    if (k == 22)
        return { 7, 0 };
    if (k <= 25)
        return { 8, k - 23 };
    return { 9, k - 24 };
}

void setCells(NsVexlo::SubView& panel, int index)
{
    const float third[] = { 0.0f, 0.333f, 0.666f }, thirdWidth[] = { 0.333f, 0.333f, 0.334f };
    switch (index)
    {
        case 2:
        {
            const float w = (1.0f - 0.113f) / 5.0f;
            for (int i = 0; i < 5; ++i)
                panel.setCell(i, static_cast<float>(i) * w, 0, w, 1);
            panel.setCell(5, 5 * w, 0, 0.113f, 1);
            break;
        }
        case 4:
        case 5:
            panel.setCell(0, 0, 0, 1, 0.5f);
            panel.setCell(1, 0, 0.5f, 1, 0.5f);
            break;
        case 6:
        case 13:
            for (int i = 0; i < 3; ++i)
                panel.setCell(i, third[i], 0, thirdWidth[i], 1);
            break;
        case 8:
            panel.setCell(0, 0, 0, 0.33f, 1);
            panel.setCell(1, 0.33f, 0, 0.33f, 1);
            panel.setCell(2, 0.66f, 0, 0.34f, 1);
            break;
        case 9:
            panel.setCell(0, 0, 0, 0.5f, 0.5f);
            panel.setCell(1, 0.5f, 0, 0.5f, 0.5f);
            panel.setCell(2, 0, 0.5f, 1, 0.25f);
            panel.setCell(3, 0, 0.75f, 1, 0.25f);
            break;
        case 10:
            panel.setCell(0, 0, 0, 0.524f, 1);
            panel.setCell(1, 0.524f, 0, 0.476f, 1);
            break;
        case 11:
            panel.setCell(0, 0, 0, 0.5f, 1);
            panel.setCell(1, 0.5f, 0, 0.5f, 1);
            break;
        default: panel.setCell(0, 0, 0, 1, 1); break;
    }
}
} // namespace

std::unique_ptr<CommonKnob> makeMixerKnob(int k)
{
    const auto& v = kKnobValues[static_cast<size_t>(k)];
    auto knob = std::make_unique<CommonKnob>(NsVexlo::kKnobCaptions[k], v.constructedMin, v.constructedMax);
    auto& s = *knob->slider;
    if (v.interval > 0)
        s.setRange(v.low, v.high, v.interval);
    if (v.suffix != nullptr)
        s.setTextValueSuffix(v.suffix);
    if (! std::isnan(v.doubleClick))
        s.setDoubleClickReturnValue(true, v.doubleClick, juce::ModifierKeys::altModifier);
    knob->setComponentID(v.componentId);
    knob->valueScale = v.valueScale;
    styleSlider(k, s);

    const auto l = layoutOf(k);
    knob->setLabelOnTop(l.labelOnTop);
    knob->setLabelHeightRatio(l.label);
    knob->setLeftTrimRatio(l.left);
    knob->setBottomTrimRatio(l.bottom);
    knob->setReduceXRatio(l.reduceX);
    knob->setReduceYRatio(l.reduceY);
    knob->setTextBoxWidthRatio(l.boxWidth);
    knob->setTextBoxHeightRatio(l.boxHeight);
    return knob;
}

juce::Rectangle<int> mixerKnobCell(int k)
{
    const auto place = placeOf(k);
    const auto& r = NsVexlo::kSectionLayout[static_cast<size_t>(place.panel)];
    NsVexlo::SubView panel(NsVexlo::kSectionNames[place.panel], true, place.panel >= 4, true, "G", -1.0f);
    panel.setSize(NsVexlo::scaledSize(r.width), NsVexlo::scaledSize(r.height));
    setCells(panel, place.panel);
    return panel.getCellBounds(place.cell);
}

void bindKnob(CommonKnob& knob, juce::Array<juce::ValueTree> nodes)
{
    knob.nodes = std::move(nodes);
    if (knob.nodes.isEmpty())
        return;
    const auto node = knob.nodes[0];
    const double sign = knob.slider->isSignInverted() ? -1.0 : 1.0;
    double value = node.getProperty(NsVexlo::idValue, 0.0);
    if (knob.getComponentID() == "46" && value == static_cast<double>(node.getProperty(NsVexlo::idOff, 0.0)))
        value = -54.0;
    knob.slider->setDoubleClickReturnValue(true, static_cast<double>(node.getProperty(NsVexlo::idDefa, 0.0)) * sign,
                                           juce::ModifierKeys::altModifier);
    knob.slider->setValue(value * sign, juce::dontSendNotification);
}

} // namespace vexlo::test
