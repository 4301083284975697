// The mixer section's buttons and the choices of their popups, clicked in a
// window through its peer: what the state tree holds afterwards and the exact
// bytes the simulated card receives (written out by hand).
#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/JingleLibrary.h"
#include "device/LevelMeter.h"
#include "device/ModeDump.h"
#include "device/ViewHooks.h"
#include "interface/dialogs/Modal.h"
#include "interface/look/Fonts.h"
#include "interface/look/TesselLookAndFeel.h"
#include "interface/mixer/MixerSection.h"
#include "support/ControlSupport.h"
#include "support/GestureSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace NsVexlo;
using vexlo::test::Bytes;

namespace
{
// Parameter numbers of the shipped preset (all 0x7Bxx) for the controls used here.
constexpr juce::uint8 kModeSelectLow = 0x7F;   // 31615, id 8
// The full number is the fixed high byte 0x7B followed by this one: 0x7B12 is 123 * 256 + 18 =
// 31506.
constexpr juce::uint8 kMicMuteLow = 0x12;      // 31506, id 54
constexpr juce::uint8 kMicMonitorLow = 0x1C;   // 31516, id 11
constexpr juce::uint8 kJinglePlayLow = 0x1B;   // 31515, id 49
constexpr juce::uint8 kJingleStopLow = 0x18;   // 31512, id 58
constexpr juce::uint8 kTuneKeyLow = 0x74;      // 31604, id 40
constexpr juce::uint8 kHarmonyKeyLow = 0x75;   // 31605, id 48
constexpr juce::uint8 kVocalRemoverLow = 0x2E; // 31534, id 36
constexpr juce::uint8 kVrLevelLow = 0x2F;      // 31535, id 19
constexpr juce::uint8 kGainLow = 0x24;         // 31524, id 15 ("DE-ESSER" "Gain")
constexpr int kGainId = 15;

// Aurel's value message: F0, manufacturer 00 02 4E, product id 4142 as 20 2E.
Bytes valueMessage(juce::uint8 paramLow, juce::uint8 value)
{
    // The product id is split into two 7-bit halves: 0x20 * 128 + 0x2E = 4096 + 46 = 4142. The
    // high parameter byte is fixed, so this fits 0x7Bxx parameters only, and value has to stay
    // within 0 to 127.
    return { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7B, paramLow, value, 0xF7 };
}

// Copies the whole message, F0 and F7 included, so that it compares directly with byte lists
// written by hand.
Bytes bytesOf(const juce::MidiMessage& m)
{
    auto* data = m.getRawData();
    return { data, data + m.getRawDataSize() };
}

// Puts a real MixerSection into a shown window on top of the card fixture. A test clicks a
// control, checks the tree and the controls, then calls sendToCard and compares the messages that
// went out. Because that call empties the queue, steps a test does not want to compare are
// followed by a call whose result is dropped.
class MixerActionsInWindow : public vexlo::test::CardFixture
{
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        // Remembered before the override so that TearDown can put it back. The temporary folders
        // keep the jingle tests away from the user's own files.
        previousFolders = currentJingleFolders();
        setJingleFoldersOverride(jingleFoldersUnder(tmp.child("Korvel"), tmp.child("factory")));

        section = std::make_unique<MixerSection>();
        // The device watch and the level meter stay out of these tests: the
        // tests send the queue themselves.
        for (juce::Timer* t : { static_cast<juce::Timer*>(gMyTimer), static_cast<juce::Timer*>(gPeakTimer) })
            if (t != nullptr)
                t->stopTimer();
        // A card is connected: the device watch would have lifted the veil.
        section->popupLabel->setVisible(false);
        // The same size as the stage, so the controls lie inside the window and a click at their
        // centre reaches them.
        section->setBounds(0, 0, 1069, 691);
        stage.addAndMakeVisible(*section);
        stage.show();
        rebind();
        gSendEnabled = true;
        // Drains whatever building and binding the section has queued, so a test starts with an
        // empty queue.
        sendToCard();
    }

    void TearDown() override
    {
        // Taken out of the stage before it is destroyed, and destroyed before the base fixture
        // takes down the state its controls are bound to.
        stage.removeChildComponent(section.get());
        section.reset();
        endDeviceTimers();
        // Tests install lambdas here that capture their own locals. They must not remain once the
        // test body has ended.
        modalSeam() = {};
        setJingleFoldersOverride(previousFolders);
        CardFixture::TearDown();
    }

    void rebind()
    {
        // Lives until the end of the function and so covers the binding: setting the controls from
        // the tree must not be queued as if the user had moved them.
        const SendingHeldOff heldOff;
        section->bindControlsToState(1, gCurrentMode, false);
    }

    // The modes are children of this node, with the ids 1 to 5. The lookup is repeated on each
    // call because saving into a user mode replaces that mode's node.
    juce::ValueTree model() { return host.getState().getChildWithProperty(idId, 1); }

