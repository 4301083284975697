// The mixer section: what it builds, where it puts it at each scale, what it
// paints, how it shows the state tree, and, in a real window, gestures that
// reach the simulated card and replies that come back without an echo.
#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/Converters.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/LevelMeter.h"
#include "device/ModeDump.h"
#include "device/ViewHooks.h"
#include "interface/look/Language.h"
#include "interface/look/UiScale.h"
#include "interface/mixer/MixerSection.h"
#include "support/ControlSupport.h"
#include "support/GestureSupport.h"
#include "support/LookSupport.h"
#include "support/ProtocolCard.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NsVexlo;
using namespace vexlo::test;

namespace
{
// Control ids start at 1 and the table at 0, so id 21 reads entry 20. The id passed must be 1 or
// higher.
int nrpnOf(int id) { return kParamNumbers[id - 1]; }

// Builds the whole ten-byte message a one-byte control is expected to put on the wire, so tests
// can compare complete messages. The value goes in unmasked, so callers must pass 0 to 127, the
// range of a MIDI data byte.
Bytes oneByte(int nrpn, juce::uint8 v)
{
    // 0xF0 and 0xF7 open and close a MIDI system exclusive message. The parameter number is split
    // at the byte boundary and each half is cut to seven bits, high half first: 0x7B71 becomes
    // 0x7B, 0x71.
    return { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, static_cast<juce::uint8>((nrpn >> 8) & 0x7F),
             static_cast<juce::uint8>(nrpn & 0x7F), v, 0xF7 };
}

// The section over the shipped preset and a connected card; its timers are
// stopped so that only the test sends.
class MixerSectionTest : public CardFixture
{
protected:
    // The base fixture runs first because the section is built over its host and card. The mode is
    // set before construction, so the section starts from mode 1 whatever an earlier test left in
    // the global.
    void SetUp() override
    {
        CardFixture::SetUp();
        gCurrentMode = 1;
        mixer = std::make_unique<MixerSection>();
        // Building the section must have created both timers. The fatal asserts end the set-up
        // here instead of letting the next lines stop a timer through a null pointer.
        ASSERT_NE(gMyTimer, nullptr);
        ASSERT_NE(gPeakTimer, nullptr);
        gMyTimer->stopTimer();
        gPeakTimer->stopTimer();
        // Canvas size at scale 1. Tests that take snapshots or place the section in a window count
        // on these dimensions.
        mixer->setSize(kCanvasWidth, 691);
    }

    // The window goes before the section, since it was given the section by reference. Tests
    // without a window have a null stage, for which the reset does nothing. The canvas width is
    // put back because the layout test changes that global, and the base fixture closes last.
    void TearDown() override
    {
        stage.reset();
        mixer.reset();
        endDeviceTimers();
        gSectionCanvasWidth = kCanvasWidth;
        CardFixture::TearDown();
    }

    // As the device watch binds: sending held off for the rewrite.
    void bind(int mode)
    {
        gCurrentMode = mode;
        // The guard lasts until this function returns, so it covers the rewrite below. Whatever
        // the controls report later, from the message loop, is no longer covered by it; tests that
        // call settle() after a binding look at exactly that.
        const SendingHeldOff heldOff;
        mixer->bindControlsToState(1, mode, false);
    }

    // These three helpers take the array position, not the component ID or the control id:
    // knob(12) has component ID "38". They return references into the live section, which become
    // invalid once mixer is reset.
    CommonKnob& knob(int k) { return *mixer->knobs[static_cast<size_t>(k)]; }
    MappableButton& control(int i) { return *mixer->controlButtons[static_cast<size_t>(i)]; }
    Switch& panelSwitch(int panel) { return *mixer->panels[static_cast<size_t>(panel)]->titleBar->sectionSwitch; }

