// Section switches driven by mouse presses in a real window, bound to nodes of
// the shipped preset, with the messages the card receives written out byte by byte.
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "interface/controls/MappableButton.h"
#include "interface/controls/SwitchLinks.h"
#include "interface/look/Language.h"
#include "interface/panels/SubView.h"
#include "support/ControlSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace NsVexlo;
using vexlo::test::Bytes;

namespace
{
// Aurel's header: F0, manufacturer 00 02 4E, product id 4142 as 20 2E.
Bytes valueMessage(juce::uint8 paramLow, juce::uint8 value)
{
    // The product id 4142 is 32 * 128 + 46, hence the two seven-bit bytes 20 2E. The two arguments
    // go in as they are; between F0 and F7 a system exclusive message carries data bytes up to 7F,
    // so 127 is the largest value a switch can send this way.
    return { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7B, paramLow, value, 0xF7 };
}

// A knob as the mixer section would hand it to the switches.
class KnobStandIn : public SwitchedKnob
{
public:
    // The array is copied, but a ValueTree is a handle to shared data, so the caller reads and
    // writes the very nodes that bind() put here.
    juce::Array<juce::ValueTree> getBoundNodes() const override { return nodes; }
    int getKnobId() const override { return id; }
    bool isSignInverted() const override { return inverted; }
    void setKnobEnabled(bool e) override { enabled = e; }
    void showValueQuietly(double v) override
    {
        // Keeping a count beside the last value lets a test tell a reload that brought the same
        // number from no reload at all.
        shown = v;
        ++updates;
    }

