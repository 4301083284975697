/*
 * Saves and loads settings files through a Host, then checks the state tree, the send queue and
 * the messages a simulated card receives. Tests choose the slot through gDeviceProductId and the
 * mode through gCurrentMode, and keep their files in a temporary folder. A refused load must leave
 * the live tree as it was; an accepted one takes the file's modes but keeps the live shared
 * sections. Whether a load sends anything depends on gMainComp being set. The range tests use the
 * shipped preset both as live state and as the source of the limits.
 */
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/MidiInputHandler.h"
#include "device/ViewHooks.h"
#include "support/SimulatedCard.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

namespace
{
// Three slots, each with a shared section (mode select 8 and a shared gain 1)
// and five modes holding two per-mode controls.
juce::ValueTree smallState(float sharedGain = 6.0f)
{
    juce::String xml = "<state ver=\"2025.0321\">";
    for (int slot = 1; slot <= 3; ++slot)
    {
        xml << "<slot id=\"" << slot << "\"><sec id=\"0\">"
            << "<c id=\"8\" type=\"10\" nrpn=\"31615\" value=\"0\"/>"
            << "<c id=\"1\" type=\"10\" nrpn=\"31601\" kind=\"knob\" linear=\"0\" value=\"" << sharedGain << "\"/>"
            << "</sec>";
        // Control 18 holds slot * 10 + mode, so its value alone tells where it came from: slot 1
        // mode 4 gives 14, slot 3 mode 5 gives 35.
        for (int mode = 1; mode <= 5; ++mode)
            xml << "<mode id=\"" << mode << "\" basedOnId=\"" << (mode > 3 ? 2 : 1) << "\">"
                << "<c id=\"18\" type=\"10\" nrpn=\"31517\" value=\"" << (slot * 10 + mode) << "\"/>"
                << "<c id=\"30\" type=\"12\" nrpn=\"31522\" value=\"100\"/>"
                << "</mode>";
        xml << "</slot>";
    }
    xml << "</state>";
    return juce::ValueTree::fromXml(xml);
}

// A well-formed state whose first slot holds elements nested that deep.
juce::String nested(int depth)
{
    // Slots 1 to 3 with a section 0 in each supply what the other refused samples lack, which
    // leaves the depth as the reason to refuse. Each level adds 7 characters, so 50,000 levels
    // make 350,000.
    return "<state><s id=\"1\"><m id=\"0\"/>" + juce::String::repeatedString("<a>", depth)
           + juce::String::repeatedString("</a>", depth) + "</s><s id=\"2\"><m id=\"0\"/></s>"
           + "<s id=\"3\"><m id=\"0\"/></s></state>";
}

// During a test the globals point into this object, so TearDown must take them back before the
// members die. Members go in reverse order: the host before the folder and the card.
class SettingsFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDeviceState();
        gHost = &host;
        gSendQueue = juce::ValueTree("mode");
        host.getState() = smallState();
    }

    void TearDown() override
    {
        // The handler goes while gHost still points at the host. The hooks must be cleared as
        // well, because a bindControls lambda captures a test's local counter by reference and
        // that counter is already gone.
        host.midiInputHandler.reset();
        gHost = nullptr;
        gMainComp = nullptr;
        viewHooks() = {};
        resetDeviceState();
    }

    void connectCard()
    {
        card->plugIn("Aurel 1");
        ASSERT_TRUE(tryConnectDevice(true, true, [](int) { return true; }, [](int p) { return p == 1; }));
    }

    // The main view's pointer is only checked for presence here.
    void pretendMainViewExists() { gMainComp = reinterpret_cast<MainComp*>(&mainViewStandIn); }

    vexlo::test::ScopedSimulatedCard card;
    vexlo::test::TemporaryFolder folder;
    Host host;
    // Not a MainComp at all: code that runs with this address may compare it with null but must
    // not call through it.
    int mainViewStandIn = 0;
};
} // namespace