    // Members are destroyed in reverse order, so stage would still go before mixer if TearDown had
    // not emptied them, matching the order used there.
    std::unique_ptr<MixerSection> mixer;
    std::unique_ptr<Stage> stage;
};

struct KnobRow
{
    int k;
    // In the slider's own units and sign. An inverted knob has a positive range for a node that
    // holds negatives: knob 17 runs from 6 to 54, and a node at -30 puts it at 30.
    double low, high, interval;
    const char* suffix;
    const char* id;
    // Index into kToDevice. For a knob with one node it is one less than the control id in the
    // binding test: knob 17 has 52 here and control 53 there.
    int parameter; // -1: the knob's own converter
    bool inverted;
};

// Range, step, suffix, component ID, converter and sign of every knob.
const KnobRow kKnobRows[] = {
    { 0, -30, 60, 3, "dB", "3", 0, false },      { 1, -30, 60, 3, "dB", "4", 1, false },
    { 2, -36, 6, 1, "dB", "5", 2, false },       { 3, -36, 6, 1, "dB", "6", 4, false },
    { 4, -36, 6, 1, "dB", "7", 6, false },       { 5, 1, 10, 0.1, "kHz", "13", 13, false },
    { 6, 0, 24, 1, "dB", "14", 14, true },       { 7, 20, 1000, 1, "Hz", "16", 15, false },
    { 8, 8, 20, 0.1, "kHz", "17", 16, false },   { 9, 0, 100, 1, "%", "", 30, false },
    { 10, 0, 100, 1, "%", "", 31, false },       { 11, 1, 5, 1, "", "34", -1, false },
    { 12, 0, 100, 1, "", "38", 45, false },      { 13, 1, 5, 1, "", "39", -1, false },
    { 14, -6, 6, 1, "", "", 34, false },         { 15, 100, 500, 1, "ms", "44", 50, false },
    { 16, 100, 2000, 1, "ms", "45", 51, false }, { 17, 6, 54, 1, "dB", "46", 52, true },
    { 18, -48, 12, 1, "dB", "", 12, false },     { 19, -15, 15, 1, "dB", "", 20, false },
    { 20, -15, 15, 1, "dB", "", 21, false },     { 21, -15, 15, 1, "dB", "", 22, false },
    { 22, 0, 100, 1, "%", "", 24, false },       { 23, 1, 11, 0.1, ": 1", "", 26, false },
    { 24, -128, -1, 1, "dB", "", 27, false },    { 25, 0, 18, 1, "dB", "", 28, false },
    { 26, 0, 1000, 1, "Hz", "", 32, false },     { 27, 480, 14000, 1, "Hz", "", 33, false },
};

// Panel of each knob (by index).
const int kKnobPanel[] = { 2, 2, 2, 2, 2, 4, 4, 5, 5, 9, 9, 10, 11, 11, 12, 13, 13, 13, 3, 6, 6, 6, 7, 8, 8, 8, 9, 9 };

// The controls laid out in each panel.
std::vector<std::vector<juce::Component*>> controlsByPanel(MixerSection& m)
{
    // One list per panel, filled with plain pointers into the section, so the result must not
    // outlive it. "SC" and "VR" are left out on purpose: they sit inside a knob's cell and would
    // fail the overlap check made on these lists, so the layout test checks them separately.
    std::vector<std::vector<juce::Component*>> out(MixerSection::kPanelCount);
    for (auto& b : m.modeButtons)
        out[0].push_back(b.get());
    for (auto& b : m.saveButtons)
        out[0].push_back(b.get());
    for (int i = 0; i < MixerSection::kPadCount; ++i)
    {
        out[1].push_back(m.jinglePads[static_cast<size_t>(i)].get());
        out[1].push_back(m.padMenuButtons[static_cast<size_t>(i)].get());
    }
    // kKnobPanel needs one entry per knob in knob order, because the knob index is used directly
    // to find the panel: knob 18 goes to panel 3.
    for (int k = 0; k < MixerSection::kKnobCount; ++k)
        out[static_cast<size_t>(kKnobPanel[k])].push_back(m.knobs[static_cast<size_t>(k)].get());
    // The last index is included here and in the key loop below, as both constants name a button
    // and not a count.
    for (int i = 0; i <= MixerSection::micMonitorButton; ++i)
        out[2].push_back(m.controlButtons[static_cast<size_t>(i)].get());
    for (int i = MixerSection::firstKeyButton; i <= MixerSection::lastKeyButton; ++i)
        out[10].push_back(m.controlButtons[static_cast<size_t>(i)].get());
    return out;
}
} // namespace