    juce::Array<juce::ValueTree> nodes;
    int id = 0;
    bool inverted = false;
    bool enabled = true;
    // Far outside the values the tests expect, so a knob that was never updated cannot pass for
    // one showing 0.
    double shown = -1000.0;
    int updates = 0;
};

// One section panel with its switch. Switches 1 and 2 open menus and keep the state given by
// startsOn; the others have nodes, and bind() overwrites their state from the first of these.
struct PanelEntry
{
    int section; // index into kSectionNames
    int switchId;
    bool startsOn;
};
const PanelEntry kPanels[] = {
    { 0, 1, true },   { 1, 2, true },    { 4, 12, true },  { 5, 15, false },
    { 6, 18, false }, { 9, 28, true },   { 10, 33, false }, { 11, 37, false },
    { 12, 40, true }, { 13, 43, true },
};

// Knob index -> (section 0 or mode, control ids by position), as the binding attaches them.
struct KnobEntry
{
    int index;
    bool shared;
    // The position matters where there are two controls: knob 12 lists 38 for vocal tune first and
    // 46 for harmony second, and shows the node of the tune that is on.
    std::vector<int> controls;
    int id = 0;
    bool inverted = false;
};
const KnobEntry kKnobs[] = {
    { 5, false, { 14 } },  { 6, false, { 15 }, 14, true }, { 7, false, { 16 } },  { 8, false, { 17 } },
    { 9, false, { 31 } },  { 10, false, { 32 } },          { 11, false, { 41 }, 34 },
    { 12, false, { 38, 46 }, 38 },                         { 13, false, { 47 }, 39 },
    { 14, true, { 35 } },  { 15, true, { 51 }, 44 },       { 16, true, { 52 }, 45 },
    { 17, true, { 53 }, 46, true },                        { 19, false, { 21 } }, { 20, false, { 22 } },
    { 21, false, { 23 } }, { 22, false, { 25 } },          { 23, false, { 27 } }, { 24, false, { 28 } },
    { 25, false, { 29 } }, { 26, false, { 33 } },          { 27, false, { 34 } },
};

// Section switch id -> (section 0 or mode, control ids).
std::pair<bool, std::vector<int>> switchNodes(int switchId)
{
    // The order of a pair counts: pressing switch 15 is expected to send the message for node 44
    // first and the one for node 43 second.
    switch (switchId)
    {
        case 12: return { false, { 18 } };
        case 15: return { false, { 44, 43 } };
        case 18: return { false, { 20 } };
        case 28: return { false, { 30 } };
        case 33: return { false, { 39 } };
        case 37: return { false, { 45 } };
        case 40: return { true, { 42 } };
        case 43: return { true, { 50 } };
        // Switches 1 and 2 end here; the empty list makes bind() leave them as they were built.
        default: return { false, {} };
    }
}

// The panels, key and scale buttons and knobs the switches reach, in a window,
// standing in for the mixer section.
class SwitchBench : public SwitchLinks
{
public:
    SwitchBench() : stage(760, 360)
    {
        int n = 0;
        for (const auto& entry : kPanels)
        {
            auto panel = std::make_unique<SubView>(kSectionNames[entry.section], true, true, entry.startsOn,
                                                   entry.switchId <= 2 ? "" : "G", entry.switchId <= 2 ? 0.0f : -1.0f);
            panel->titleBar->sectionSwitch->setComponentID(juce::String(entry.switchId));
            // Five panels to a row: the sixth, n = 5, lands at x = 0, y = 60. The two rows end at
            // y = 120 and the keys begin at 140, so no control covers another and a press at a
            // switch's centre lands on that switch.
            panel->setBounds((n % 5) * 150, (n / 5) * 60, 150, 60);
            stage.addAndMakeVisible(*panel);
            panels[entry.switchId] = std::move(panel);
            ++n;
        }
        for (int k = 0; k < 12; ++k)
        {
            keys[static_cast<size_t>(k)] = std::make_unique<MappableButton>(kButtonNames[4 + k]);
            auto& key = *keys[static_cast<size_t>(k)];
            key.setKind(35);
            // Counted from 1, to match findKeyButton() and the key values in the nodes: C is 1, E
            // is 5, B is 12.
            key.setIndex(k + 1);
            key.setBounds(10 + (k % 3) * 40, 140 + (k / 3) * 30, 36, 26);
            stage.addAndMakeVisible(key);
        }
        scale.setKind(35);
        scale.setComponentID("36");
        scale.setBounds(200, 140, 40, 26);
        // Added without being made visible: the tests expect it to appear when vocal tune goes on
        // and to vanish when harmony takes over.
        stage.addChildComponent(scale);
        for (const auto& entry : kKnobs)
        {
            // The knob is created here by operator[]. A std::map does not move its elements, so
            // the pointers findKnob() hands out stay valid as long as the bench lives.
            auto& knob = knobs[entry.index];
            knob.id = entry.id;
            knob.inverted = entry.inverted;
        }
        // Registered once the panels, keys and knobs exist, because from here on a switch may ask
        // for them.
        setSwitchLinks(this);
        stage.show();
    }

    // Runs before the members are destroyed, so the links never lead to a panel or knob that is
    // already gone. It clears the links whoever set them last, so two benches must not overlap in
    // time.
    ~SwitchBench() override { setSwitchLinks(nullptr); }

    // Binds every switch, knob and the key buttons to the nodes of a mode, as
    // the binding does when the mixer section shows that mode.
    void bind(juce::ValueTree state, int mode)
    {
        const auto slot = state.getChildWithProperty(idId, 1);
        // The path is slot 1, then section 0 or the mode, then the control. If nothing matches,
        // getChildWithProperty gives an invalid tree, and reading a property from that yields the
        // default instead of an error.
        const auto node = [&](bool shared, int id) {
            return slot.getChildWithProperty(idId, shared ? 0 : mode).getChildWithProperty(idId, id);
        };
        for (const auto& entry : kKnobs)
        {
            auto& knob = knobs[entry.index];
            // Cleared first, so that binding again replaces the nodes instead of adding to them.
            knob.nodes.clear();
            for (int id : entry.controls)
                knob.nodes.add(node(entry.shared, id));
        }
        // Position 0 holds vocal tune's key and position 1 harmony's, the same order as in knob
        // 12. The twelve keys share the pair because together they display one value.
        scale.nodes = { node(false, 40), node(false, 48) };
        for (auto& key : keys)
            key->nodes = scale.nodes;
        for (auto& [switchId, panel] : panels)
        {
            auto& sw = *panel->titleBar->sectionSwitch;
            const auto [shared, ids] = switchNodes(switchId);
            if (ids.empty())
                continue;
            sw.nodes.clear();
            for (int id : ids)
                sw.nodes.add(node(shared, id));
            const auto& first = sw.nodes.getReference(0);
            // The state is set directly and not by a click, so this writes no node, and useMode()
            // can demand an empty queue afterwards.
            sw.value = static_cast<double>(static_cast<float>(first.getProperty(idValue, 0.0f)));
            // A node that lacks the property leaves showText true.
            sw.showText = first.getProperty(idEnaQ, true);
        }
        vexlo::test::settle();
    }