    // Modes count from 1 and the buttons from 0, so USER 1, mode 4, is modeButtons[3].
    MappableButton& modeButton(int mode) { return *section->modeButtons[static_cast<size_t>(mode - 1)]; }
    MappableButton& control(int index) { return *section->controlButtons[static_cast<size_t>(index)]; }
    // Keys count from 1 in semitones: 2 is Db, 8 is G and 10 is A. Key 1 sits at firstKeyButton
    // itself.
    MappableButton& keyButton(int key) { return control(MixerSection::firstKeyButton + key - 1); }

    // Which mode buttons are on, as "10000" for "CHAT".
    juce::String modeButtonsOn()
    {
        juce::String s;
        for (auto& b : section->modeButtons)
            s << (b->getToggleState() ? "1" : "0");
        return s;
    }

    // Sets the tune switches (and a key value) of the current mode as the card
    // would report them, and lets the switches bring their keys into line.
    void setTunes(int vocalTune, int harmony, int keyId = 0, int keyValue = 0)
    {
        // Writes to the tree without a click, then binds again because the controls take such
        // values over when they are bound. Callers may compare the queue right after their next
        // click, so nothing done here may remain queued.
        auto mode = model().getChildWithProperty(idId, gCurrentMode);
        mode.getChildWithProperty(idId, kVocalTuneSwitchId).setProperty(idValue, vocalTune, nullptr);
        mode.getChildWithProperty(idId, kHarmonySwitchId).setProperty(idValue, harmony, nullptr);
        // With keyId 0 the stored keys stay as they are.
        if (keyId != 0)
            mode.getChildWithProperty(idId, keyId).setProperty(idValue, keyValue, nullptr);
        rebind();
        vexlo::test::settle(50);
    }

    // The knob shows the gain with its sign turned round: a stored -9 is read here as 9.
    float gainShown() { return static_cast<float>(section->knobs[6]->slider->getValue()); }

    void click(juce::Component& c) { vexlo::test::clickCentre(c); }

    vexlo::test::TemporaryFolder tmp;
    JingleFolders previousFolders;
    vexlo::test::MessageBoxRecorder boxes;
    // Declared before section, so the section is destroyed first even if TearDown did not get to
    // it.
    vexlo::test::Stage stage { 1069, 691 };
    std::unique_ptr<MixerSection> section;
};
} // namespace