//==============================================================================
TEST_F(MixerSectionTest, BuildsEveryControlOfTheSurfaceReadyAndQuiet)
{
    // 14 panels, 28 knobs, 42 buttons, and the veil on top of them all.
    EXPECT_EQ(mixer->getNumChildComponents(), 14 + 28 + 42 + 1);
    // JUCE paints later children over earlier ones, so the last child is the frontmost. A control
    // added after the veil would lie above it and fail this line.
    EXPECT_EQ(mixer->getChildComponent(mixer->getNumChildComponents() - 1), mixer->popupLabel.get());
    EXPECT_EQ(mixer->popupLabel->findColour(juce::Label::backgroundColourId), juce::Colour(0x42000000));

    EXPECT_TRUE(gMixerReady);
    EXPECT_FALSE(gSendEnabled);
    EXPECT_TRUE(gMyTimer != nullptr && gPeakTimer != nullptr);
    EXPECT_EQ(gSendQueue.getNumChildren(), 0) << "the start notification of CHAT queues nothing";
    // Mode 1, set by the fixture, is button 0; the other buttons must be unlit.
    for (int i = 0; i < MixerSection::kModeButtonCount; ++i)
        EXPECT_EQ(mixer->modeButtons[static_cast<size_t>(i)]->getToggleState(), i == 0) << kModeNames[i];
    EXPECT_EQ(switchLinks(), mixer.get());

    for (const auto& r : kKnobRows)
    {
        SCOPED_TRACE(r.k);
        auto& s = *knob(r.k).slider;
        EXPECT_EQ(knob(r.k).getCaption(), kKnobCaptions[r.k]);
        EXPECT_EQ(s.getMinimum(), r.low);
        EXPECT_EQ(s.getMaximum(), r.high);
        // A step such as 0.1 has no exact binary form, hence the tolerance. The limits above are
        // compared exactly.
        EXPECT_NEAR(s.getInterval(), r.interval, 1e-9);
        EXPECT_EQ(s.getTextValueSuffix(), r.suffix);
        EXPECT_EQ(knob(r.k).getComponentID(), r.id);
        EXPECT_EQ(s.isSignInverted(), r.inverted);
        // Knobs 5 and 8 show kHz and carry a factor of 1000; the rest, including knob 7 in Hz,
        // carry 1.
        EXPECT_EQ(knob(r.k).valueScale, (r.k == 5 || r.k == 8) ? 1000 : 1);
        // The plain function is wrapped so that both branches have the same type. The result is a
        // temporary, which the const reference keeps alive to the end of the loop pass.
        const auto& expected = r.parameter >= 0 ? kToDevice.getReference(r.parameter) : std::function<int(float)>(roundToDevice);
        // Converters are compared by their results, as two std::function objects cannot be
        // compared with each other. Both ends and the middle are tried: -30, 15 and 60 for knob 0.
        for (const double v : { r.low, (r.low + r.high) / 2.0, r.high })
            EXPECT_EQ(knob(r.k).deviceConverter(static_cast<float>(v)), expected(static_cast<float>(v))) << v;
    }
    // The meter is a special case: its ID is on the slider inside, while the knob around it has an
    // empty one, as its row in the table says.
    EXPECT_EQ(knob(18).slider->getComponentID(), "11");
    EXPECT_EQ(knob(19).slider->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ(knob(26).slider->getSliderStyle(), juce::Slider::LinearHorizontal);
    // Start values of a double-click before any binding.
    EXPECT_EQ(knob(7).slider->getDoubleClickReturnValue(), 25.0);
    EXPECT_EQ(knob(8).slider->getDoubleClickReturnValue(), 18.0);

    // Buttons: text, kind, index, component ID.
    struct ButtonRow
    {
        MappableButton* b;
        juce::String text;
        // The index counts within a kind and starts at 1 for modes, pads and keys. The two save
        // buttons carry 4 and 5, and buttons of different kinds can share a number.
        int kind, index;
        const char* id;
    };
    std::vector<ButtonRow> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({ mixer->modeButtons[static_cast<size_t>(i)].get(), kModeNames[i], 2, i + 1, "" });
    for (int j = 0; j < 2; ++j)
        rows.push_back({ mixer->saveButtons[static_cast<size_t>(j)].get(), "", 7, 4 + j, "" });
    for (int i = 0; i < 9; ++i)
    {
        rows.push_back({ mixer->jinglePads[static_cast<size_t>(i)].get(), juce::String(i + 1), 3, i + 1, "" });
        rows.push_back({ mixer->padMenuButtons[static_cast<size_t>(i)].get(), "@@#^", 8, i + 1, "" });
    }
    const char* controlIds[] = { "8", "9", "10", "36" };
    // The first three of these have kind 4. The fourth, "SC", has kind 35 like the twelve keys
    // that follow it, and is told apart from them by its index.
    for (int i = 0; i < 4; ++i)
        rows.push_back({ &control(i), kButtonNames[i], i < 3 ? 4 : 35, kFirstModeIndex, controlIds[i] });
    // Key k is at control position 3 + k, so the keys fill positions 4 to 15 and "VR" comes next
    // at 16. Later tests rely on the same offset.
    for (int k = 1; k <= 12; ++k)
        rows.push_back({ &control(3 + k), kButtonNames[3 + k], 35, k, "" });
    rows.push_back({ &control(16), "VR", 6, kFirstModeIndex, "42" });
    // 5 modes, 2 saves, 9 pads with 9 menus, and 17 controls. The fatal assert catches a row left
    // out of the table, which the loop below could not notice.
    ASSERT_EQ(rows.size(), 42u);
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.b->getButtonText(), r.text);
        EXPECT_EQ(r.b->getKind(), r.kind);
        EXPECT_EQ(r.b->getIndex(), r.index);
        EXPECT_EQ(r.b->getComponentID(), r.id);
        EXPECT_EQ(r.b->isVisible(), r.b != &control(3)) << "only SC is hidden";
    }
    // Three states are possible, but -1 says that none is shown yet; a binding sets 0, 1 or 2.
    EXPECT_EQ(control(16).stateCount, 3);
    EXPECT_EQ(control(16).stateNumber, -1);
    EXPECT_FALSE(control(3).textAsTooltip);
    // Addresses are compared, so each button must use the section's own look object and not an
    // equal one elsewhere.
    EXPECT_EQ(&mixer->saveButtons[0]->getLookAndFeel(), &mixer->saveLook);
    EXPECT_EQ(&mixer->modeButtons[0]->getLookAndFeel(), &mixer->modeLook);
    EXPECT_EQ(&control(16).getLookAndFeel(), &mixer->toggleLook);

    // Panels in the section-name order, with their switches' component IDs.
    const char* switchIds[] = { "1", "2", "", "", "12", "15", "18", "22", "24", "28", "33", "37", "40", "43" };
    for (int i = 0; i < MixerSection::kPanelCount; ++i)
    {
        EXPECT_EQ(mixer->panels[static_cast<size_t>(i)]->getName(), kSectionNames[i]);
        EXPECT_EQ(panelSwitch(i).getComponentID(), switchIds[i]) << kSectionNames[i];
    }
    EXPECT_EQ(&panelSwitch(0).getLookAndFeel(), &mixer->popupLook);
}