    // at() throws for an id without a panel, so a wrong number in a test ends in an error at once
    // and not in a stray reference.
    Switch& sw(int id) { return *panels.at(id)->titleBar->sectionSwitch; }
    juce::Label& titleLabel(int id) { return *panels.at(id)->titleBar->label; }

    // The keys that are lit, as their names ("C" ...).
    juce::StringArray litKeys() const
    {
        juce::StringArray lit;
        for (auto& key : keys)
            if (key->getToggleState())
                lit.add(key->getButtonText());
        return lit;
    }
    bool keysEnabled() const
    {
        // One disabled key is enough for false: a false result means at least one locked key, a
        // true one means that all twelve are open.
        for (auto& key : keys)
            if (! key->isEnabled())
                return false;
        return true;
    }

    Switch* findSectionSwitch(int id) override
    {
        // Looked up with find(), because operator[] would add an empty panel for an unknown id.
        // The switch still belongs to its panel; the caller gets a plain pointer.
        const auto it = panels.find(id);
        return it == panels.end() ? nullptr : it->second->titleBar->sectionSwitch.get();
    }
    MappableButton* findKeyButton(int key) override
    {
        // 1 gives keys[0] and 12 gives keys[11]; 0 and 13 are outside and give null.
        return key >= 1 && key <= 12 ? keys[static_cast<size_t>(key - 1)].get() : nullptr;
    }
    MappableButton* findScaleButton() override { return &scale; }
    SwitchedKnob* findKnob(int index) override
    {
        // Not every number has a knob on the bench: 18 is absent from kKnobs and gives null.
        const auto it = knobs.find(index);
        return it == knobs.end() ? nullptr : &it->second;
    }

    // Declared first and therefore destroyed last: the panels, keys and scale button leave their
    // parent while it still exists.
    vexlo::test::Stage stage;
    std::map<int, std::unique_ptr<SubView>> panels;
    std::array<std::unique_ptr<MappableButton>, 12> keys;
    MappableButton scale { "SC" };
    std::map<int, KnobStandIn> knobs;
};

class SwitchInWindow : public vexlo::test::CardFixture
{
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        bench = std::make_unique<SwitchBench>();
    }

    void TearDown() override
    {
        // The bench goes first, so its links are cut and its nodes released while the fixture is
        // still set up.
        bench.reset();
        CardFixture::TearDown();
    }

    // The shipped preset again, in this mode, with controls that have not
    // been bound yet.
    void restart(int mode)
    {
        // Has to come before the new bench is built. Assigning the new one directly would run the
        // old destructor after the new constructor, and its setSwitchLinks(nullptr) would cut off
        // the new bench.
        bench.reset();
        host.getState() = vexlo::test::loadShippedPreset();
        // Changes queued by the case before would otherwise turn up among the messages of the next
        // one.
        gSendQueue.removeAllChildren(nullptr);
        gCurrentMode = mode;
        bench = std::make_unique<SwitchBench>();
    }

    void useMode(int mode)
    {
        // modeCtl() reads this too, so a test and the switches it presses look at the nodes of the
        // same mode.
        gCurrentMode = mode;
        bench->bind(host.getState(), mode);
        ASSERT_EQ(gSendQueue.getNumChildren(), 0); // binding alone queues nothing
    }