//==============================================================================
TEST_F(MixerActionsInWindow, ModeButtonsSelectTheModeAndSendItsCode)
{
    ASSERT_EQ(gCurrentMode, 1);
    EXPECT_EQ(modeButtonsOn(), "10000");
    // A gain of its own in every mode shows which mode the controls are bound to.
    for (int m = 1; m <= 5; ++m)
        model().getChildWithProperty(idId, m).getChildWithProperty(idId, kGainId).setProperty(idValue, -m - 1, nullptr);

    struct Case
    {
        const char* what;
        int mode;
        std::optional<int> basedOnId; // of the clicked user mode; nullopt: none stored
        juce::String buttonsOn;
        std::vector<Bytes> sent;
    };
    // The three built-in modes send their number minus 1. A user mode sends its own bit, 4 for
    // USER 1 or 8 for USER 2, combined with the code of the mode it was built on: PRO under USER 2
    // gives 8 | 2 = 10. The rows run in order and each one changes the mode, since clicking the
    // mode that is already on sends nothing.
    const Case cases[] = {
        { "KTV", 2, {}, "01000", { valueMessage(kModeSelectLow, 1) } },
        { "PRO", 3, {}, "00100", { valueMessage(kModeSelectLow, 2) } },
        { "USER 1 built on KTV", 4, 2, "00010", { valueMessage(kModeSelectLow, 4 | 1) } },
        { "USER 2 built on PRO", 5, 3, "00001", { valueMessage(kModeSelectLow, 8 | 2) } },
        { "CHAT", 1, {}, "10000", { valueMessage(kModeSelectLow, 0) } },
        { "USER 2 with no basedOnId counts as built on CHAT", 5, std::nullopt, "00001",
          { valueMessage(kModeSelectLow, 8) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto node = model().getChildWithProperty(idId, c.mode);
        // Set or removed explicitly for the user modes, so a row does not depend on what the
        // preset or an earlier row left there.
        if (c.mode >= 4)
        {
            if (c.basedOnId)
                node.setProperty(idBasedOnId, *c.basedOnId, nullptr);
            else
                node.removeProperty(idBasedOnId, nullptr);
        }
        click(modeButton(c.mode));
        EXPECT_EQ(gCurrentMode, c.mode);
        EXPECT_EQ(static_cast<int>(host.getState()[idMode]), c.mode);
        EXPECT_EQ(modeButtonsOn(), c.buttonsOn);
        // Mode m was given -m - 1, so KTV shows 3 and USER 2 shows 6. A stale binding would show
        // the number of another mode.
        EXPECT_EQ(gainShown(), static_cast<float>(c.mode + 1));
        EXPECT_TRUE(gSendEnabled); // held off for the binding only
        // The comparison is exact, so it also proves that binding the controls to the new mode
        // queued none of their values.
        EXPECT_EQ(sendToCard(), c.sent);
    }

    // The mode that is on: nothing is sent and nothing is bound again.
    model().getChildWithProperty(idId, 5).getChildWithProperty(idId, kGainId).setProperty(idValue, -20, nullptr);
    click(modeButton(5));
    EXPECT_EQ(gCurrentMode, 5);
    EXPECT_EQ(modeButtonsOn(), "00001");
    // The tree holds -20 by now and a fresh binding would show 20. The 6 is left from the binding
    // made when the mode was selected.
    EXPECT_EQ(gainShown(), 6.0f);
    EXPECT_TRUE(sendToCard().empty());
}

TEST_F(MixerActionsInWindow, SavingIntoAUserModeCopiesTheCurrentModeInItsPlace)
{
    click(modeButton(2)); // KTV
    sendToCard();
    // Clears the log as well as the queue, so that the save's dump is the first and only message
    // found in it later.
    card->clearReceived();
    auto ktv = model().getChildWithProperty(idId, 2);
    ktv.getChildWithProperty(idId, kGainId).setProperty(idValue, -9, nullptr);
    auto user1 = model().getChildWithProperty(idId, 4);
    user1.setProperty(idName, "Mine", nullptr);
    user1.setProperty(idComment, "for the evening", nullptr);
    // Lists the ids of the model's children in tree order. A copy appended at the end would have
    // the right content and still change this string.
    const auto order = [this] {
        juce::String ids;
        for (const auto& child : model())
            ids << child[idId].toString() << " ";
        return ids;
    };
    const auto orderBefore = order();

    click(*section->saveButtons[0]);

    // The copy is KTV under the user mode's id, name and comment, where the old node was.
    EXPECT_EQ(order(), orderBefore);
    // Looked up again because user1 still refers to the node that the save has taken out of the
    // tree.
    const auto copy = model().getChildWithProperty(idId, 4);
    EXPECT_EQ(copy[idName].toString(), "Mine");
    EXPECT_EQ(copy[idComment].toString(), "for the evening");
    EXPECT_EQ(static_cast<int>(copy[idBasedOnId]), 2);
    EXPECT_EQ(static_cast<int>(copy.getChildWithProperty(idId, kGainId)[idValue]), -9);
    EXPECT_EQ(copy.getNumChildren(), ktv.getNumChildren());
    // Changing the source afterwards tells a deep copy from shared child nodes: with shared ones
    // the copy would now read -3.
    ktv.getChildWithProperty(idId, kGainId).setProperty(idValue, -3, nullptr);
    EXPECT_EQ(static_cast<int>(copy.getChildWithProperty(idId, kGainId)[idValue]), -9); // a deep copy

    EXPECT_EQ(gCurrentMode, 4);
    EXPECT_EQ(modeButtonsOn(), "00010");
    EXPECT_EQ(gainShown(), 9.0f);
    EXPECT_EQ(boxes.messages, juce::StringArray { "Preset \"USER 1\" duplicated!" });

    // The whole mode went to the card at once, with argument 5 and KTV's
    // values; then the mode select of USER 1 built on KTV.
    auto log = card->received();
    // The dump is in the log before sendToCard is called, so the save sends it directly and not
    // through the queue. The mode select is still waiting there and is compared further down.
    ASSERT_EQ(log.size(), 1u);
    const auto dump = log[0].bytes();
    ASSERT_EQ(dump.size(), 61u);
    EXPECT_EQ((Bytes { dump.begin(), dump.begin() + 9 }),
              (Bytes { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7C, 0x01, 0x33 }));
    EXPECT_EQ(dump[10], 5);
    EXPECT_EQ(dump[60], 0xF7);
    // Back to the value the save saw. The expected dump is built from the tree as it is now, and
    // -3 would give another gain byte.
    ktv.getChildWithProperty(idId, kGainId).setProperty(idValue, -9, nullptr);
    const auto ktvDump = bytesOf(buildModeSettingsDump(ktv, 5));
    // Compares the 50 bytes from index 11 to the end, which are the values and the closing F7.
    // Index 10, the argument, has its own check above.
    EXPECT_EQ((Bytes { dump.begin() + 11, dump.end() }), (Bytes { ktvDump.begin() + 11, ktvDump.end() }));
    EXPECT_EQ(sendToCard(), std::vector<Bytes> { valueMessage(kModeSelectLow, 4 | 1) });

    // Its own user mode is current now: a second click copies nothing.
    card->clearReceived();
    click(*section->saveButtons[0]);
    // Still the one message of the first save, since the list was not cleared.
    EXPECT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(card->received().empty());
    EXPECT_TRUE(sendToCard().empty());
    // ValueTree equality means the same underlying node, so even an identical new copy would fail
    // here.
    EXPECT_EQ(model().getChildWithProperty(idId, 4), copy);
}

TEST_F(MixerActionsInWindow, ButtonClicksWriteTheTreeAndReachTheCard)
{
    // Reads gCurrentMode on each call, so the checks follow when a later row switches to KTV.
    const auto modeValue = [this](int id) {
        return model().getChildWithProperty(idId, gCurrentMode).getChildWithProperty(idId, id)[idValue];
    };
    const auto commonValue = [this](int id) { return ctl(0, id)[idValue]; };
    MappableButton& keyG = keyButton(8);
    // The captions of the lit keys, joined by spaces. Comparing the whole string also shows that
    // no other key is lit.
    const auto keysLit = [this] {
        juce::StringArray lit;
        for (int k = 1; k <= 12; ++k)
            if (keyButton(k).getToggleState())
                lit.add(keyButton(k).getButtonText());
        return lit.joinIntoString(" ");
    };

    // One click with its preparation and outcome. The button is a function so that it is looked up
    // after before has run.
    struct Case
    {
        const char* what;
        std::function<void()> before;
        std::function<juce::Component&()> button;
        std::function<bool()> after;
        std::vector<Bytes> sent;
    };
    // The rows form one sequence and rely on the state left by the row before: "off" follows "on",
    // and "key G again" needs G to be lit. They cannot be reordered or run singly.
    const Case cases[] = {
        { "MIC MUTE on disables MIC1 and MIC2", [] {}, [&]() -> juce::Component& { return control(1); },
          [&] {
              // The mute is stored as a bool, while the monitor rows below expect a number, so the
              // stored type is checked along with the value.
              return control(1).getToggleState() && ! section->knobs[0]->isEnabled()
                     && ! section->knobs[1]->isEnabled() && commonValue(kMicMuteId).isBool()
                     && static_cast<bool>(commonValue(kMicMuteId));
          },
          { valueMessage(kMicMuteLow, 1) } },
        { "MIC MUTE off enables them", [] {}, [&]() -> juce::Component& { return control(1); },
          [&] {
              return ! control(1).getToggleState() && section->knobs[0]->isEnabled()
                     && section->knobs[1]->isEnabled() && ! static_cast<bool>(commonValue(kMicMuteId));
          },
          { valueMessage(kMicMuteLow, 0) } },
        { "MIC MONITOR on", [] {}, [&]() -> juce::Component& { return control(2); },
          [&] { return control(2).getToggleState() && static_cast<double>(commonValue(kMicMonitorId)) == 1.0; },
          { valueMessage(kMicMonitorLow, 1) } },
        { "MIC MONITOR off", [] {}, [&]() -> juce::Component& { return control(2); },
          [&] { return ! control(2).getToggleState() && static_cast<double>(commonValue(kMicMonitorId)) == 0.0; },
          { valueMessage(kMicMonitorLow, 0) } },
        { "a dark pad plays its slot", [] {}, [&]() -> juce::Component& { return *section->jinglePads[2]; },
          [&] { return static_cast<int>(commonValue(kJinglePlayId)) == 3; }, { valueMessage(kJinglePlayLow, 3) } },
        { "a lit pad stops it", [&] { section->jinglePads[6]->setToggleState(true, juce::dontSendNotification); },
          [&]() -> juce::Component& { return *section->jinglePads[6]; },
          [&] { return static_cast<int>(commonValue(kJingleStopId)) == 7 && section->jinglePads[6]->getToggleState(); },
          { valueMessage(kJingleStopLow, 7) } },
        { "a pad before the card is synchronised sends nothing", [] { gDeviceSynced = false; },
          [&]() -> juce::Component& { return *section->jinglePads[0]; }, [] { return true; }, {} },
        // The keys answer while a tune is on, and the tunes can be on in KTV.
        { "key G with vocal tune on keeps the minor scale", [&] {
              // Undoes the unsynchronised state of the row before, then goes to KTV and drains the
              // mode select so that only the key remains to be compared. The stored 18 is minor,
              // 16, plus key 2; after the click on G it has to be 16 + 8 = 24.
              gDeviceSynced = true;
              click(modeButton(2));
              sendToCard();
              setTunes(1, 0, kVocalTuneKeyId, 18);
          },
          [&]() -> juce::Component& { return keyG; },
          [&] { return static_cast<int>(modeValue(kVocalTuneKeyId)) == 24 && keysLit() == "G"; },
          { valueMessage(kTuneKeyLow, 24) } },
        { "key G again: no key, still minor", [] {}, [&]() -> juce::Component& { return keyG; },
          [&] { return static_cast<int>(modeValue(kVocalTuneKeyId)) == 16 && keysLit().isEmpty(); },
          { valueMessage(kTuneKeyLow, 16) } },
        { "key A with harmony on writes the harmony key without the scale", [&] {
              // Harmony starts from the same 18, but the click on A stores a plain 10 and not 26:
              // the 16 for minor belongs to the vocal tune key alone.
              setTunes(0, 1, kHarmonyKeyId, 18);
          },
          [&]() -> juce::Component& { return keyButton(10); },
          [&] {
              // The vocal tune key still holds the 16 of the row before, so the click went to the
              // harmony key and nowhere else.
              return static_cast<int>(modeValue(kHarmonyKeyId)) == 10
                     && static_cast<int>(modeValue(kVocalTuneKeyId)) == 16 && keysLit() == "A";
          },
          { valueMessage(kHarmonyKeyLow, 10) } },
        { "key Db while A is lit", [] {}, [&]() -> juce::Component& { return keyButton(2); },
          [&] { return static_cast<int>(modeValue(kHarmonyKeyId)) == 2 && keysLit() == "Db"; },
          { valueMessage(kHarmonyKeyLow, 2) } },
        { "key Db again", [] {}, [&]() -> juce::Component& { return keyButton(2); },
          [&] { return static_cast<int>(modeValue(kHarmonyKeyId)) == 0 && keysLit().isEmpty(); },
          { valueMessage(kHarmonyKeyLow, 0) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The tree and the buttons are checked before the queue is sent, so the result cannot
        // depend on anything the card does with the message.
        c.before();
        click(c.button());
        EXPECT_TRUE(c.after());
        EXPECT_EQ(sendToCard(), c.sent);
    }
}

//==============================================================================
TEST_F(MixerActionsInWindow, LevelPopupSetsTheVocalRemover)
{
    auto& vr = control(MixerSection::vocalRemoverButton);
    // Off with a level of 50 stored: the first row then shows that "Off" is ticked and "50%" is
    // not, although the level would match.
    ctl(0, kVocalRemoverId).setProperty(idValue, 0, nullptr);
    ctl(0, kVocalRemoverLevelId).setProperty(idValue, 50.0, nullptr);

    struct Case
    {
        const char* pick;
        std::vector<bool> ticks; // "Off", "50%", "99%" as the menu shows them before the pick
        juce::String caption;
        juce::Colour colour;
        bool on;
        double level;
        std::vector<Bytes> sent;
    };
    // Each row starts from the state the row before left, which is what its ticks describe. The
    // level bytes agree with the percentage scaled to 127 and rounded: 99 gives 125.7, sent as
    // 126, and 50 gives 63.5, sent as 64. Going from 99% to 50% sends the switch again although it
    // is already on.
    const Case cases[] = {
        { "99%", { true, false, false }, "99%", juce::Colours::orangered, true, 99.0,
          { valueMessage(kVocalRemoverLow, 1), valueMessage(kVrLevelLow, 126) } },
        { "50%", { false, false, true }, "50%", juce::Colours::green, true, 50.0,
          { valueMessage(kVocalRemoverLow, 1), valueMessage(kVrLevelLow, 64) } },
        { "50%", { false, true, false }, "50%", juce::Colours::green, true, 50.0, {} }, // the state it is in
        { "Off", { false, true, false }, "0%", juce::Colours::transparentBlack, false, 50.0,
          { valueMessage(kVocalRemoverLow, 0) } }, // the level stays
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pick);
        click(vr);
        // Read while the menu is open, so the ticks show the state before the pick.
        const auto items = vexlo::test::shownMenuItems();
        ASSERT_EQ(items.size(), 3u);
        const juce::StringArray texts { "Off", "50%", "99%" };
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(items[i].text, texts[static_cast<int>(i)]);
            EXPECT_EQ(items[i].ticked, c.ticks[i]) << items[i].text;
        }
        ASSERT_TRUE(vexlo::test::pickShownMenuItem(c.pick));
        // A popup menu hands over its result through the message loop, so the loop has to run
        // before the outcome is checked.
        vexlo::test::settle();

        EXPECT_EQ(vr.getButtonText(), c.caption);
        // Both colours are compared because the button draws one or the other depending on its
        // toggle state.
        EXPECT_EQ(vr.findColour(juce::TextButton::buttonColourId), c.colour);
        EXPECT_EQ(vr.findColour(juce::TextButton::buttonOnColourId), c.colour);
        EXPECT_EQ(vr.getToggleState(), c.on);
        EXPECT_EQ(static_cast<bool>(ctl(0, kVocalRemoverId)[idValue]), c.on);
        EXPECT_EQ(static_cast<double>(ctl(0, kVocalRemoverLevelId)[idValue]), c.level);
        EXPECT_EQ(sendToCard(), c.sent);
    }

    // Dismissed: nothing changes.
    click(vr);
    // Makes sure the menu really was open. Otherwise dismissing it would prove nothing.
    ASSERT_EQ(vexlo::test::shownMenuItems().size(), 3u);
    vexlo::test::dismissShownMenus();
    EXPECT_EQ(vr.getButtonText(), "0%");
    EXPECT_TRUE(sendToCard().empty());
}

TEST_F(MixerActionsInWindow, ScalePopupSetsMajorOrMinorAndKeepsTheKey)
{
    auto& scale = control(MixerSection::scaleButton);
    click(modeButton(2)); // KTV, where vocal tune can be on
    sendToCard();
    // 21 is minor, 16, plus key 5. Choosing major takes the 16 away and leaves 5; choosing minor
    // adds it again.
    setTunes(1, 0, kVocalTuneKeyId, 21);
    ASSERT_TRUE(scale.isShowing()); // shown while vocal tune is on
    // Can be kept for the whole test, because choosing a scale changes a value inside the mode and
    // does not replace its node.
    auto mode = model().getChildWithProperty(idId, gCurrentMode);

    struct Case
    {
        const char* pick;
        bool minorTicked; // before the pick
        juce::String caption;
        juce::Colour colour;
        int value;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        { "Major", true, "M", juce::Colours::green, 5, { valueMessage(kTuneKeyLow, 5) } },
        { "minor", false, "m", juce::Colours::orangered, 21, { valueMessage(kTuneKeyLow, 21) } },
        { "minor", true, "m", juce::Colours::orangered, 21, {} }, // already minor: nothing written
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pick);
        click(scale);
        const auto items = vexlo::test::shownMenuItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].text, "Major");
        EXPECT_EQ(items[1].text, "minor");
        // Exactly one of the two entries is ticked, so one flag in the table describes both.
        EXPECT_EQ(items[0].ticked, ! c.minorTicked);
        EXPECT_EQ(items[1].ticked, c.minorTicked);
        ASSERT_TRUE(vexlo::test::pickShownMenuItem(c.pick));
        vexlo::test::settle();

        EXPECT_EQ(scale.getButtonText(), c.caption);
        // Only the colour for the on state is compared, as vocal tune keeps the button on
        // throughout.
        EXPECT_EQ(scale.findColour(juce::TextButton::buttonOnColourId), c.colour);
        EXPECT_TRUE(scale.getToggleState()); // vocal tune is on
        EXPECT_EQ(static_cast<int>(mode.getChildWithProperty(idId, kVocalTuneKeyId)[idValue]), c.value);
        EXPECT_EQ(sendToCard(), c.sent);
    }
}