TEST_F(MixerSectionTest, LayoutPutsEveryControlInsideItsPanelAtEachScale)
{
    // The whole scales keep positions exact, while the fractional ones make rounding matter: the
    // height 691 becomes 868 at 1.2563 and 2128 at 3.0795. Neighbours that round differently could
    // then overlap or leave their panel.
    for (const float scale : { 1.0f, 1.2563f, 2.0f, 3.0795f })
    {
        SCOPED_TRACE(scale);
        const ScopedUiScale scoped(scale);
        // Set before the resize so that the layout works with a canvas width and a UI scale that
        // belong together.
        gSectionCanvasWidth = roundToNearest(kCanvasWidth * scale);
        mixer->setSize(roundToNearest(kCanvasWidth * scale), roundToNearest(691 * scale));
        // JUCE calls resized() by itself only when the size changes. At scale 1 the section
        // already has this size from the set-up, so the explicit call makes sure the layout runs
        // in that pass too.
        mixer->resized();

        if (scale == 1.0f)
        {
            for (size_t i = 0; i < kSectionLayout.size(); ++i)
            {
                const auto& r = kSectionLayout[i];
                EXPECT_EQ(mixer->panels[i]->getBounds(), juce::Rectangle<int>(r.x, r.y, r.width, r.height));
            }
            EXPECT_EQ(knob(0).getBounds(), juce::Rectangle<int>(137, 25, 133, 147));
        }

        // Panels and controls are all children of the section, so their bounds share one
        // coordinate system and can be compared directly.
        const auto byPanel = controlsByPanel(*mixer);
        for (size_t p = 0; p < byPanel.size(); ++p)
        {
            const auto frame = mixer->panels[p]->getBounds();
            const auto& list = byPanel[p];
            for (size_t a = 0; a < list.size(); ++a)
            {
                const auto ra = list[a]->getBounds();
                // An empty rectangle is ruled out first, since a control without area would
                // intersect nothing and pass the overlap check unseen.
                EXPECT_FALSE(ra.isEmpty()) << kSectionNames[static_cast<int>(p)] << " control " << a;
                EXPECT_TRUE(frame.contains(ra)) << kSectionNames[static_cast<int>(p)] << " control " << a << " at "
                                                << ra.toString() << " outside " << frame.toString();
                // Starting at a + 1 compares each pair once and keeps a control from being
                // compared with itself.
                for (size_t b = a + 1; b < list.size(); ++b)
                    EXPECT_FALSE(ra.intersects(list[b]->getBounds()))
                        << kSectionNames[static_cast<int>(p)] << " controls " << a << " and " << b;
            }
        }
        // "SC" and "VR": squares at the top right of their knob's cell.
        for (auto [button, k] : { std::pair<int, int> { 3, 11 }, { 16, 14 } })
        {
            const auto r = control(button).getBounds();
            EXPECT_EQ(r.getWidth(), r.getHeight());
            EXPECT_TRUE(knob(k).getBounds().contains(r)) << r.toString();
            EXPECT_GT(r.getX(), knob(k).getBounds().getCentreX());
        }
        EXPECT_EQ(mixer->popupLabel->getBounds(), mixer->getLocalBounds());

        // Value texts grow with the scale like every other text.
        for (int k = 0; k < MixerSection::kKnobCount; ++k)
        {
            const juce::Label* box = nullptr;
            // A JUCE slider keeps its value box as a child Label that it does not expose, so the
            // box is found by type among the children.
            for (auto* child : knob(k).slider->getChildren())
                if (auto* label = dynamic_cast<juce::Label*>(child))
                    box = label;
            ASSERT_NE(box, nullptr) << k;
            // The height is rounded to whole pixels: 15 gives 19 at scale 1.2563, 30 at 2 and 46
            // at 3.0795.
            EXPECT_EQ(box->getFont().getHeight(), static_cast<float>(roundToNearest(15.0f * scale))) << k;
        }
    }
}

TEST_F(MixerSectionTest, PaintsTheBackgroundAndRefreshesItsTextsInTheLanguageShown)
{
    // The veil is translucent black over the whole section and would darken every pixel read
    // below.
    mixer->popupLabel->setVisible(false);
    const auto image = mixer->createComponentSnapshot(mixer->getLocalBounds(), true, 1.0f);
    // The picture is 1069 x 633; below it the grey fill shows.
    EXPECT_EQ(image.getPixelAt(500, 660), kPaletteTitleGrey);
    EXPECT_EQ(image.getPixelAt(5, 689), kPaletteTitleGrey);
    // Samples 62 points down a column three pixels inside the picture's right edge. At least half
    // must differ from the fill, which leaves room for picture pixels that happen to be the same
    // grey.
    int notGrey = 0;
    for (int y = 200; y < 630; y += 7)
        notGrey += image.getPixelAt(1066, y) != kPaletteTitleGrey ? 1 : 0;
    EXPECT_GT(notGrey, 30) << "the background picture reaches down to its end";

    EXPECT_EQ(control(16).getTooltip(), "Vocal Remover");
    // "SC" is still hidden here and JUCE does not paint hidden children, so its tooltip cannot
    // depend on the button painting itself.
    EXPECT_EQ(control(3).getTooltip(), "Vocal Tune Scale");
    EXPECT_EQ(mixer->popupLabel->message, gMsgConnectDevice);

    {
        const ScopedChineseTable chinese({ { "Vocal Remover", "人声消除" }, { "Vocal Tune Scale", "电音调式" } });
        // The language changed after the first snapshot, so the section is painted again before
        // the tooltips are read. The table is in force until the end of this block.
        mixer->createComponentSnapshot(mixer->getLocalBounds(), true, 1.0f);
        EXPECT_EQ(control(16).getTooltip(), juce::CharPointer_UTF8("人声消除"));
        EXPECT_EQ(control(3).getTooltip(), juce::CharPointer_UTF8("电音调式"));
    }
}