TEST_F(SettingsFilesTest, SavedFileLoadsBackAndGoesToTheCard)
{
    connectCard();
    pretendMainViewExists();
    gDeviceProductId = 4142;
    gCurrentMode = 4;
    gSendEnabled = true;
    int bindings = 0;
    // Runs inside loadMapping, the one place where the lowered gSendEnabled can be seen. The
    // counter proves that the hook ran, since its expectations would otherwise pass unnoticed.
    viewHooks().bindControls = [&](int slot, int mode, bool repaint) {
        EXPECT_EQ(slot, 1);
        EXPECT_EQ(mode, 4);
        EXPECT_FALSE(repaint);
        EXPECT_FALSE(gSendEnabled); // held off while the controls are rewritten
        ++bindings;
    };

    const auto file = folder.child("project.vexlo");
    ASSERT_TRUE(host.saveMapping(file).wasOk());
    EXPECT_TRUE(file.loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto before = host.getState().createCopy();
    ASSERT_TRUE(host.loadMapping(file).wasOk());
    EXPECT_EQ(bindings, 1);
    EXPECT_TRUE(gSendEnabled);

    auto after = host.getState().createCopy();
    EXPECT_EQ(static_cast<int>(after.getProperty(idCurrent)), 1);
    EXPECT_EQ(static_cast<int>(after.getChildWithProperty(idId, 1).getProperty(idCurrent)), 4);
    // The load adds idCurrent to the root and to the slot in use, and the earlier copy has
    // neither, so both are removed before comparing. A child handle shares its node with its tree,
    // so removing through it edits this copy, not the live state.
    after.removeProperty(idCurrent, nullptr);
    after.getChildWithProperty(idId, 1).removeProperty(idCurrent, nullptr);
    // Only the mode select's value may differ: it is set for the current mode.
    auto select = after.getChildWithProperty(idId, 1).getChildWithProperty(idId, 0).getChildWithProperty(idId, 8);
    EXPECT_EQ(static_cast<int>(select.getProperty(idValue)), 5); // USER 1 (code 4) built on KTV
    select.setProperty(idValue, "0", nullptr);
    EXPECT_TRUE(after.isEquivalentTo(before));

    // Five dumps with argument 01, 50 ms apart; the mode select waits in the queue.
    ASSERT_TRUE(card->waitForReceived(5, 1000));
    const auto log = card->received();
    ASSERT_EQ(log.size(), 5u);
    for (size_t m = 0; m < log.size(); ++m)
    {
        const auto bytes = log[m].bytes();
        ASSERT_EQ(bytes.size(), 61u);
        EXPECT_EQ(bytes[10], 0x01);
        // Index 0 must carry 11 and index 4 must carry 15, so this also proves that the dumps
        // arrive in mode order.
        EXPECT_EQ(bytes[11], 10 + m + 1) << "mode " << m + 1; // control 18 of slot 1
        if (m > 0)
        {
            EXPECT_GE(log[m].timeMs - log[m - 1].timeMs, 50.0);
        }
    }
    ASSERT_EQ(gSendQueue.getNumChildren(), 1);
    EXPECT_EQ(static_cast<int>(gSendQueue.getChild(0).getProperty(idId)), 8);
}

// The file has gain -12 in its shared sections and the live state has 6, so the value found after
// the load tells which side was kept.
TEST_F(SettingsFilesTest, SharedSectionsStayAndWithoutTheMainViewNothingIsSent)
{
    connectCard();

    // A file saved with other shared values, with a slot this version lacks.
    auto other = smallState(-12.0f);
    juce::ValueTree extra("slot");
    extra.setProperty(idId, 7, nullptr);
    other.appendChild(extra, nullptr);
    const auto file = folder.child("other.vexlo");
    ASSERT_TRUE(other.createXml()->writeTo(file));

    // Without the main view the load only takes the tree.
    gDeviceProductId = 4141; // slot 3
    ASSERT_TRUE(host.loadMapping(file).wasOk());
    const auto& state = host.getState();
    EXPECT_EQ(static_cast<int>(state.getProperty(idCurrent)), 3);
    EXPECT_TRUE(state.getChildWithProperty(idId, 7).isValid());
    for (int slot : { 1, 2, 3 })
    {
        const auto gain = state.getChildWithProperty(idId, slot).getChildWithProperty(idId, 0).getChildWithProperty(idId, 1);
        EXPECT_EQ(static_cast<float>(gain.getProperty(idValue)), 6.0f) << slot;
    }
    card->flush();
    EXPECT_EQ(card->receivedCount(), 0u);
    EXPECT_EQ(gSendQueue.getNumChildren(), 0);
}

TEST_F(SettingsFilesTest, WithoutACardTheModeSelectWaitsInTheQueue)
{
    pretendMainViewExists();
    gDeviceProductId = 4115;
    gCurrentMode = 2;
    const auto file = folder.child("project.vexlo");
    ASSERT_TRUE(host.saveMapping(file).wasOk());

    for (bool withHandler : { false, true }) // no handler, then one with no ports
    {
        // Each pass starts with an empty queue, so the single entry counted below comes from this
        // load.
        gSendQueue = juce::ValueTree("mode");
        if (withHandler)
            host.midiInputHandler = std::make_unique<Host::MidiInputHandler>();
        ASSERT_TRUE(host.loadMapping(file).wasOk()) << withHandler;
        ASSERT_EQ(gSendQueue.getNumChildren(), 1) << withHandler;
        EXPECT_EQ(static_cast<int>(gSendQueue.getChild(0).getProperty(idId)), 8);
        EXPECT_EQ(static_cast<int>(gSendQueue.getChild(0).getProperty(idValue)), 1); // KTV
    }
    card->flush();
    EXPECT_EQ(card->receivedCount(), 0u);
}

TEST_F(SettingsFilesTest, UnusableFilesAreRefusedAndTheStateStays)
{
    struct Case { const char* what; const char* content; };
    // The first samples do not parse; the later ones parse but have the wrong shape. The web page
    // and the store have three children without ids, so counting children is not enough. The next
    // two have three slots, but lack slot 3 or its section 0. The null entry stands for the text
    // from nested.
    const Case cases[] = {
        { "not XML", "this is not a settings file" },
        { "truncated", "<state ver=\"2025.0321\"><slot id=\"1\">" },
        { "empty", "" },
        { "foreign", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"x\" val=\"1\"/></PROPERTIES>" },
        { "too few slots", "<state><slot id=\"1\"/><slot id=\"2\"/></state>" },
        { "a web page", "<html><head/><body/><p/></html>" },
        { "a store", "<PROPERTIES><VALUE name=\"a\"/><VALUE name=\"b\"/><VALUE name=\"c\"/></PROPERTIES>" },
        { "slot 3 missing", "<state><s id=\"1\"><m id=\"0\"/></s><s id=\"2\"><m id=\"0\"/></s>"
                            "<s id=\"7\"><m id=\"0\"/></s></state>" },
        { "no shared section", "<state><s id=\"1\"><m id=\"0\"/></s><s id=\"2\"><m id=\"0\"/></s>"
                               "<s id=\"3\"><m id=\"1\"/></s></state>" },
        { "nested 50,000 deep", nullptr },
    };
    // A second handle to the same node, not a reference to the host's variable, which would follow
    // a replacement and equal itself. Comparing handles shows that the tree was not swapped;
    // comparing with the deep copy shows that it was not edited in place.
    const auto liveBefore = host.getState();
    const auto copyBefore = liveBefore.createCopy();
    for (const auto& c : cases)
    {
        const auto file = folder.child("bad.vexlo");
        ASSERT_TRUE(file.replaceWithText(c.content != nullptr ? juce::String(c.content) : nested(50000)));
        const auto result = host.loadMapping(file);
        EXPECT_TRUE(result.failed()) << c.what;
        EXPECT_EQ(result.getErrorMessage(), "Could not load mapping data!") << c.what;
        EXPECT_EQ(host.getState(), liveBefore) << c.what;
        EXPECT_TRUE(host.getState().isEquivalentTo(copyBefore)) << c.what;
    }
    EXPECT_TRUE(host.loadMapping(folder.child("missing.vexlo")).failed());
}

// The shipped preset as a project file, with the given property of every
// control of the modes replaced by the text.
juce::String presetProjectWith(const juce::Identifier& property, const juce::String& text, bool widenRanges = false)
{
    auto tree = readPresetTree().createCopy();
    for (auto slot : tree)
        for (auto section : slot)
            for (auto c : section)
                if (static_cast<int>(section[idId]) != 0)
                {
                    // Section 0 is passed over because a load keeps the live shared sections. The
                    // loop variables are handles, so this edits the copied tree; a control without
                    // the property gains it.
                    c.setProperty(property, text, nullptr);
                    if (widenRanges)
                    {
                        c.setProperty(idStart, -1e30, nullptr);
                        c.setProperty(idEnd, 1e30, nullptr);
                    }
                }
    return tree.createXml()->toString();
}

TEST_F(SettingsFilesTest, ValuesNoControlCanHoldAreRefusedAndTheStateStays)
{
    host.getState() = readPresetTree();
    const auto liveBefore = host.getState();
    const auto copyBefore = liveBefore.createCopy();
    const auto file = folder.child("numbers.vexlo");
    // One bad number per control property is enough to refuse the whole file. A float ends near
    // 3.4e38, so 1e39 is finite only as a double.
    for (const auto& property : { idValue, idDefa, idOff, idLast })
        for (const char* text : { "nan", "inf", "-inf", "1e39", "-1e39", "1e308" }) // infinite as a float from 1e39
        {
            SCOPED_TRACE(property.toString() + " " + text);
            ASSERT_TRUE(file.replaceWithText(presetProjectWith(property, text)));
            const auto result = host.loadMapping(file);
            EXPECT_EQ(result.getErrorMessage(), "Could not load mapping data!");
            EXPECT_EQ(host.getState(), liveBefore);
            EXPECT_TRUE(host.getState().isEquivalentTo(copyBefore));
        }
}

TEST_F(SettingsFilesTest, ValuesOutsideTheShippedRangesAreBroughtIntoThem)
{
    const auto preset = readPresetTree();
    struct Case
    {
        const char* text;
        bool high;
        bool widenRanges;
    };
    // The first text is too large for a 64-bit integer but fits a float, so it is pulled to the
    // limit and not refused; the same goes for 1e30 either way. The third file also claims the
    // range -1e30 to 1e30, yet the preset's limit is still expected.
    const Case cases[] = { { "99999999999999999999", true, false },
                           { "-1e30", false, false },
                           { "1e30", true, true } }; // the file's own wider range widens nothing
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        host.getState() = preset.createCopy();
        const auto file = folder.child("range.vexlo");
        ASSERT_TRUE(file.replaceWithText(presetProjectWith(idValue, c.text, c.widenRanges)));
        ASSERT_TRUE(host.loadMapping(file).wasOk());
        int checked = 0;
        for (auto slot : host.getState())
            for (auto section : slot)
            {
                if (static_cast<int>(section[idId]) == 0)
                    continue;
                for (auto control : section)
                {
                    const auto p = preset.getChildWithProperty(idId, slot[idId])
                                       .getChildWithProperty(idId, section[idId])
                                       .getChildWithProperty(idId, control[idId]);
                    ASSERT_TRUE(p.isValid());
                    // A range may run downwards, so the smaller end is searched for. An off value
                    // outside the range stretches it: with start 0, end 10 and off -1, the lowest
                    // value allowed would be -1.
                    double low = juce::jmin(static_cast<double>(p[idStart]), static_cast<double>(p[idEnd]));
                    double high = juce::jmax(static_cast<double>(p[idStart]), static_cast<double>(p[idEnd]));
                    if (p.hasProperty(idOff))
                    {
                        low = juce::jmin(low, static_cast<double>(p[idOff]));
                        high = juce::jmax(high, static_cast<double>(p[idOff]));
                    }
                    ASSERT_EQ(static_cast<double>(control[idValue]), c.high ? high : low) << control.getType().toString();
                    ++checked;
                }
            }
        // Keeps the test from passing because the loops found nothing to compare.
        EXPECT_GT(checked, 100);
    }
}

TEST_F(SettingsFilesTest, SaveFailures)
{
    // The state is still valid here, so the failure comes from the path alone; this check must
    // precede the emptying below.
    const auto unwritable = folder.child("no such folder").getChildFile("x.vexlo");
    EXPECT_EQ(host.saveMapping(unwritable).getErrorMessage(), "Failed to write mapping file");

    // An invalid tree has no XML form. The save reports this with a different text and leaves no
    // file behind.
    host.getState() = juce::ValueTree();
    const auto file = folder.child("invalid.vexlo");
    EXPECT_EQ(host.saveMapping(file).getErrorMessage(), "Could not save mappings to disk");
    EXPECT_FALSE(file.exists());
}