//==============================================================================
TEST_F(MixerActionsInWindow, JingleMenuLoadsRenamesAndSends)
{
    const auto working = currentJingleFolders().working;
    // Slot 2 has the folder "2" but index 1 among the pads and menu buttons. The menu button, the
    // pad and this folder must stay the same slot.
    const auto slotFolder = working.getChildFile("2");
    vexlo::test::TemporaryFolder files;
    const auto song = files.child("song.mp3");
    // 5000 equal bytes are enough for a song here: the import takes them under an .mp3 name.
    juce::MemoryBlock data(5000);
    data.fillWith(0x21);
    ASSERT_TRUE(song.replaceWithData(data.getData(), data.getSize()));

    std::vector<FileRequest> requests;
    // Captured by reference, so setting it before a pick decides what the chooser returns. An
    // empty File counts as cancelled.
    juce::File chosen;
    modalSeam().fileToOpen = [&](const FileRequest& r) {
        requests.push_back(r);
        return chosen;
    };
    juce::StringArray entryTitles, entryTexts;
    // Empty stands for a cancelled entry; otherwise it is the text the rename receives.
    std::optional<juce::String> typed;
    // The library names the pad through the view, as the main view installs it.
    viewHooks().setPadCaption = [this](int slot, const juce::String& name) {
        // Slots count from 1 and the pads from 0.
        section->jinglePads[static_cast<size_t>(slot - 1)]->setBaseText(name);
    };
    modalSeam().textEntry = [&](const juce::String& title, const juce::String&, const juce::String& initial) {
        entryTitles.add(title);
        entryTexts.add(initial);
        return typed;
    };

    auto& menuButton = *section->padMenuButtons[1];
    auto& pad = *section->jinglePads[1];
    // Opens the slot's menu, checks its three unticked entries and picks one. It returns after the
    // choice has been carried out, so callers can look at files and messages at once.
    const auto pick = [&](const char* item) {
        click(menuButton);
        const auto items = vexlo::test::shownMenuItems();
        EXPECT_EQ(items.size(), 3u);
        juce::StringArray texts;
        for (const auto& i : items)
        {
            texts.add(i.text);
            EXPECT_FALSE(i.ticked);
        }
        EXPECT_EQ(texts.joinIntoString("|"), "Load jingle..|Rename..|Send jingle");
        EXPECT_TRUE(vexlo::test::pickShownMenuItem(item));
        vexlo::test::settle();
    };
    // A song is kept as a folder of its own name inside the slot. Joining the folder names also
    // reveals a leftover: after a rename, "Intro" alone means that the old folder is gone.
    const auto storedNames = [&] {
        juce::StringArray names;
        for (const auto& f : slotFolder.findChildFiles(juce::File::findDirectories, false, "*"))
            names.add(f.getFileName());
        return names.joinIntoString("|");
    };

    // A cancelled chooser changes nothing.
    pick("Load jingle..");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Load jingle");
    EXPECT_EQ(requests[0].patterns, "*.mp3");
    EXPECT_EQ(requests[0].initial, juce::File());
    // Not even the slot's folder may be created before there is a file to put into it.
    EXPECT_FALSE(slotFolder.exists());
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_EQ(pad.getButtonText(), "2");

    // A file the import refuses: its own warning, no "Load OK".
    const auto notes = files.child("notes.txt");
    ASSERT_TRUE(notes.replaceWithText("not a song"));
    chosen = notes;
    pick("Load jingle..");
    // Warnings of the library arrive in shownMessages and those of the menu action in boxes, so
    // the two checks tell apart who spoke.
    EXPECT_EQ(shownMessages, juce::StringArray { "WARNING: MP3 file please!" });
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_FALSE(slotFolder.exists());
    // Emptied so that the count of refused names at the end starts from 0.
    shownMessages.clear();

    chosen = song;
    pick("Load jingle..");
    EXPECT_EQ(storedNames(), "song");
    EXPECT_EQ(boxes.messages, juce::StringArray { "Load OK!" });
    EXPECT_EQ(pad.getButtonText(), "song");

    typed = "Intro";
    pick("Rename..");
    EXPECT_EQ(entryTitles, juce::StringArray { "Rename for jingle 2" });
    // The entry opens with the present name of the song.
    EXPECT_EQ(entryTexts, juce::StringArray { "song" });
    EXPECT_EQ(storedNames(), "Intro");
    EXPECT_EQ(pad.getButtonText(), "Intro");

    // Names that would leave the slot's folder, and a cancelled entry, change nothing.
    const auto before = vexlo::test::snapshot(working);
    for (const auto& name : { std::optional<juce::String>("../escape"), std::optional<juce::String>(".."),
                              std::optional<juce::String>("a/b"), std::optional<juce::String>() })
    {
        SCOPED_TRACE(name.value_or("(cancelled)"));
        typed = name;
        pick("Rename..");
        EXPECT_EQ(vexlo::test::snapshot(working), before);
        EXPECT_EQ(pad.getButtonText(), "Intro");
    }
    // From the folder of slot 2, "../escape" would end up beside it, directly under jingles.
    EXPECT_FALSE(tmp.child("Korvel/Vexlo/jingles/escape").exists());
    // The library refused each name and said why.
    EXPECT_EQ(shownMessages.size(), 3);

    boxes.messages.clear();
    pick("Send jingle");
    EXPECT_EQ(boxes.messages, juce::StringArray { "Developing.." });
    EXPECT_EQ(vexlo::test::snapshot(working), before);
    EXPECT_TRUE(card->received().empty()); // nothing of a jingle goes to the card
    EXPECT_TRUE(sendToCard().empty());
}