TEST_F(MixerSectionTest, TheViewHooksStayTheViews)
{
    // The main view installs every hook and clears them when it goes; a
    // section made or destroyed under it neither takes them over nor clears them.
    mixer.reset();
    int calls = 0;
    auto& hooks = viewHooks();
    hooks.bindControls = [&](int, int, bool) { ++calls; };
    hooks.setOverlayVisible = [&](bool) { ++calls; };
    hooks.showLevel = [&](float) { ++calls; };
    hooks.setPadButton = [&](int, bool) { ++calls; };
    hooks.setPadCaption = [&](int, const juce::String&) { ++calls; };
    // Resets the counter, then calls each hook once. The check for emptiness comes first because
    // calling an empty std::function throws. A fatal assert inside a lambda leaves just the
    // lambda, so the test itself goes on.
    const auto callAll = [&] {
        calls = 0;
        ASSERT_TRUE(hooks.bindControls && hooks.setOverlayVisible && hooks.showLevel && hooks.setPadButton
                    && hooks.setPadCaption);
        hooks.bindControls(1, 2, false);
        hooks.setOverlayVisible(false);
        hooks.showLevel(-12.0f);
        hooks.setPadButton(3, true);
        hooks.setPadCaption(2, "Hello");
        EXPECT_EQ(calls, 5);
    };

    mixer = std::make_unique<MixerSection>();
    callAll();
    // Had the section taken over the hooks, the calls just made would show on it: the veil hidden,
    // a pad lit, nodes bound to the knob.
    EXPECT_TRUE(mixer->popupLabel->isVisible());
    EXPECT_FALSE(mixer->jinglePads[3]->getToggleState());
    EXPECT_TRUE(knob(5).nodes.isEmpty());
    EXPECT_EQ(switchLinks(), mixer.get());

    mixer.reset();
    callAll();
    // Unlike the hooks, the switch links do belong to the section: they point to it while it lives
    // and are null once it is destroyed.
    EXPECT_EQ(switchLinks(), nullptr);
}

//==============================================================================
TEST_F(MixerSectionTest, BindingPutsEachNodeInItsControlAndQueuesNothing)
{
    struct Row
    {
        // Knob index, section of the tree and control id. Section 0 holds nodes bound in whichever
        // mode is current, and section M those of the mode. Knobs 12 and 18 are missing from the
        // rows because one has two nodes and the other none.
        int k, section, id;
    };
    constexpr int M = 2; // KTV
    const Row rows[] = { { 0, 0, 1 },   { 1, 0, 2 },   { 2, 0, 3 },   { 3, 0, 5 },   { 4, 0, 7 },   { 5, M, 14 },
                         { 6, M, 15 },  { 7, M, 16 },  { 8, M, 17 },  { 9, M, 31 },  { 10, M, 32 }, { 11, M, 41 },
                         { 13, M, 47 }, { 14, 0, 35 }, { 15, 0, 51 }, { 16, 0, 52 }, { 17, 0, 53 }, { 19, M, 21 },
                         { 20, M, 22 }, { 21, M, 23 }, { 22, M, 25 }, { 23, M, 27 }, { 24, M, 28 }, { 25, M, 29 },
                         { 26, M, 33 }, { 27, M, 34 } };
    // Gives the inverted knob 17 a value inside its range, so that 30 on the slider proves the
    // sign change and not a clamp to the limit.
    ctl(0, 53).setProperty(idValue, -30.0, nullptr);
    // Sending is switched on so that an empty queue means the binding was quiet, and not merely
    // that nothing could have been sent.
    gDeviceSynced = gSendEnabled = true;
    bind(M);
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.k);
        auto node = ctl(r.section, r.id);
        ASSERT_TRUE(node.isValid());
        ASSERT_EQ(knob(r.k).nodes.size(), 1);
        // Equality of ValueTree objects means the same underlying node, so a copy with identical
        // properties would fail here.
        EXPECT_EQ(knob(r.k).nodes[0], node) << "the tree's own node, not a copy";
        const double sign = knob(r.k).slider->isSignInverted() ? -1.0 : 1.0;
        // A node may hold a value beyond the knob's range, so the expectation is turned to the
        // knob's sign and then limited as the slider does it.
        EXPECT_NEAR(knob(r.k).slider->getValue(), juce::jlimit(knob(r.k).slider->getMinimum(), knob(r.k).slider->getMaximum(),
                                                               static_cast<double>(node[idValue]) * sign), 1e-4);
        EXPECT_NEAR(knob(r.k).slider->getDoubleClickReturnValue(), static_cast<double>(node[idDefa]) * sign, 1e-9);
    }
    EXPECT_TRUE(knob(18).nodes.isEmpty()) << "the level meter stays unbound";
    ASSERT_EQ(knob(12).nodes.size(), 2);
    EXPECT_EQ(knob(12).nodes[1], ctl(M, 46));

    // A double-click brings an inverted knob back to its node's real default.
    for (int k : { 6, 17 })
    {
        SCOPED_TRACE(k);
        auto& s = *knob(k).slider;
        // Sets the value a double-click would return to, with a synchronous notification so that
        // the node is written before the next line. The slider moves in steps of 1, so the node
        // may miss its default by up to half a step; 0.6 allows for that.
        s.setValue(s.getDoubleClickReturnValue(), juce::sendNotificationSync);
        EXPECT_NEAR(static_cast<double>(knob(k).nodes[0][idValue]), static_cast<double>(knob(k).nodes[0][idDefa]), 0.6);
        // Restores the exact default after the rounding. The queue is then emptied because these
        // moves were real changes with sending on, and the later checks must see just what the
        // rebinding does.
        knob(k).nodes.getReference(0).setProperty(idValue, static_cast<double>(knob(k).nodes[0][idDefa]), nullptr);
    }
    gSendQueue.removeAllChildren(nullptr);

    // Rebinding for another mode replaces the nodes; the lists never grow.
    bind(3);
    EXPECT_EQ(knob(5).nodes.size(), 1);
    EXPECT_EQ(knob(5).nodes[0], ctl(3, 14));
    EXPECT_EQ(knob(12).nodes.size(), 2);
    EXPECT_EQ(control(4).nodes.size(), 2);
    EXPECT_EQ(panelSwitch(5).nodes.size(), 2);
    EXPECT_EQ(panelSwitch(5).nodes[1], ctl(3, 43));

    // The switches answer their new values after the binding, quietly.
    settle(50);
    EXPECT_EQ(gSendQueue.getNumChildren(), 0);
    EXPECT_EQ(sendToCard(), std::vector<Bytes> {});
}