    // Looks in the current mode, so it follows restart() and useMode(). For nodes in section 0 the
    // tests call ctl(0, id) instead.
    juce::ValueTree modeCtl(int id) { return ctl(gCurrentMode, id); }

    std::unique_ptr<SwitchBench> bench;
};

const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
} // namespace

TEST_F(SwitchInWindow, EffectSwitchPressesWriteTheirNodesAndReachTheCard)
{
    struct Case
    {
        const char* what;
        int mode, switchId;
        juce::ModifierKeys mods;
        bool lockAfterBinding; // the node forbids switching on once the switch shows its state
        bool expectOn;
        std::vector<std::pair<int, int>> nodeValues; // control id in the switch's section, value
        // Compared with everything that was queued, in order; an empty list demands that nothing
        // leaves.
        std::vector<Bytes> sent;
        std::vector<int> knobsEnabled, knobsDisabled;
    };
    const auto ctrl = left.withFlags(juce::ModifierKeys::ctrlModifier);
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    const Case cases[] = {
        { "EQ off -> on", 2, 18, left, false, true, { { 20, 127 } }, { valueMessage(0x1F, 0x7F) }, { 19, 20, 21 }, {} },
        { "DE-ESSER on -> off", 2, 12, left, false, false, { { 18, 0 } }, { valueMessage(0x1D, 0x00) }, {}, { 5, 6 } },
        { "FILTERS writes both its nodes", 2, 15, left, false, true, { { 44, 127 }, { 43, 127 } },
          { valueMessage(0x1E, 0x7F), valueMessage(0x16, 0x7F) }, { 7, 8 }, {} },
        { "VOICE OVER (shared node) on -> off", 2, 43, left, false, false, { { 50, 0 } },
          { valueMessage(0x13, 0x00) }, {}, { 15, 16, 17 } },
        { "REVERB locked by its node stays off", 1, 28, left, false, false, { { 30, 0 } }, {}, {}, { 9, 10, 26, 27 } },
        { "EQ locked while on still switches off", 2, 18, left, true, false, { { 20, 0 } },
          { valueMessage(0x1F, 0x00) }, {}, { 19, 20, 21 } },
        { "right button changes nothing", 2, 18, right, false, false, { { 20, 0 } }, {}, {}, {} },
        { "Ctrl+click changes nothing", 2, 12, ctrl, false, true, { { 18, 127 } }, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        restart(c.mode);
        // The value goes in before useMode() so that the switch starts on. The lock follows only
        // after binding, so that binding still finds the node unlocked.
        if (c.lockAfterBinding)
            modeCtl(20).setProperty(idValue, 127, nullptr);
        useMode(c.mode);
        if (c.lockAfterBinding)
            modeCtl(20).setProperty(idEnaQ, false, nullptr);
        auto& sw = bench->sw(c.switchId);
        // Set back to zero so that the single update expected below is the one caused by the
        // click, whatever binding did.
        for (auto& [index, knob] : bench->knobs)
            knob.updates = 0;

        vexlo::test::clickCentre(sw, c.mods);

        EXPECT_EQ(sw.isOn(), c.expectOn);
        // A switch that is off reports itself disabled and still takes clicks: the tune tests find
        // harmony disabled and then click it on.
        EXPECT_EQ(sw.isEnabled(), c.expectOn);
        EXPECT_EQ(bench->titleLabel(c.switchId).findColour(juce::Label::textColourId),
                  c.expectOn ? kTitleOnColour : kTitleOffColour);
        // Of the switches pressed here, 43 alone has its node in section 0. Switch 40 is the other
        // shared one in switchNodes(), so a case for it needs this condition widened.
        const bool shared = c.switchId == 43;
        for (auto [id, value] : c.nodeValues)
            EXPECT_EQ(static_cast<int>(ctl(shared ? 0 : c.mode, id)[idValue]), value) << "node " << id;
        for (int k : c.knobsEnabled)
        {
            EXPECT_TRUE(bench->knobs[k].enabled) << "knob " << k;
            EXPECT_EQ(bench->knobs[k].updates, 1) << "knob " << k;
        }
        for (int k : c.knobsDisabled)
            EXPECT_FALSE(bench->knobs[k].enabled) << "knob " << k;
        EXPECT_EQ(sendToCard(), c.sent);
    }
}

TEST_F(SwitchInWindow, KnobsOfASectionFollowTheirSwitch)
{
    useMode(2);
    auto& eq = bench->sw(18);
    // Changed after binding, so the 7 can reach the knob only if the click reads the node again.
    modeCtl(21).setProperty(idValue, 7.0, nullptr);
    vexlo::test::clickCentre(eq);
    EXPECT_TRUE(bench->knobs[19].enabled);
    EXPECT_EQ(bench->knobs[19].shown, 7.0); // reloaded from its node

    // The inverted "Gain" shows its value negated.
    vexlo::test::clickCentre(bench->sw(12));
    // Switching the section off disables the knob but still refreshes it: the shown value leaves
    // its starting -1000 for 6, which is -6 with the sign turned.
    EXPECT_FALSE(bench->knobs[6].enabled);
    EXPECT_EQ(bench->knobs[6].shown, 6.0);

    // Before the mixer section is ready the switch writes and queues, but
    // touches no knob.
    gMixerReady = false;
    bench->knobs[19].updates = 0;
    vexlo::test::clickCentre(eq);
    EXPECT_FALSE(eq.isOn());
    EXPECT_EQ(static_cast<int>(modeCtl(20)[idValue]), 0);
    EXPECT_EQ(bench->knobs[19].updates, 0);
    // Still enabled from the first click. EQ is off by now, but with the mixer section not ready
    // nothing was passed on to the knob.
    EXPECT_TRUE(bench->knobs[19].enabled);
    // The second EQ change replaced the first in the queue.
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x1D, 0x00), valueMessage(0x1F, 0x00) }));
}

