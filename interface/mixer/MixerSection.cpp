/*
 * Builds the mixer's panels, knobs and buttons, places them and ties them to the nodes of the
 * device state. Constant tables, indexed by knob, button or panel, hold ranges, cells and node
 * ids. bindControlsToState looks up the nodes of a slot and mode and hands them to the bind
 * functions, which store them in the controls and show their values. Later property changes are
 * collected by a listener, and showChangedNodes refreshes just the controls concerned, or returns
 * false when everything has to be bound again.
 */
#include "interface/mixer/MixerSection.h"

#include "device/AssetLocation.h"
#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/Converters.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/Host.h"
#include "device/LevelMeter.h"
#include "device/SendQueue.h"
#include "interface/controls/ButtonKinds.h"
#include "interface/controls/ComponentIds.h"
#include "interface/look/Fonts.h"
#include "interface/look/UiScale.h"
#include "interface/view/MainComp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace NsVexlo
{
namespace
{
// Marks a knob without a double-click value of its own in the table, since 0 and negative numbers
// are real defaults there. NaN never equals itself, so it has to be tested with isnan.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
const juce::Colour kSaveOutline { 0xFF131416 };

//==============================================================================
// The knobs, index by index.
struct KnobSetup
{
    double constructedMin, constructedMax;
    double low, high, interval; // interval 0: keep the range it was made with
    const char* suffix;         // null: the slider's own "dB"
    double doubleClick;         // NaN: the knob's own
    const char* componentId;
    int parameter;              // kToDevice entry; -1 keeps the knob's own converter
    int valueScale;
};

// The row number is the knob index. knobLayout, styleKnobSlider, kKnobPlaces, kKnobBindings and
// kKnobCaptions use the same index, so a new or moved row means changing all of them together. Row
// 15, for instance, is constructed with -12.1 to 12, is then given 100 to 500 ms in steps of 1,
// and binds to the voice over delay.
const std::array<KnobSetup, MixerSection::kKnobCount> kKnobSetups { {
    { -36, 6, -30, 60, 3, nullptr, kNone, "3", 0, 1 },
    { -36, 6, -30, 60, 3, nullptr, kNone, "4", 1, 1 },
    { -36, 6, 0, 0, 0, nullptr, kNone, "5", 2, 1 },
    { -36, 6, 0, 0, 0, nullptr, kNone, "6", 4, 1 },
    { -36, 6, 0, 0, 0, nullptr, kNone, "7", 6, 1 },
    { 1, 10, 1, 10, 0.1, "kHz", kNone, "13", 13, 1000 },
    { 0, 24, 0, 0, 0, nullptr, kNone, "14", 14, 1 },
    { 20, 1000, 0, 0, 0, "Hz", 25, "16", 15, 1 },
    { 8, 20, 8, 20, 0.1, "kHz", 18, "17", 16, 1000 },
    { 0, 100, 0, 0, 0, "%", 100, "", 30, 1 },
    { 0, 100, 0, 0, 0, "%", 15.5, "", 31, 1 },
    { 1, 5, 0, 0, 0, "", 2, "34", -1, 1 },
    { 1, 5, 0, 100, 1, "", 10, "38", 45, 1 },
    { 1, 5, 1, 5, 1, "", 1, "39", -1, 1 },
    { -6, 6, 0, 0, 0, "", 0, "", 34, 1 },
    { -12.1, 12, 100, 500, 1, "ms", 60, "44", 50, 1 },
    { -12.1, 12, 100, 2000, 1, "ms", 80, "45", 51, 1 },
    { -12.1, 12, 6, 54, 1, nullptr, 6, "46", 52, 1 },
    { -48, 12, 0, 0, 0, nullptr, -48, "", 12, 1 },
    { -15, 15, -15, 15, 1, nullptr, kNone, "", 20, 1 },
    { -15, 15, -15, 15, 1, nullptr, kNone, "", 21, 1 },
    { -15, 15, -15, 15, 1, nullptr, kNone, "", 22, 1 },
    { -15, 15, 0, 100, 1, "%", kNone, "", 24, 1 },
    { -15, 15, 1, 11, 0.1, ": 1", kNone, "", 26, 1 },
    { -15, 15, -128, -1, 1, nullptr, kNone, "", 27, 1 },
    { -15, 15, 0, 18, 1, nullptr, kNone, "", 28, 1 },
    { -15, 15, 0, 1000, 1, "Hz", kNone, "", 32, 1 },
    { -15, 15, 480, 14000, 1, "Hz", kNone, "", 33, 1 },
} };

struct KnobLayout
{
    bool labelOnTop;
    float label, left, bottom, reduceX, reduceY, boxWidth, boxHeight;
};

KnobLayout knobLayout(int k)
{
    // The label height and text box size that many knobs share. An index without a case gets the
    // fader values at the end, so a new knob needs its own case unless it is a fader.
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
        default: return { false, 0.041f, -0.15f, -0.104f, 0, 0.02f, 0.9f, 0.06f }; // the faders 19 to 25
    }
}

void styleKnobSlider(int k, MySlider& s)
{
    using juce::Slider;
    // Knobs 0 to 4 and the faders return early; only the remaining indices reach the switch, where
    // one without a case keeps the slider as it was constructed.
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
        // The slider runs from 0 to 24 with its sign turned: bindKnobToState multiplies by -1, so
        // -12 in the node puts the slider at 12.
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
            // The range is 6 to 54 and inverted: a node at its off value is bound as -54, so the
            // slider stands at 54, its top, where the text is "-oo".
            s.setSignInverted(true);
            s.setMaxText(true, "-oo");
            break;
        case MixerSection::kLevelMeterKnob:
            s.setMinText(true, "-oo");
            // The needle sweeps a quarter turn around the top: JUCE measures these angles
            // clockwise from twelve o'clock, so the range runs from 315 degrees over the top to 45
            // degrees.
            s.setRotaryParameters(1.75f * juce::MathConstants<float>::pi, 2.25f * juce::MathConstants<float>::pi,
                                  true);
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
            // The knob's layout gives the box its real size.
            s.setTextBoxStyle(Slider::TextBoxAbove, true, 0, 0);
            s.setComponentID(juce::String(ComponentId::levelMeterSlider));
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

//==============================================================================
// Panels: switch, its component ID (0: none), cells.
struct Cell
{
    // Origin and size as fractions of the panel: { 0.5, 0, 0.5, 1 } is its right half.
    float x, y, width, height;
};

struct PanelSetup
{
    bool hasSwitch, switchOn;
    int switchId;
    std::vector<Cell> cells;
};

std::vector<PanelSetup> makePanelSetups()
{
    // Five equal columns share what the microphone button column of 0.113 leaves: 0.887 / 5 =
    // 0.1774 each.
    const float w = (1.0f - 0.113f) / 5.0f;
    const std::vector<Cell> thirds { { 0, 0, 0.333f, 1 }, { 0.333f, 0, 0.333f, 1 }, { 0.666f, 0, 0.334f, 1 } };
    const std::vector<Cell> halvesDown { { 0, 0, 1, 0.5f }, { 0, 0.5f, 1, 0.5f } };
    const std::vector<Cell> whole { { 0, 0, 1, 1 } };
    // The order is that of the panel numbers, of kSectionNames and of kSectionLayout. The first
    // two panels have no cells because resized divides their area by itself. The entries from
    // index 4 on must also match kSwitchBindings row by row.
    return {
        { true, true, ComponentId::presetsSwitch, {} },
        { true, true, ComponentId::jinglesSwitch, {} },
        { false, true, 0, { { 0, 0, w, 1 }, { w, 0, w, 1 }, { 2 * w, 0, w, 1 }, { 3 * w, 0, w, 1 },
                             { 4 * w, 0, w, 1 }, { 5 * w, 0, 0.113f, 1 } } },
        { false, true, 0, whole },
        { true, true, ComponentId::deEsserSwitch, halvesDown },
        { true, false, ComponentId::filtersSwitch, halvesDown },
        { true, false, ComponentId::eqSwitch, thirds },
        { true, true, ComponentId::exciterSwitch, whole },
        { true, true, ComponentId::compressorSwitch, { { 0, 0, 0.33f, 1 }, { 0.33f, 0, 0.33f, 1 }, { 0.66f, 0, 0.34f, 1 } } },
        { true, true, ComponentId::reverbSwitch, { { 0, 0, 0.5f, 0.5f }, { 0.5f, 0, 0.5f, 0.5f }, { 0, 0.5f, 1, 0.25f },
                                                   { 0, 0.75f, 1, 0.25f } } },
        { true, false, ComponentId::vocalTuneSwitch, { { 0, 0, 0.524f, 1 }, { 0.524f, 0, 0.476f, 1 } } },
        { true, false, ComponentId::harmonySwitch, { { 0, 0, 0.5f, 1 }, { 0.5f, 0, 0.5f, 1 } } },
        { true, true, ComponentId::bgmPitchSwitch, whole },
        { true, true, ComponentId::voiceOverSwitch, thirds },
    };
}

// Where each knob sits: panel and cell.
struct Place
{
    int panel, cell;
};

// Controls may share a cell: "SC" lies in cell 0 of panel 10 together with knob 11, and "VR" in
// cell 0 of panel 12 together with knob 14.
constexpr std::array<Place, MixerSection::kKnobCount> kKnobPlaces { {
    { 2, 0 }, { 2, 1 }, { 2, 2 }, { 2, 3 }, { 2, 4 },  // MIXER
    { 4, 0 }, { 4, 1 },                                // DE-ESSER
    { 5, 0 }, { 5, 1 },                                // FILTERS
    { 9, 0 }, { 9, 1 },                                // REVERB knobs
    { 10, 0 },                                         // VOCAL TUNE
    { 11, 0 }, { 11, 1 },                              // HARMONY
    { 12, 0 },                                         // BGM PITCH
    { 13, 0 }, { 13, 1 }, { 13, 2 },                   // VOICE OVER
    { 3, 0 },                                          // MASTER CONTROL: the level meter
    { 6, 0 }, { 6, 1 }, { 6, 2 },                      // EQ
    { 7, 0 },                                          // EXCITER
    { 8, 0 }, { 8, 1 }, { 8, 2 },                      // COMPRESSOR
    { 9, 2 }, { 9, 3 },                                // REVERB pre-filters
} };

//==============================================================================
// Bound nodes: in the model's shared section 0 or in the mode shown.
struct NodeRef
{
    // True: the node is looked up in section 0, which does not change with the mode. False: it is
    // looked up in the mode being bound.
    bool shared;
    int id; // 0: none
};

struct Binding
{
    // The first is stored at position 1 of the control's node list, the second at position 2. What
    // the second is for depends on the control: the intensity knob shows one of the two, the vocal
    // remover reads both as flag and level.
    NodeRef first, second;
};

constexpr NodeRef kShared(int id) { return { true, id }; }
constexpr NodeRef kMode(int id) { return { false, id }; }
constexpr NodeRef kNoNode { false, 0 };

// Knob 12 is the one with two nodes: it shows the vocal tune or the harmony intensity, as
// tuneAlternateSelector decides.
constexpr std::array<Binding, MixerSection::kKnobCount> kKnobBindings { {
    { kShared(kMic1Id), kNoNode },      { kShared(kMic2Id), kNoNode },  { kShared(kHeadphonesId), kNoNode },
    { kShared(kOtgId), kNoNode },       { kShared(kBgmId), kNoNode },   { kMode(14), kNoNode },
    { kMode(15), kNoNode },             { kMode(16), kNoNode },         { kMode(17), kNoNode },
    { kMode(kReverbTimeId), kNoNode },  { kMode(kReverbValueId), kNoNode },
    { kMode(kVocalTunePitchId), kNoNode },
    { kMode(kVocalTuneIntensityId), kMode(kHarmonyIntensityId) },
    { kMode(kHarmonyTypeId), kNoNode }, { kShared(kBgmPitchShiftId), kNoNode },
    { kShared(kVoiceOverDelayId), kNoNode }, { kShared(kVoiceOverTimeId), kNoNode },
    { kShared(kVoiceOverValueId), kNoNode },
    { kNoNode, kNoNode }, // the level meter
    { kMode(21), kNoNode },             { kMode(22), kNoNode },         { kMode(23), kNoNode },
    { kMode(25), kNoNode },             { kMode(kCompressorRatioId), kNoNode }, { kMode(28), kNoNode },
    { kMode(kCompressorBoostId), kNoNode }, { kMode(kReverbPreLowCutId), kNoNode },
    { kMode(kReverbPreHighCutId), kNoNode },
} };

// Shared by the scale button and all twelve keys. Each of them stores both nodes; in
// bindButtonToState the scale reads the first, while the keys read the second when the selector is
// 2.
constexpr Binding kKeyBinding { kMode(kVocalTuneKeyId), kMode(kHarmonyKeyId) };

constexpr std::array<Binding, MixerSection::kControlButtonCount> kButtonBindings { {
    { kShared(9), kShared(10) },        // NOISE REDUCTION: on flag, level
    { kShared(kMicMuteId), kNoNode },
    { kShared(kMicMonitorId), kNoNode },
    kKeyBinding,                        // SC
    kKeyBinding, kKeyBinding, kKeyBinding, kKeyBinding, kKeyBinding, kKeyBinding,
    kKeyBinding, kKeyBinding, kKeyBinding, kKeyBinding, kKeyBinding, kKeyBinding,
    { kShared(kVocalRemoverId), kShared(kVocalRemoverLevelId) },
} };

// Panels "DE-ESSER" (4) to "VOICE OVER" (13).
constexpr int kFirstSwitchedPanel = MixerSection::deEsserPanel;
// Row i belongs to panel 4 + i: row 6, vocal tune, to panel 10. Only the first node is shown by
// the switch; a second one is just kept in its list.
constexpr std::array<Binding, 10> kSwitchBindings { {
    { kMode(18), kNoNode },
    { kMode(44), kMode(43) },
    { kMode(20), kNoNode },
    { kMode(24), kNoNode },
    { kMode(26), kNoNode },
    { kMode(kReverbSwitchId), kNoNode },
    { kMode(kVocalTuneSwitchId), kNoNode },
    { kMode(kHarmonySwitchId), kNoNode },
    { kShared(kBgmPitchSwitchId), kNoNode },
    { kShared(kVoiceOverSwitchId), kNoNode },
} };

//==============================================================================
// Positions count from 1: replace one that exists, append one just past the end.
bool storeNode(juce::Array<juce::ValueTree>& list, const juce::ValueTree& node, int position)
{
    // No gaps are allowed: an empty list takes position 1 only, and position 2 is refused until 1
    // is there. An invalid node is stored like any other, so the positions stay right when the
    // state lacks a node.
    if (position < 1 || position > list.size() + 1)
        return false;
    if (position <= list.size())
        list.set(position - 1, node);
    else
        list.add(node);
    return true;
}

int intValue(const juce::ValueTree& node) { return node.getProperty(idValue, 0); }

const std::array<juce::Colour, 3>& stateColours()
{
    static const std::array<juce::Colour, 3> colours { juce::Colours::transparentBlack, juce::Colours::green,
                                                       juce::Colours::orangered };
    return colours;
}

void setBothColours(MappableButton& button, juce::Colour c)
{
    button.setColour(juce::TextButton::buttonColourId, c);
    button.setColour(juce::TextButton::buttonOnColourId, c);
}

// A node as a rebinding offers it: queued only while the card is in step and
// sending is on.
void offerToQueue(const juce::ValueTree& node) { queueControlChange(node, true, false); }

// A control's rectangle at the top right of a cell: the square of "SC" and "VR".
juce::Rectangle<int> cornerSquare(juce::Rectangle<int> r)
{
    // For a cell 100 wide at x = 0, s is 17, the square moves down by 3 + 1 = 4, its side is 20,
    // the strip cut off at the right is 24 wide, and its left 20 are taken. The square covers x 76
    // to 96 and leaves a margin of 4.
    const int s = roundToNearest(0.17f * static_cast<float>(r.getWidth()));
    r.translate(0, roundToNearest(0.2f * static_cast<float>(s)) + 1);
    const int side = roundToNearest(1.2f * static_cast<float>(s));
    r.setHeight(side);
    auto strip = r.removeFromRight(truncateToInt(1.2 * side));
    return strip.removeFromLeft(side);
}

int roundedF(double v) { return roundToNearest(static_cast<float>(v)); }
} // namespace

//==============================================================================
std::unique_ptr<CommonKnob> makeSectionKnob(int k)
{
    // k indexes several tables without a check in release builds, where jassert does nothing;
    // callers have to keep it within range.
    jassert(k >= 0 && k < MixerSection::kKnobCount);
    const auto& setup = kKnobSetups[static_cast<size_t>(k)];
    auto knob = std::make_unique<CommonKnob>(kKnobCaptions[k], setup.constructedMin, setup.constructedMax);
    auto& s = *knob->slider;
    if (setup.interval > 0)
        s.setRange(setup.low, setup.high, setup.interval);
    if (setup.suffix != nullptr)
        s.setTextValueSuffix(setup.suffix);
    if (! std::isnan(setup.doubleClick))
        s.setDoubleClickReturnValue(true, setup.doubleClick, juce::ModifierKeys::altModifier);
    knob->setComponentID(setup.componentId);
    knob->valueScale = setup.valueScale;
    if (setup.parameter >= 0)
        knob->deviceConverter = kToDevice[setup.parameter];
    styleKnobSlider(k, s);

    const auto l = knobLayout(k);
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

MixerSection::MixerSection()
{
    // The device link lives for the rest of the process; a later section reuses it.
    if (gHost == nullptr)
        gHost = new Host();

    // A later section restarts the running timers instead of making more: two
    // device watches would fight over the ports, and the old ones would leak.
    if (gMyTimer == nullptr)
        gMyTimer = new MyTimer();
    if (gPeakTimer == nullptr)
        gPeakTimer = new TimerForPeak();
    gMyTimer->startTimer(MyTimer::kFirstDelay);
    gPeakTimer->startTimer(TimerForPeak::kFastPeriod);

    saveImage = loadAssetImage("ui/icon/save.png", false);
    modeLook.setOutlineColour(kSaveOutline);
    modeLook.setCornerSize(static_cast<float>(roundToNearest(15.0f * gUiScale)));
    saveLook.buttonImage = saveImage;
    saveLook.setOutlineColour(kSaveOutline);

    // Children added later lie on top. The knobs and buttons are children of the section, not of
    // the panels, so the panels have to come first or they would cover the controls.
    buildPanels();
    buildKnobs();
    buildButtons();

    // Last, so that it lies over everything and catches the clicks while shown.
    popupLabel = std::make_unique<PopupLabel>(juce::String());
    addAndMakeVisible(*popupLabel);
    // A pressed jingle pad comes to the front; it stays below the veil.
    popupLabel->setAlwaysOnTop(true);
    popupLabel->setColour(juce::Label::backgroundColourId, juce::Colour(0x42000000));
    popupLabel->setJustificationType(juce::Justification::centred);
    popupLabel->setFont(gUiFont().withHeight(20.0f));

    // What a full repaint draws again unchanged: the buttons and the title
    // bars keep their pictures over the background, as the knobs do. "SC" and
    // "VR" lie over knobs and paint afresh.
    for (auto& panel : panels)
        keepPaintOf(*panel->titleBar);
    const auto keepAll = [](auto& buttons) {
        for (auto& b : buttons)
            keepPaintOf(*b);
    };
    keepAll(modeButtons);
    keepAll(saveButtons);
    keepAll(jinglePads);
    keepAll(padMenuButtons);
    for (int i = 0; i < kControlButtonCount; ++i)
        if (i != scaleButton && i != vocalRemoverButton)
            keepPaintOf(*controlButtons[static_cast<size_t>(i)]);

    // The device link reaches the controls through the view hooks, which the
    // main view installs; the section switches reach them through these links.
    setSwitchLinks(this);

    gMixerReady = true;
    gSendEnabled = false;

    // The range check guards the index, as mode 0 would give -1. The click sent here finds the
    // button already lit, so buttonClicked stores the mode and returns without queueing or
    // binding; the controls get their values only when bindControlsToState is called.
    if (isInRange1to5(gCurrentMode))
        modeButtons[static_cast<size_t>(gCurrentMode - 1)]->setToggleState(true, juce::sendNotification);
}

// The test leaves the links alone when a later section has already put itself there; clearing them
// then would cut off the one in use.
MixerSection::~MixerSection()
{
    // Nothing outside may reach the controls once they go.
    if (switchLinks() == this)
        setSwitchLinks(nullptr);
}

void MixerSection::buildPanels()
{
    const auto setups = makePanelSetups();
    for (int i = 0; i < kPanelCount; ++i)
    {
        const auto& setup = setups[static_cast<size_t>(i)];
        // The menu switches of "PRESETS" and "JINGLES" draw a triangle, no letter.
        const bool menuPanel = i == presetsPanel || i == jinglesPanel;
        auto panel = std::make_unique<SubView>(kSectionNames[i], true, setup.hasSwitch, setup.switchOn,
                                               menuPanel ? juce::String() : juce::String("G"), menuPanel ? 0.0f : -1.0f);
        addAndMakeVisible(*panel);

        // Dereferenced for each panel, also for the two set up without a switch, and
        // findSectionSwitch does the same; the title bar therefore has to own a switch object in
        // any case.
        auto& sw = *panel->titleBar->sectionSwitch;
        if (setup.switchId != 0)
            sw.setComponentID(juce::String(setup.switchId));
        if (menuPanel)
            sw.setLookAndFeel(&popupLook);

        for (size_t c = 0; c < setup.cells.size(); ++c)
        {
            const auto& cell = setup.cells[c];
            panel->setCell(static_cast<int>(c), cell.x, cell.y, cell.width, cell.height);
        }
        panels[static_cast<size_t>(i)] = std::move(panel);
    }
}

void MixerSection::buildKnobs()
{
    for (int k = 0; k < kKnobCount; ++k)
    {
        knobs[static_cast<size_t>(k)] = makeSectionKnob(k);
        addAndMakeVisible(*knobs[static_cast<size_t>(k)]);
    }
}

void MixerSection::buildButtons()
{
    // Sets the kind and index before the button can be clicked, because buttonClicked branches on
    // them. The microphone, scale and level buttons pass their own index back in, which leaves it
    // unchanged.
    const auto add = [this](MappableButton& b, int kind, int index) {
        b.setKind(kind);
        b.setIndex(index);
        addAndMakeVisible(b);
        b.addListener(this);
    };

    for (int i = 0; i < kModeButtonCount; ++i)
    {
        auto b = std::make_unique<MappableButton>(kModeNames[i]);
        add(*b, ButtonKind::mode, i + 1);
        if (i < 3)
            b->setLookAndFeel(&modeLook);
        modeButtons[static_cast<size_t>(i)] = std::move(b);
    }

    for (int j = 0; j < kSaveButtonCount; ++j)
    {
        auto b = std::make_unique<MappableButton>(juce::String());
        // The index is the number of the user mode that the button writes to: the first saves into
        // mode 4, the second into mode 5.
        add(*b, ButtonKind::userModeSave, 4 + j);
        b->setLookAndFeel(&saveLook);
        saveButtons[static_cast<size_t>(j)] = std::move(b);
    }

    for (int i = 0; i < kPadCount; ++i)
    {
        auto pad = std::make_unique<MappableDragButton>(juce::String(i + 1));
        add(*pad, ButtonKind::jinglePad, i + 1);
        jinglePads[static_cast<size_t>(i)] = std::move(pad);

        auto menu = std::make_unique<MappableButton>("@@#^");
        add(*menu, ButtonKind::padMenu, i + 1);
        padMenuButtons[static_cast<size_t>(i)] = std::move(menu);
    }

    for (int i = 0; i < kControlButtonCount; ++i)
    {
        auto b = std::make_unique<MappableButton>(kButtonNames[i]);
        if (i <= micMonitorButton)
        {
            add(*b, ButtonKind::microphone, b->getIndex());
            b->setColour(juce::TextButton::buttonColourId, kPaletteKnobFaint04);
            b->setColour(juce::TextButton::buttonOnColourId, kPaletteSkyFaint);
            if (i == micMuteButton)
                b->setColour(juce::TextButton::buttonOnColourId, juce::Colours::orangered);
            const int ids[] = { ComponentId::noiseReductionButton, ComponentId::micMuteButton,
                                ComponentId::micMonitorButton };
            b->setComponentID(juce::String(ids[i]));
        }
        else if (i == scaleButton)
        {
            add(*b, ButtonKind::scaleOrKey, b->getIndex());
            b->setColour(juce::TextButton::buttonColourId, kPaletteKnobFaint04);
            b->setColour(juce::TextButton::buttonOnColourId, kPaletteKnobFaint05);
            b->setLookAndFeel(&toggleLook);
            b->stateCount = 2;
            b->stateNumber = 0;
            b->textAsTooltip = false;
            b->setComponentID(juce::String(ComponentId::scaleButton));
            // Must follow add, which makes the button visible. resized still gives the hidden
            // button its place in the corner over knob 11.
            b->setVisible(false);
        }
        else if (i <= lastKeyButton)
        {
            // Keys are numbered 1 to 12, the same numbers that the low four bits of a key node
            // hold, so bindButtonToState can compare them directly.
            add(*b, ButtonKind::scaleOrKey, i - firstKeyButton + 1);
        }
        else
        {
            add(*b, ButtonKind::level, b->getIndex());
            b->setColour(juce::TextButton::buttonColourId, kPaletteKnobFaint04);
            b->setColour(juce::TextButton::buttonOnColourId, kPaletteKnobFaint05);
            b->stateCount = 3;
            b->stateNumber = -1;
            b->setLookAndFeel(&toggleLook);
            b->setComponentID(juce::String(ComponentId::vocalRemoverButton));
        }
        controlButtons[static_cast<size_t>(i)] = std::move(b);
    }
}

//==============================================================================
void MixerSection::mouseMove(const juce::MouseEvent& e) { juce::ignoreUnused(e.getScreenPosition()); }

void MixerSection::mouseDown(const juce::MouseEvent& e)
{
    // Only presses on the section's own background arrive here; the panels
    // and controls keep theirs.
    if (e.mods.isPopupMenu())
        showMainCompMenu();
}

void MixerSection::paintBackgroundAfresh(juce::Graphics& g)
{
    g.fillAll(kPaletteTitleGrey);

    auto r = getLocalBounds().toFloat();
    // A width of 1000 gives a picture height of 0.915 * 1002 * 0.646, rounded 592. The part of the
    // section below that, or all of it when the picture cannot be loaded, shows the grey filled in
    // first.
    r.setHeight(static_cast<float>(roundedF(0.915 * (roundedF(r.getWidth() + 2.0f) * 0.646))));
    const auto background = loadAssetImage("Vexlo/Vexlo.jpg", false);
    if (background.isValid())
        g.drawImage(background, r, juce::RectanglePlacement::stretchToFit, false);
}

void MixerSection::paintBackground(juce::Graphics& g)
{
    if (! isPaintKeeping())
    {
        // Without paint keeping, the kept picture is dropped and the background drawn directly.
        // After a switch back to keeping, the null test below finds no picture and builds a new
        // one.
        keptBackground.reset();
        paintBackgroundAfresh(g);
        return;
    }

    // Resampling the picture is the dearest part of a paint: done once per
    // size. Nothing else changes it (not the language, not the look).
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The kept image is in physical pixels, so it need not be resampled on each paint: 800 by 500
    // at scale 2 gives 1600 by 1000.
    const auto pixels = getLocalBounds() * scale;
    if (keptBackground.get().isNull() || backgroundKey.width != getWidth() || backgroundKey.height != getHeight()
        || backgroundKey.pixelScale != scale)
    {
        // At least one pixel each way, as an image of size 0 would be invalid. Its memory is not
        // cleared, since fillAll covers all of it.
        juce::Image image(juce::Image::RGB, juce::jmax(1, pixels.getWidth()), juce::jmax(1, pixels.getHeight()), false);
        {
            juce::Graphics ig(image);
            ig.addTransform(juce::AffineTransform::scale(scale));
            paintBackgroundAfresh(ig);
        }
        keptBackground.reset(image);
        backgroundKey = { getWidth(), getHeight(), scale, backgroundKey.version + 1 };
    }

    if (scale == 1.0f)
        g.drawImageAt(keptBackground.get(), 0, 0);
    else
        g.drawImageTransformed(keptBackground.get(), juce::AffineTransform::scale(1.0f / scale));
}

void MixerSection::paintBackgroundAt(juce::Graphics& g, juce::Point<int> origin)
{
    // The origin is the caller's position in the section: for (30, 40) the section's point (30,
    // 40) lands on the caller's (0, 0). The shift stays in g, so a caller that draws more
    // afterwards has to save and restore the state.
    g.setOrigin(-origin);
    paintBackground(g);
}

void MixerSection::paint(juce::Graphics& g)
{
    paintBackground(g);

    // Texts that follow the language, read on every paint.
    popupLabel->message = gMsgConnectDevice;
    controlButtons[scaleButton]->refreshText();
    controlButtons[vocalRemoverButton]->setTooltip(juce::translate("Vocal Remover"));
    controlButtons[scaleButton]->setTooltip(juce::translate("Vocal Tune Scale"));
}

void MixerSection::resized()
{
    const float scale = gUiScale;
    for (size_t i = 0; i < panels.size(); ++i)
    {
        const auto& r = kSectionLayout[i];
        panels[i]->setBounds(roundScaled(r.x, scale), roundScaled(r.y, scale), roundScaled(r.width, scale),
                             roundScaled(r.height, scale));
    }

    // Needs the panels' bounds set above. getCellBounds is relative to the panel, and the controls
    // are children of the section, so the panel's position has to be added.
    const auto cellOf = [this](int panel, int cell) {
        const auto& p = *panels[static_cast<size_t>(panel)];
        return p.getCellBounds(cell) + p.getPosition();
    };

    // PRESETS: three mode buttons, then the user modes with their save buttons.
    {
        auto a = panels[presetsPanel]->getBounds().withTrimmedTop(kSectionTitleHeight);
        const int w = a.getWidth();
        const int m1 = roundedF(0.05 * w);
        a.reduce(m1, roundedF(0.1 * w));
        const int h = a.getHeight();
        const int row = roundedF(h / 5.0);
        for (size_t i = 0; i < 3; ++i)
            modeButtons[i]->setBounds(a.removeFromTop(row).reduced(m1, m1));
        const int m2 = roundedF(0.02 * w), m3 = roundedF(0.029 * h);
        for (size_t j = 0; j < 2; ++j)
        {
            auto rowArea = a.removeFromTop(row);
            const auto left = rowArea.removeFromLeft(roundedF(0.66 * rowArea.getWidth()));
            modeButtons[3 + j]->setBounds(left.reduced(m2, m3));
            saveButtons[j]->setBounds(rowArea.reduced(m2, m3));
        }
    }

    // JINGLES: nine rows of pad and menu button, below the title as it is
    // drawn at this scale.
    {
        auto a = panels[jinglesPanel]->getBounds().withTrimmedTop(scaledSize(kSectionTitleHeight));
        const int w = a.getWidth();
        const int m1 = roundedF(0.04 * w);
        a.reduce(m1, m1);
        const int row = roundedF(a.getHeight() / 9.0);
        // q and p together make up m1: a panel 100 wide has m1 = 4, p = 2 and q = 2. The row is
        // reduced by q and each button by p, so the outer margin and the gap between the two
        // buttons are both 4.
        const int p = truncateToInt(0.02 * w), q = m1 - p;
        for (size_t i = 0; i < static_cast<size_t>(kPadCount); ++i)
        {
            auto rowArea = a.removeFromTop(row);
            rowArea.reduce(q, q);
            const auto left = rowArea.removeFromLeft(truncateToInt(0.7 * rowArea.getWidth()));
            jinglePads[i]->setBounds(left.reduced(p));
            padMenuButtons[i]->setBounds(rowArea.reduced(p));
        }
    }

    for (size_t k = 0; k < knobs.size(); ++k)
        knobs[k]->setBounds(cellOf(kKnobPlaces[k].panel, kKnobPlaces[k].cell));

    // The microphone buttons, stacked in the last cell of MIXER.
    {
        auto r = cellOf(mixerPanel, 5);
        const int w = r.getWidth(), h = r.getHeight();
        r.translate(roundedF(-0.01 * w), 0);
        r.reduce(0, roundedF(0.05 * h));
        const int row = roundedF(r.getHeight() / 3.0);
        const int mx = roundedF(0.03 * w), my = roundedF(0.03 * row);
        for (size_t i = 0; i <= micMonitorButton; ++i)
            controlButtons[i]->setBounds(r.removeFromTop(row).reduced(mx, my));
    }

    toggleLook.setCornerSize(static_cast<float>(gSectionCanvasWidth) * 0.02f);

    controlButtons[scaleButton]->setBounds(cornerSquare(cellOf(vocalTunePanel, 0)));

    // The twelve keys, three a row.
    {
        auto r = cellOf(vocalTunePanel, 1);
        const int w = r.getWidth(), h = r.getHeight();
        r.reduce(0, truncateToInt(0.04 * h));
        r.removeFromLeft(truncateToInt(0.045 * w));
        const int cw = roundedF(r.getWidth() / 3.0), ch = roundedF(r.getHeight() / 4.0);
        const int mx = truncateToInt(0.08 * cw), my = truncateToInt(0.08 * ch);
        for (int row = 0; row < 4; ++row)
        {
            // The key follows from row and column: row 2, column 1 is offset 2 * 3 + 1 = 7, which
            // is key 8.
            auto line = r.removeFromTop(ch);
            for (int col = 0; col < 3; ++col)
                controlButtons[static_cast<size_t>(firstKeyButton + row * 3 + col)]->setBounds(
                    line.removeFromLeft(cw).reduced(mx, my));
        }
    }

    controlButtons[vocalRemoverButton]->setBounds(cornerSquare(cellOf(bgmPitchPanel, 0)));

    popupLabel->setBounds(getLocalBounds());
}

//==============================================================================
void MixerSection::bindControlsToState(int slot, int mode, bool repaintAfter)
{
    // Slot numbers below 1 fall back to the first slot. Without a host, or when the slot or mode
    // is absent from the tree, the lookups return invalid trees; the controls are then bound to
    // these and show what an absent property reads as.
    const auto device = gHost != nullptr ? gHost->getState().getChildWithProperty(idId, juce::jmax(1, slot))
                                         : juce::ValueTree();
    const auto shared = device.getChildWithProperty(idId, 0);
    const auto modeNode = device.getChildWithProperty(idId, mode);
    const auto nodeOf = [&](NodeRef ref) { return (ref.shared ? shared : modeNode).getChildWithProperty(idId, ref.id); };

    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto& b = kKnobBindings[k];
        if (b.first.id == 0)
            continue;
        // Position 1 goes before 2, because storeNode refuses a second node while the list is
        // empty.
        bindKnobToState(*knobs[k], nodeOf(b.first), 1);
        if (b.second.id != 0)
            bindKnobToState(*knobs[k], nodeOf(b.second), 2);
    }

    for (size_t i = 0; i < controlButtons.size(); ++i)
    {
        const auto& b = kButtonBindings[i];
        // For a key button under harmony the first call still sees the second node of the previous
        // binding, or none at all; the call for position 2 puts that right.
        bindButtonToState(*controlButtons[i], nodeOf(b.first), 1);
        if (b.second.id != 0)
            bindButtonToState(*controlButtons[i], nodeOf(b.second), 2);
    }

    for (size_t i = 0; i < kSwitchBindings.size(); ++i)
    {
        auto& panel = *panels[static_cast<size_t>(kFirstSwitchedPanel) + i];
        const auto& b = kSwitchBindings[i];
        bindSectionSwitchToState(panel, nodeOf(b.first), 1);
        if (b.second.id != 0)
            bindSectionSwitchToState(panel, nodeOf(b.second), 2);
    }

    // What showChangedNodes compares with to see whether the controls still show the same device,
    // slot and mode.
    bound = { slot, mode, gDeviceProductId, gCurrentMode, {}, {} };
    // Taken from the shown mode, as tuneAlternateSelector does. A change of either of these two
    // switches can move the intensity knob and the keys to another node, which calls for a full
    // binding.
    const auto shownMode = shownModeNode();
    bound.vocalTune = shownMode.getChildWithProperty(idId, kVocalTuneSwitchId);
    bound.harmony = shownMode.getChildWithProperty(idId, kHarmonySwitchId);
    // Comes last, since watch empties the list: changes collected so far are already on the
    // controls.
    changedNodes.watch(gHost != nullptr ? gHost->getState() : juce::ValueTree());

    if (repaintAfter)
        repaint();
}

bool MixerSection::showChangedNodes(int slot, int mode)
{
    // False means that nothing has been touched and the caller has to bind everything. That is so
    // when there is no host, when the list is incomplete, or when root, slot, mode, product or
    // current mode differ from those of the last binding.
    const auto& changed = changedNodes.get();
    if (gHost == nullptr || ! changedNodes.isComplete() || gHost->getState() != changedNodes.getRoot()
        || slot != bound.slot || mode != bound.mode || gDeviceProductId != bound.productId
        || gCurrentMode != bound.currentMode)
        return false;

    const auto shows = [](const juce::Array<juce::ValueTree>& nodes, const juce::ValueTree& node) {
        return nodes.contains(node);
    };
    // A first pass only looks, so that a false result never leaves some controls refreshed and
    // others not. A changed node that no control holds also ends in a full binding.
    for (const auto& node : changed)
    {
        if (node == bound.vocalTune || node == bound.harmony)
            return false;
        bool shown = false;
        for (auto& k : knobs)
            shown = shown || shows(k->nodes, node);
        for (auto& b : controlButtons)
            shown = shown || shows(b->nodes, node);
        for (size_t i = 0; i < kSwitchBindings.size(); ++i)
            shown = shown || shows(panels[static_cast<size_t>(kFirstSwitchedPanel) + i]->titleBar->sectionSwitch->nodes, node);
        if (! shown)
            return false;
    }

    // As the binding shows them, each control once with its list as it is.
    for (auto& k : knobs)
        for (int p = 0; p < k->nodes.size(); ++p)
            if (const auto& node = k->nodes.getReference(p); std::find(changed.begin(), changed.end(), node) != changed.end())
                bindKnobToState(*k, juce::ValueTree(node), p + 1);
    // One call per button is enough whichever of its nodes changed, because bindButtonToState
    // works the look out from the whole list. Storing the first node again at position 1 changes
    // nothing.
    for (auto& b : controlButtons)
        for (const auto& node : b->nodes)
            if (std::find(changed.begin(), changed.end(), node) != changed.end())
            {
                bindButtonToState(*b, b->nodes.getFirst(), 1);
                break;
            }
    for (size_t i = 0; i < kSwitchBindings.size(); ++i)
    {
        auto& panel = *panels[static_cast<size_t>(kFirstSwitchedPanel) + i];
        // Only the first node decides what a switch shows, so a change of the second, as in the
        // filters panel, needs no redraw here.
        const auto& nodes = panel.titleBar->sectionSwitch->nodes;
        if (! nodes.isEmpty() && std::find(changed.begin(), changed.end(), nodes.getReference(0)) != changed.end())
            bindSectionSwitchToState(panel, nodes.getFirst(), 1);
    }
    changedNodes.clear();
    return true;
}

//==============================================================================
MixerSection::ChangedNodes::~ChangedNodes() { root.removeListener(this); }

void MixerSection::ChangedNodes::watch(const juce::ValueTree& newRoot)
{
    if (root != newRoot)
    {
        // The listener is attached to this ValueTree object, so it is taken off before the
        // assignment and added after it. Through the root it hears property changes of all nodes
        // below. With the same root only the list is emptied.
        root.removeListener(this);
        root = newRoot;
        root.addListener(this);
    }
    clear();
}

void MixerSection::ChangedNodes::clear()
{
    nodes.clear();
    // Without a valid root nothing is watched, so an empty list proves nothing; complete is then
    // false and showChangedNodes asks for a full binding.
    complete = root.isValid();
}

void MixerSection::ChangedNodes::valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier&)
{
    // A knob drag writes one node many times; many nodes at once (a dump)
    // are shown by binding everything again.
    constexpr size_t kKept = 8;
    // A node already listed needs no second entry. The ninth different node turns complete off,
    // and from then on nothing is recorded until clear.
    if (! complete || std::find(nodes.begin(), nodes.end(), node) != nodes.end())
        return;
    if (nodes.size() == kKept)
        complete = false;
    else
        nodes.push_back(node);
}