TEST_F(MixerSectionTest, NoKnobIsHandedAPositionThatIsNotFiniteWhateverTheTreeHolds)
{
    constexpr int M = 2;
    auto& state = host.getState();
    // Stored as text, as a damaged tree could hold them. "1e39" is finite as a double but beyond
    // the largest float, about 3.4e38, so it becomes infinite if it passes through a float.
    for (const char* text : { "nan", "inf", "-inf", "1e39" })
    {
        SCOPED_TRACE(text);
        for (int section : { 0, M })
            for (auto c : state.getChildWithProperty(idId, 1).getChildWithProperty(idId, section))
                for (const auto& id : { idValue, idDefa })
                    c.setProperty(id, text, nullptr);
        bind(M);
        for (int k = 0; k < MixerSection::kKnobCount; ++k)
        {
            const auto& s = *knob(k).slider;
            // Fatal, so that a bad position ends the test here and never gets to the painting
            // below.
            ASSERT_TRUE(std::isfinite(s.getValue())) << "knob " << k;
            EXPECT_TRUE(std::isfinite(s.getDoubleClickReturnValue())) << "knob " << k;
        }
        // Typed text takes another way into the slider than the tree does, so it is tried
        // separately.
        EXPECT_TRUE(std::isfinite(knob(0).slider->getValueFromText(text))) << "typed into the value box";
        // Painting a position that is not a number keeps the framework's path filling busy for minutes.
        mixer->createComponentSnapshot(mixer->getLocalBounds(), true, 1.0f);
    }
    gSendQueue.removeAllChildren(nullptr);
}

TEST_F(MixerSectionTest, ButtonsShowTheirNodesStateTextAndColour)
{
    struct NoiseRow
    {
        int on;
        float level;
        const char* text;
        juce::Colour onColour;
    };
    // The text and colour depend on both nodes: off gives the plain name, on at -48 gives 1 in
    // green, and on at -18 gives 2 in red.
    for (const auto& r : { NoiseRow { 0, -48, "NOISE REDUCTION", juce::Colours::transparentBlack },
                           NoiseRow { 1, -48, "NOISE REDUCTION 1", juce::Colours::green },
                           NoiseRow { 1, -18, "NOISE REDUCTION 2", juce::Colours::red } })
    {
        SCOPED_TRACE(r.text);
        ctl(0, 9).setProperty(idValue, r.on, nullptr);
        ctl(0, 10).setProperty(idValue, r.level, nullptr);
        bind(1);
        EXPECT_EQ(control(0).getButtonText(), r.text);
        EXPECT_EQ(control(0).getToggleState(), r.on != 0);
        EXPECT_EQ(control(0).findColour(juce::TextButton::buttonOnColourId), r.onColour);
    }

    struct LevelRow
    {
        int on;
        float level;
        const char* text;
        int state;
    };
    // The first row is off with a level of 99 and must still read 0%, so the switch outranks the
    // level. In the last row 98.6 is rounded to 99% and already counts as state 2.
    for (const auto& r : { LevelRow { 0, 99, "0%", 0 }, LevelRow { 1, 50, "50%", 1 }, LevelRow { 1, 98.6f, "99%", 2 } })
    {
        SCOPED_TRACE(r.text);
        ctl(0, kVocalRemoverId).setProperty(idValue, r.on, nullptr);
        ctl(0, kVocalRemoverLevelId).setProperty(idValue, r.level, nullptr);
        bind(1);
        EXPECT_EQ(control(16).getButtonText(), r.text);
        EXPECT_EQ(control(16).stateNumber, r.state);
        const juce::Colour colours[] = { juce::Colours::transparentBlack, juce::Colours::green, juce::Colours::orangered };
        EXPECT_EQ(control(16).findColour(juce::TextButton::buttonColourId), colours[r.state]);
    }

    // Vocal tune on, key node 17: "C" minor.
    ctl(2, kVocalTuneSwitchId).setProperty(idValue, 1, nullptr);
    // Vocal tune and harmony share one row of keys, so harmony is set off explicitly to leave no
    // doubt whose key is lit.
    ctl(2, kHarmonySwitchId).setProperty(idValue, 0, nullptr);
    ctl(2, kVocalTuneKeyId).setProperty(idValue, 17, nullptr);
    bind(2);
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(control(3 + k).getToggleState(), k == 1) << kButtonNames[3 + k];
    EXPECT_EQ(control(3).getButtonText(), "m");
    EXPECT_EQ(control(3).findColour(juce::TextButton::buttonColourId), juce::Colours::orangered);
    EXPECT_TRUE(control(3).getToggleState());

    // Harmony alone: its own key node and its own intensity.
    ctl(2, kVocalTuneSwitchId).setProperty(idValue, 0, nullptr);
    ctl(2, kHarmonySwitchId).setProperty(idValue, 1, nullptr);
    ctl(2, kHarmonyKeyId).setProperty(idValue, 8, nullptr);
    ctl(2, kHarmonyIntensityId).setProperty(idValue, 42, nullptr);
    bind(2);
    // All twelve keys are checked, which also catches the "C" key if it stayed lit from the step
    // before.
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(control(3 + k).getToggleState(), k == 8) << kButtonNames[3 + k];
    EXPECT_EQ(knob(12).slider->getValue(), 42.0);

    // Both off: no key lit, the shared knob keeps what it showed.
    ctl(2, kHarmonySwitchId).setProperty(idValue, 0, nullptr);
    // The node moves to 7 while both effects are off. The knob still at 42 shows that neither
    // intensity is read in that state.
    ctl(2, kHarmonyIntensityId).setProperty(idValue, 7, nullptr);
    bind(2);
    for (int k = 1; k <= 12; ++k)
        EXPECT_FALSE(control(3 + k).getToggleState());
    EXPECT_EQ(knob(12).slider->getValue(), 42.0);

    // "MIC MUTE" on locks "MIC1" and "MIC2"; off frees them.
    for (const bool mute : { true, false })
    {
        ctl(0, kMicMuteId).setProperty(idValue, mute, nullptr);
        bind(1);
        EXPECT_EQ(control(1).getToggleState(), mute);
        EXPECT_EQ(knob(0).isEnabled(), ! mute);
        EXPECT_EQ(knob(1).isEnabled(), ! mute);
    }
    EXPECT_EQ(gSendQueue.getNumChildren(), 0);
}