TEST_F(SwitchInWindow, ASecondChangeBeforeTheSendReplacesTheFirst)
{
    useMode(2);
    auto& eq = bench->sw(18);
    vexlo::test::clickCentre(eq);
    vexlo::test::clickCentre(eq);
    EXPECT_FALSE(eq.isOn());
    // Counted before sendToCard(), which empties the queue.
    EXPECT_EQ(gSendQueue.getNumChildren(), 1);
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x1F, 0x00) }));

    // With a send in between, both changes leave.
    vexlo::test::clickCentre(eq);
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x1F, 0x7F) }));
    vexlo::test::clickCentre(eq);
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x1F, 0x00) }));

    // Before the card is synchronised nothing is queued, but the tree follows.
    gDeviceSynced = false;
    // EQ is off after the click before, so this one switches it on and 127 arrives in the tree.
    vexlo::test::clickCentre(eq);
    EXPECT_EQ(static_cast<int>(modeCtl(20)[idValue]), 127);
    EXPECT_TRUE(sendToCard().empty());
}

TEST_F(SwitchInWindow, VocalTuneAndHarmonyExcludeEachOther)
{
    useMode(2);
    auto& tune = bench->sw(33);
    auto& harmony = bench->sw(37);
    auto& intensity = bench->knobs[12];

    vexlo::test::clickCentre(harmony);
    ASSERT_TRUE(harmony.isOn());
    // The two tunes write 1 for on, where EQ writes 127.
    EXPECT_EQ(static_cast<int>(modeCtl(45)[idValue]), 1);
    EXPECT_TRUE(intensity.enabled);
    EXPECT_EQ(intensity.shown, 10.0); // node 46, harmony's intensity
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x14, 0x01) }));

    // Vocal tune on: harmony goes off in the tree, but only vocal tune's write leaves.
    modeCtl(38).setProperty(idValue, 30.0, nullptr);
    vexlo::test::clickCentre(tune);
    EXPECT_TRUE(tune.isOn());
    EXPECT_FALSE(harmony.isOn());
    EXPECT_FALSE(harmony.isEnabled());
    EXPECT_EQ(static_cast<int>(modeCtl(39)[idValue]), 1);
    EXPECT_EQ(static_cast<int>(modeCtl(45)[idValue]), 0);
    // Node 38 was given 30 to differ from the 10 in node 46, so the number shown tells which of
    // its two nodes the knob reads.
    EXPECT_EQ(intensity.shown, 30.0); // now node 38
    EXPECT_TRUE(bench->scale.isVisible());
    EXPECT_TRUE(bench->scale.getToggleState());
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x15, 0x01) }));

    // And back: harmony on switches vocal tune off, unqueued; the scale button goes.
    vexlo::test::clickCentre(harmony);
    EXPECT_TRUE(harmony.isOn());
    EXPECT_FALSE(tune.isOn());
    EXPECT_EQ(static_cast<int>(modeCtl(39)[idValue]), 0);
    EXPECT_FALSE(bench->scale.isVisible());
    EXPECT_EQ(intensity.shown, 10.0);
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x14, 0x01) }));

    // Both off: the keys are locked and dark, the shared knob shows node 38's "off".
    vexlo::test::clickCentre(harmony);
    // The keys serve whichever tune is on; with neither on there is no key value for them to show
    // or change.
    EXPECT_FALSE(bench->keysEnabled());
    EXPECT_TRUE(bench->litKeys().isEmpty());
    EXPECT_FALSE(intensity.enabled);
    EXPECT_EQ(intensity.shown, 0.0);
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x14, 0x00) }));
}