Switch* MixerSection::findSectionSwitch(int switchId)
{
    for (auto& panel : panels)
        if (auto* sw = panel->titleBar->sectionSwitch.get(); sw->getComponentID().getIntValue() == switchId)
            return sw;
    return nullptr;
}

MappableButton* MixerSection::findKeyButton(int key)
{
    if (! isWithin(key, 1, lastKeyButton - firstKeyButton + 1))
        return nullptr;
    return controlButtons[static_cast<size_t>(firstKeyButton + key - 1)].get();
}

MappableButton* MixerSection::findScaleButton() { return controlButtons[scaleButton].get(); }

SwitchedKnob* MixerSection::findKnob(int knobIndex)
{
    return isWithin(knobIndex, 0, kKnobCount - 1) ? knobs[static_cast<size_t>(knobIndex)].get() : nullptr;
}

//==============================================================================
int tuneAlternateSelector()
{
    // The result is a position in the node lists: 1 for vocal tune, 2 for harmony, 0 when neither
    // is on. Vocal tune wins when both are on.
    const auto mode = shownModeNode();
    if (intValue(mode.getChildWithProperty(idId, kVocalTuneSwitchId)) != 0)
        return 1;
    if (intValue(mode.getChildWithProperty(idId, kHarmonySwitchId)) != 0)
        return 2;
    return 0;
}