TEST_F(MixerSectionTest, SwitchesFollowTheirNodeAndItsLock)
{
    // On is stored as 127 here, and the knobs of the panel are expected to follow its switch.
    ctl(2, 20).setProperty(idValue, 127, nullptr);  // EQ on
    ctl(2, 24).setProperty(idValue, 0, nullptr);    // EXCITER off
    ctl(2, 24).setProperty(idEnaQ, false, nullptr); // and locked
    gDeviceSynced = gSendEnabled = true;
    bind(2);
    // The switches report their new state from the message loop, and the knobs are enabled or
    // disabled by then.
    settle(50);
    EXPECT_TRUE(panelSwitch(MixerSection::eqPanel).isOn());
    for (int k : { 19, 20, 21 })
        EXPECT_TRUE(knob(k).isEnabled()) << k;
    EXPECT_FALSE(panelSwitch(MixerSection::exciterPanel).isOn());
    EXPECT_FALSE(panelSwitch(MixerSection::exciterPanel).showText) << "a locked switch shows no letter";
    EXPECT_FALSE(knob(22).isEnabled());
    EXPECT_TRUE(panelSwitch(MixerSection::eqPanel).showText);

    // The same switch goes the other way, so the enabled knobs above cannot be just their initial
    // state.
    ctl(2, 20).setProperty(idValue, 0, nullptr);
    bind(2);
    settle(50);
    EXPECT_FALSE(panelSwitch(MixerSection::eqPanel).isOn());
    for (int k : { 19, 20, 21 })
        EXPECT_FALSE(knob(k).isEnabled()) << k;
    EXPECT_EQ(gSendQueue.getNumChildren(), 0) << "a switch that shows its node sends it nowhere";
}

TEST_F(MixerSectionTest, RepliesMoveTheControlsAtTheNextRefreshWithoutAnEcho)
{
    ProtocolCard protocol(*card, kDefaultProductId, "Aurel 1");
    // As the main view installs them.
    viewHooks().refresh = [this] { mixer->bindControlsToState(1, gCurrentMode, true); };
    // The meter is moved without notifying listeners, so a level from the card is not taken for a
    // user's change.
    viewHooks().showLevel = [this](float db) { knob(18).slider->setValue(db, juce::dontSendNotification); };
    bind(1);
    gSendEnabled = true;
    // Marks the end of the earlier traffic, so the search for an echo starts with what arrives
    // from here on.
    const auto before = card->receivedCount();

    // A value: EQ "Low" of the current mode, card value 2 x dB + 64.
    card->sendReply(protocol.valueReply(nrpnOf(21), 70));
    // Waits on the tree, which the reply changes at once; the knob must lag behind until the timer
    // tick.
    ASSERT_TRUE(runLoopUntil([this] { return static_cast<double>(ctl(1, 21)[idValue]) == 3.0; }, waitLimitMs()));
    EXPECT_NE(knob(19).slider->getValue(), 3.0) << "not before the refresh";
    // A mode dump: the same fader in another value.
    auto dumped = host.getState().getChildWithProperty(idId, 1).getChildWithProperty(idId, 1).createCopy();
    dumped.getChildWithProperty(idId, 21).setProperty(idValue, 8.0, nullptr);
    card->sendReply(buildModeSettingsDump(dumped, 0));
    ASSERT_TRUE(runLoopUntil([this] { return static_cast<double>(ctl(1, 21)[idValue]) == 8.0; }, waitLimitMs())) << ctl(1, 21).toXmlString();
    // A level: the meter.
    card->sendReply(protocol.levelReply(50));
    ASSERT_TRUE(runLoopUntil([] { return gLevelMeter.pendingMark; }, waitLimitMs()));

    // The replies must have asked for a refresh; without that request the tick below would prove
    // nothing.
    ASSERT_TRUE(gUiRefreshPending);
    // The callbacks are run by hand so that the refresh happens at a known point. Each timer is
    // stopped again afterwards, in case its callback set it running.
    gMyTimer->timerCallback();
    gMyTimer->stopTimer();
    gPeakTimer->timerCallback();
    gPeakTimer->stopTimer();
    settle(50);

    EXPECT_EQ(knob(19).slider->getValue(), 8.0);
    EXPECT_EQ(knob(18).slider->getValue(), 4.0);
    // The tick may ask the card for more; it sends no control back.
    for (const auto& queued : gSendQueue)
        EXPECT_EQ(queued[idKind].toString(), "request") << queued.toXmlString();
    const auto log = card->received();
    // 80 is the card value of 8 dB, 2 x 8 + 64, so this is the message an echo of the dumped fader
    // would have produced.
    for (size_t i = before; i < log.size(); ++i)
        EXPECT_NE(log[i].bytes(), oneByte(nrpnOf(21), 80)) << "no echo of the refreshed value";
}