//==============================================================================
// The save sends its dump and pauses with the message loop running: what the
// card or the user does meanwhile must not be undone or echoed afterwards.
TEST_F(MixerActionsInWindow, WhatHappensDuringTheSavePauseStands)
{
    // The save has to start from another mode than USER 1, since saving USER 1 into itself copies
    // nothing.
    click(modeButton(2));
    sendToCard();

    struct Case
    {
        const char* what;
        bool clickChat; // the user switches to CHAT during the pause
        int mode;
        juce::String buttonsOn;
        std::vector<Bytes> sent;
    };
    // In the second row only CHAT's select may go out. A select of USER 1 as well would mean that
    // the save overrode the choice made during its pause.
    const Case cases[] = {
        { "the card answers with a value", false, 4, "00010", { valueMessage(kModeSelectLow, 4 | 1) } },
        { "the user picks CHAT", true, 1, "10000", { valueMessage(kModeSelectLow, 0) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        card->clearReceived();
        // Holds a reference to c, so the handler is removed right after the click, before the next
        // round.
        card->setReplyHandler([&c, this](vexlo::test::SimulatedCard& ports, const vexlo::test::ReceivedMessage& m) {
            // Reacts to the 61-byte dump alone. The 10-byte value messages must not set off
            // further replies.
            if (m.message.getRawDataSize() != 61)
                return;
            // "Gain" at card value 30 in the mode now current.
            ports.sendReply(juce::MidiMessage(valueMessage(kGainLow, 30).data(), 10));
            // The click has to happen on the message thread, and posting it makes it run inside
            // the save's pause, where the loop is running.
            if (c.clickChat)
                juce::MessageManager::callAsync([this] { click(modeButton(1)); });
        });

        // Returns after the whole save, pause included, so the reply and the posted click belong
        // to the time before the checks.
        click(*section->saveButtons[0]);
        card->setReplyHandler({});
        const auto gain = model().getChildWithProperty(idId, gCurrentMode).getChildWithProperty(idId, kGainId);

        EXPECT_EQ(gCurrentMode, c.mode);
        EXPECT_EQ(modeButtonsOn(), c.buttonsOn);
        if (! c.clickChat)
        {
            // The reply reached the tree and the controls show it.
            EXPECT_EQ(static_cast<float>(gain[idValue]), -15.0f);
            // Card value 30 is -15 in the tree and 15 on the knob.
            EXPECT_EQ(gainShown(), 15.0f);
        }
        // The mode select of the mode the controls show, and no echo of the reply.
        gSendEnabled = true;
        auto sent = sendToCard();
        // The dump is first in the log, ahead of what sendToCard has just added.
        ASSERT_EQ(card->received().front().message.getRawDataSize(), 61);
        EXPECT_EQ(sent, c.sent);
        // The save reports once in both rows, even though the user has already left for CHAT in
        // the second.
        EXPECT_EQ(boxes.messages.size(), 1);
        boxes.messages.clear();

        // Back to KTV for the next round, with the mode select drained from the queue.
        click(modeButton(2));
        sendToCard();
    }
}

//==============================================================================
namespace
{
// Returns the first alert window on the desktop that is showing, or null. The test polls it to
// learn when the window has opened and asks again to see whether it is still there.
juce::AlertWindow* shownAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)); w != nullptr && w->isShowing())
            return w;
    return nullptr;
}