void bindKnobToState(CommonKnob& knob, juce::ValueTree node, int position)
{
    if (! storeNode(knob.nodes, node, position))
        return;

    const int id = knob.getComponentID().getIntValue();
    // The shared intensity knob shows the node of the effect that is on, the others show their
    // first. With both effects off the selector is 0, which no position equals, so the nodes are
    // stored and the slider stays as it was.
    const int shown = id == ComponentId::sharedIntensityKnob ? tuneAlternateSelector() : 1;
    if (position != shown)
        return;

    const auto& stored = knob.nodes.getReference(position - 1);
    const double sign = knob.slider->isSignInverted() ? -1.0 : 1.0;
    const float off = stored.getProperty(idOff, 0.0f);
    float value = stored.getProperty(idValue, 0.0f);
    // Compared before the sign is applied: off is a value of the node, not of the slider.
    if (id == ComponentId::voiceOverValueKnob && value == off)
        value = -54.0f;

    // A slider that shows its value negated holds its default negated too, so
    // that a double-click lands on the real default.
    const double defa = stored.getProperty(idDefa, 0.0);
    if (std::isfinite(defa))
        knob.slider->setDoubleClickReturnValue(true, defa * sign, juce::ModifierKeys::altModifier);
    // Without notification, because showing a value would otherwise reach the slider's listeners
    // as if the user had moved the knob.
    knob.slider->setValue(static_cast<double>(value) * sign, juce::dontSendNotification);
}