//==============================================================================
// The section in a real window; gestures arrive through the window's peer.
class MixerSectionInWindow : public MixerSectionTest
{
protected:
    void SetUp() override
    {
        // The section must exist before it can be placed in the window, so the base set-up runs
        // first.
        MixerSectionTest::SetUp();
        stage = std::make_unique<Stage>(kCanvasWidth, 691);
        stage->addAndMakeVisible(*mixer);
        mixer->setTopLeftPosition(0, 0);
        // The veil covers the section and lies in front, so it is hidden before gestures aim at
        // the controls beneath it.
        mixer->popupLabel->setVisible(false);
        stage->show();
    }
};

TEST_F(MixerSectionInWindow, GesturesReachTheCardWithTheirExactBytes)
{
    // Starting values are fixed so that each gesture has a known effect. BGM pitch begins on
    // because its row switches it off, and reverb begins off and locked.
    ctl(0, kVoiceOverTimeId).setProperty(idValue, 1000.0, nullptr);
    ctl(2, kCompressorRatioId).setProperty(idValue, 4.0, nullptr);
    ctl(0, kBgmPitchSwitchId).setProperty(idValue, 127, nullptr);
    ctl(2, kReverbSwitchId).setProperty(idValue, 0, nullptr);
    ctl(2, kReverbSwitchId).setProperty(idEnaQ, false, nullptr);
    bind(2);
    // Sending is enabled after the binding, so that the traffic compared below comes from
    // gestures.
    gDeviceSynced = gSendEnabled = true;
    settle(50);
    // Anything left in the queue would be counted among the bytes of the first row.
    ASSERT_EQ(gSendQueue.getNumChildren(), 0);

    struct Row
    {
        const char* what;
        // The gesture runs first, then the predicate checks tree and controls, then the bytes are
        // compared. An empty list means that nothing may be sent. The rows share one section and
        // depend on their order: HARMONY has to be on before VOCAL TUNE can switch it off.
        std::function<void()> gesture;
        std::function<bool()> shows;
        std::vector<Bytes> bytes;
    };
    auto& tune = panelSwitch(MixerSection::vocalTunePanel);
    auto& harmony = panelSwitch(MixerSection::harmonyPanel);
    // After a drag the node holds a value the card can represent, not the pointer's: a click at
    // 10.2 is stored as 128 / 13, about 9.85. Switches differ in their on value, 127 for EQ and 1
    // for HARMONY, and the byte sent follows it.
    const Row rows[] = {
        { "MIC1 dragged to -21 snaps to -18",
          [this] { gesture::dragSliderTo(*knob(0).slider, -21); },
          [this] { return static_cast<float>(ctl(0, 1)[idValue]) == -18.0f; }, { oneByte(0x7B71, 0x01) } },
        { "Time dragged to 1500 snaps to 1455",
          [this] { gesture::dragSliderTo(*knob(16).slider, 1500); },
          [this] { return std::abs(static_cast<float>(ctl(0, 52)[idValue]) - 256000.0f / 176) < 0.01f; },
          { oneByte(0x7B2A, 0x7C) } },
        { "Ratio fader clicked at 10.2 lands on 9.8",
          [this] { gesture::clickSliderAt(*knob(23).slider, 10.2); },
          [this] { return std::abs(static_cast<float>(ctl(2, 27)[idValue]) - 128.0f / 13) < 0.01f; },
          { oneByte(0x7B27, 0x73) } },
        { "EQ switched on, its faders come alive",
          [this] { clickCentre(panelSwitch(MixerSection::eqPanel)); },
          [this] { return static_cast<int>(ctl(2, 20)[idValue]) == 127 && knob(19).isEnabled(); },
          { oneByte(0x7B1F, 0x7F) } },
        { "HARMONY on",
          [&harmony] { clickCentre(harmony); },
          [this, &harmony] { return harmony.isOn() && static_cast<int>(ctl(2, 45)[idValue]) == 1; },
          { oneByte(0x7B14, 0x01) } },
        { "VOCAL TUNE on switches HARMONY off without sending that",
          [&tune] { clickCentre(tune); },
          [this, &tune, &harmony] {
              // HARMONY has to go off on screen and in the tree, though the row expects a message
              // for VOCAL TUNE alone. "SC", hidden since construction, has to appear as well.
              return tune.isOn() && ! harmony.isOn() && static_cast<int>(ctl(2, 45)[idValue]) == 0
                     && control(MixerSection::scaleButton).isVisible();
          },
          { oneByte(0x7B15, 0x01) } },
        { "BGM PITCH off, its shift knob locked",
          [this] { clickCentre(panelSwitch(MixerSection::bgmPitchPanel)); },
          [this] { return static_cast<int>(ctl(0, kBgmPitchSwitchId)[idValue]) == 0 && ! knob(14).isEnabled(); },
          { oneByte(nrpnOf(kBgmPitchSwitchId), 0x00) } },
        { "REVERB locked by its node stays off and sends nothing",
          [this] { clickCentre(panelSwitch(MixerSection::reverbPanel)); },
          [this] { return ! panelSwitch(MixerSection::reverbPanel).isOn() && static_cast<int>(ctl(2, 30)[idValue]) == 0; },
          {} },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        r.gesture();
        // Lets the message loop deliver the window's mouse events and the changes they cause
        // before the state is read.
        settle(30);
        EXPECT_TRUE(r.shows());
        // The whole list is compared, so a missing, repeated or additional message fails the row.
        EXPECT_EQ(sendToCard(), r.bytes);
        // Takes the pointer off the section so that the next row does not begin with a control
        // still under it.
        gesture::leave(*mixer);
    }
}