TEST_F(SwitchInWindow, TheActiveTuneLightsItsKey)
{
    struct Case
    {
        int tune; // switch id
        float keyValue;
        const char* lit;
    };
    // The value is cut to a whole number and taken modulo 16: 24 gives 8, "G"; 17 gives 1, "C";
    // 2.9 gives 2, "Db". 0 and 13 belong to no key, so nothing lights.
    const Case cases[] = {
        { 33, 21.0f, "E" }, // 21 mod 16 = 5
        { 33, 1.0f, "C" },  { 33, 12.0f, "B" }, { 33, 17.0f, "C" }, { 33, 0.0f, "" },
        { 33, 13.0f, "" },  { 37, 24.0f, "G" }, { 37, 2.9f, "Db" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.tune) + " " + juce::String(c.keyValue));
        // Puts both tunes back to off, so that the click switches one on. Without it the second
        // case for switch 33 would switch vocal tune off again.
        restart(2);
        useMode(2);
        // These are the two nodes bind() gave to the keys. Writing after binding and before the
        // click shows that the click reads the current value.
        modeCtl(c.tune == 33 ? 40 : 48).setProperty(idValue, c.keyValue, nullptr);
        vexlo::test::clickCentre(bench->sw(c.tune));
        EXPECT_TRUE(bench->keysEnabled());
        // Joined into one text so that a second lit key would show up, as in "C,E".
        EXPECT_EQ(bench->litKeys().joinIntoString(","), c.lit);
        EXPECT_EQ(bench->scale.isVisible(), c.tune == 33);
    }
}

TEST_F(SwitchInWindow, TheOtherTunesUnqueuedWriteDoesNotSwallowItsNextClick)
{
    useMode(2);
    auto& tune = bench->sw(33);
    auto& harmony = bench->sw(37);
    vexlo::test::clickCentre(harmony);
    // Takes the first click's message out of the queue, so the comparison below sees only what
    // follows.
    sendToCard();

    // The card has turned harmony off already (its node reads 0) when the
    // user switches vocal tune on: harmony has nothing left to write.
    modeCtl(45).setProperty(idValue, 0, nullptr);
    // Harmony still shows on while its node already holds 0. Setting a ValueTree property to the
    // value it has reports no change, so code that waited for such a report in order to hold back
    // one message would still be waiting at harmony's next click.
    vexlo::test::clickCentre(tune);
    EXPECT_FALSE(harmony.isOn());
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x15, 0x01) }));

    // Two clicks in a row on harmony: each of them reaches the card.
    vexlo::test::clickCentre(harmony);
    EXPECT_TRUE(harmony.isOn());
    EXPECT_FALSE(tune.isOn());
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x14, 0x01) }));
    vexlo::test::clickCentre(harmony);
    EXPECT_FALSE(harmony.isOn());
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x14, 0x00) }));
}