// Looks at direct children only and wants the exact caption; null if there is none.
juce::Button* buttonNamed(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(child); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}
} // namespace

// The rename's text entry as the user sees it: the old name in the product's
// font, typed over, then OK or Cancel clicked.
TEST(RenameEntryInWindow, ReturnsWhatWasTypedOnOkAndNothingOnCancel)
{
    NsVexlo::TesselLookAndFeel look;
    // The height is set here so that the editor can be checked against a known number, 15, further
    // down.
    const auto font = gUiFont().withHeight(15.0f);
    for (const juce::String button : { "OK", "Cancel" })
    {
        SCOPED_TRACE(button);
        // These start with values that fail the checks below, so a callback that gives up early
        // cannot pass unnoticed.
        juce::String shownText, shownTitle;
        float shownHeight = 0.0f;
        bool drawnWithLook = false;
        // Posted before enterText because that call does not return until the window has closed;
        // the callback runs in the message loop inside it and plays the user.
        juce::MessageManager::callAsync([&] {
            if (! vexlo::test::runLoopUntil([] { return shownAlertWindow() != nullptr; }, vexlo::test::waitLimitMs()))
                return;
            auto* window = shownAlertWindow();
            shownTitle = window->getName();
            // Compares addresses: the window must use this very object and not another look of the
            // same class.
            drawnWithLook = &window->getLookAndFeel() == &look;
            auto* editor = window->getTextEditor("text");
            if (editor == nullptr)
                return;
            shownText = editor->getText();
            shownHeight = editor->getFont().getHeight();
            vexlo::test::clickCentre(*editor);
            // Ctrl+A selects the old name, so the first typed letter replaces it. Without it the
            // result would contain "song" as well.
            vexlo::test::gesture::key(*editor, juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 'a'));
            for (auto ch : juce::String("Intro"))
                vexlo::test::gesture::key(*editor, juce::KeyPress(static_cast<int>(ch), {}, ch));
            // Return belongs to the text: the window stays.
            vexlo::test::gesture::key(*editor, juce::KeyPress(juce::KeyPress::returnKey));
            vexlo::test::settle();
            // Clicks only if the same window is still up. Had Return closed it, no button would be
            // clicked.
            if (shownAlertWindow() == window)
                if (auto* b = buttonNamed(*window, button))
                    vexlo::test::clickCentre(*b);
        });

        const auto result = enterText("Rename for jingle 2", {}, "song", look, font);

        EXPECT_EQ(shownTitle, "Rename for jingle 2");
        EXPECT_TRUE(drawnWithLook);
        EXPECT_EQ(shownText, "song");
        EXPECT_EQ(shownHeight, 15.0f);
        if (button == "OK")
        {
            // Exactly the typed text: the Return pressed in the editor neither confirmed the entry
            // nor added a line break to it.
            EXPECT_EQ(result, std::optional<juce::String>("Intro"));
        }
        else
        {
            // Cancel gives no value at all, although "Intro" had been typed, so a caller can tell
            // it from an empty name.
            EXPECT_FALSE(result.has_value());
        }
    }
}