void bindButtonToState(MappableButton& button, juce::ValueTree node, int position)
{
    if (! storeNode(button.nodes, node, position))
        return;

    auto& nodes = button.nodes;
    const int kind = button.getKind();
    const int id = button.getComponentID().getIntValue();
    const int selector = kind == ButtonKind::scaleOrKey ? tuneAlternateSelector() : 0;
    const int entry = kind == ButtonKind::scaleOrKey && selector == 2 ? 2 : 1;
    // If the list has no such entry yet, Array's operator [] returns an invalid tree and the value
    // reads 0, instead of running past the end.
    const int value = intValue(nodes[entry - 1]);

    bool on = value != 0;
    if (kind == ButtonKind::scaleOrKey && id == ComponentId::scaleButton)
    {
        on = button.getToggleState();
        int state = 1;
        if (! nodes.isEmpty())
        {
            // The button is lit by the vocal tune switch, while caption and colour follow the
            // scale: a node at 23 gives 23 / 16 = 1, so "m" in orange-red, and 7 gives "M" in
            // green.
            on = intValue(shownModeNode().getChildWithProperty(idId, kVocalTuneSwitchId)) != 0;
            const bool minor = truncateToInt(static_cast<float>(nodes.getReference(0).getProperty(idValue, 0.0f))) / 16 > 0;
            offerToQueue(nodes.getReference(0));
            state = minor ? 2 : 1;
        }
        button.stateNumber = state;
        const char* const texts[] = { "SC", "M", "m" };
        button.setBaseText(texts[state]);
        setBothColours(button, stateColours()[static_cast<size_t>(state)]);
    }
    else if (kind == ButtonKind::scaleOrKey)
    {
        // A node at 21 lights key 21 % 16 = 5. Key 0 matches no button, as these count from 1, and
        // with both effects off no key is lit.
        on = selector != 0 && button.getIndex() == value % 16;
    }
    else if (kind == ButtonKind::microphone && id == ComponentId::noiseReductionButton)
    {
        on = ! nodes.isEmpty() && static_cast<bool>(nodes.getReference(0).getProperty(idValue, false));
        const float level = on && nodes.size() >= 2 ? static_cast<float>(nodes.getReference(1).getProperty(idValue, 0.0f))
                                                    : 0.0f;
        // State 1 is off, 2 is on with a level of exactly -48, 3 is on with another level; an
        // absent level node reads 0 and so gives 3.
        const int state = ! on ? 1 : (level == -48.0f ? 2 : 3);
        button.setBaseText(kNoiseReductionNames[state - 1]);
        const juce::Colour onColours[] = { juce::Colours::transparentBlack, juce::Colours::green, juce::Colours::red };
        button.setColour(juce::TextButton::buttonOnColourId, onColours[state - 1]);
        if (nodes.size() >= 2)
            offerToQueue(nodes.getReference(1));
        if (! nodes.isEmpty())
            offerToQueue(nodes.getReference(0));
    }
    else if (kind == ButtonKind::microphone)
    {
        // Muting disables knobs 0 and 1, the two microphone levels. They are reached through the
        // links because this function has no section at hand; while no links are set, the knobs
        // are left as they are.
        if (id == ComponentId::micMuteButton)
            if (auto* links = switchLinks())
                for (int k : { 0, 1 })
                    if (auto* knob = links->findKnob(k))
                        knob->setKnobEnabled(! on);
    }
    else if (kind == ButtonKind::level && id == ComponentId::vocalRemoverButton)
    {
        on = false;
        int level = 0;
        if (! nodes.isEmpty())
        {
            on = static_cast<bool>(nodes.getReference(0).getProperty(idValue, false));
            offerToQueue(nodes.getReference(0));
            // The level is read and offered only while the flag is on; when it is off, just the
            // flag goes to the queue.
            if (on && nodes.size() >= 2)
            {
                level = roundToNearest(static_cast<float>(nodes.getReference(1).getProperty(idValue, 0.0f)));
                offerToQueue(nodes.getReference(1));
            }
        }
        // The same rule as levelState, so the popup ticks what the button shows: a level of 60 is
        // "50%" in both.
        const int state = ! on ? 0 : (level == 99 ? 2 : 1);
        button.stateNumber = state;
        const char* const texts[] = { "0%", "50%", "99%" };
        button.setBaseText(texts[state]);
        setBothColours(button, stateColours()[static_cast<size_t>(state)]);
    }

    button.onState = on;
    button.setToggleState(on, juce::dontSendNotification);
}

void bindSectionSwitchToState(SubView& panel, juce::ValueTree node, int position)
{
    if (position < 1)
        return;
    auto& sw = *panel.titleBar->sectionSwitch;
    if (! storeNode(sw.nodes, node, position) || position != 1)
        return;

    const auto& first = sw.nodes.getReference(0);
    // The switch's value listener answers a change, after this returns.
    const auto value = static_cast<double>(static_cast<float>(first.getProperty(idValue, 0.0f)));
    // NaN or infinity in the node is replaced by 0, so the switch holds a finite number.
    sw.value = std::isfinite(value) ? value : 0.0;
    sw.showText = static_cast<bool>(first.getProperty(idEnaQ, true));
    sw.repaint();
}

} // namespace NsVexlo