TEST_F(SwitchInWindow, BgmPitchParksItsShiftWhileOff)
{
    useMode(2);
    auto& bgm = bench->sw(40);
    // The shift lies in section 0, as does the switch's own node 42; modeCtl() would look in mode
    // 2 instead.
    auto shift = ctl(0, 35);
    auto& knob = bench->knobs[14];
    shift.setProperty(idValue, 5.0, nullptr);
    // The steps below count on the first click switching off, so the test stops here if the preset
    // starts differently.
    ASSERT_TRUE(bgm.isOn());

    vexlo::test::clickCentre(bgm);
    EXPECT_FALSE(bgm.isOn());
    // Switching off moves the 5 into "last" and leaves 0 as the value, so the amount survives
    // while the pitch is not shifted.
    EXPECT_EQ(static_cast<float>(shift[idLast]), 5.0f);
    EXPECT_EQ(static_cast<float>(shift[idValue]), 0.0f); // "off"
    EXPECT_FALSE(knob.enabled);
    EXPECT_EQ(knob.shown, 0.0);
    // Only the switch leaves; the shift's writes stay in the tree.
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x77, 0x00) }));

    vexlo::test::clickCentre(bgm);
    EXPECT_TRUE(bgm.isOn());
    // The value was still 0 when the switch went on, so the parked 5 came back.
    EXPECT_EQ(static_cast<float>(shift[idValue]), 5.0f);
    EXPECT_TRUE(knob.enabled);
    EXPECT_EQ(knob.shown, 5.0);
    EXPECT_EQ(sendToCard(), (std::vector<Bytes> { valueMessage(0x77, 0x7F) }));

    // A shift that changed while parked is kept, not replaced by "last".
    vexlo::test::clickCentre(bgm);
    // At this point "last" holds 5 again. The -3 differs from both 5 and 0, so the result tells a
    // kept value from a restored one.
    shift.setProperty(idValue, -3.0, nullptr);
    vexlo::test::clickCentre(bgm);
    EXPECT_EQ(static_cast<float>(shift[idValue]), -3.0f);
    EXPECT_EQ(knob.shown, -3.0);
}

TEST_F(SwitchInWindow, MenuSwitchesShowTheDevelopingMessage)
{
    updateTranslatedMessages();
    vexlo::test::MessageBoxRecorder boxes;
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    struct Case
    {
        int switchId;
        juce::ModifierKeys mods;
        const char* item;
    };
    for (const auto& c : { Case { 1, left, "Preset Manager" }, Case { 2, left, "Import device jingles" },
                           Case { 2, right, "Import device jingles" } })
    {
        // No useMode() comes before this, because these two switches have no nodes to bind. Switch
        // 2 answers the right button as well, which EQ ignores.
        auto& sw = bench->sw(c.switchId);
        vexlo::test::clickCentre(sw, c.mods);
        const auto items = vexlo::test::shownMenuItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].text, c.item);
        EXPECT_FALSE(items[0].ticked);
        ASSERT_TRUE(vexlo::test::pickShownMenuItem(c.item));
        vexlo::test::settle();
        EXPECT_TRUE(sw.isOn()); // a menu switch never toggles
    }
    // One box for each pick, so a pick that opened none or two would change the list.
    EXPECT_EQ(boxes.messages, juce::StringArray({ "Developing..", "Developing..", "Developing.." }));
    EXPECT_EQ(boxes.kinds.front(), juce::MessageBoxIconType::NoIcon);
    EXPECT_TRUE(sendToCard().empty());

    // Dismissing the menu shows nothing.
    vexlo::test::clickCentre(bench->sw(1));
    // Without a menu on the screen, dismissing it would prove nothing.
    ASSERT_FALSE(vexlo::test::shownMenuItems().empty());
    vexlo::test::dismissShownMenus();
    vexlo::test::settle();
    // Still the three from the loop above.
    EXPECT_EQ(boxes.messages.size(), 3);
}
