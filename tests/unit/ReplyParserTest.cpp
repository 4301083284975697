/*
 * Feeds hand-built card replies to applyIncomingReply and checks what they change: control values
 * in a state tree, the global flags and mode, the level meter and the view hooks. valueReply and
 * dump assemble the bytes, apply passes them in with their length, and the tests read the outcome
 * back from the tree or the globals. The device state is global, so the fixture resets it before
 * and after a test and names one model as both the connected and the wanted one. The last test
 * calls controlDeviceToDisplay directly on loose nodes and needs no fixture.
 */
#include "device/Constants.h"
#include "device/Converters.h"
#include "device/DeviceState.h"
#include "device/LevelMeter.h"
#include "device/ReplyParser.h"
#include "device/ViewHooks.h"
#include "support/StateTreeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace NsVexlo;
using vexlo::test::controlNode;

namespace
{
using Bytes = std::vector<juce::uint8>;

// The id travels as two 7-bit halves: 0x20 x 128 + 0x2E = 32 x 128 + 46 = 4142.
constexpr int kAurel = 4142; // 20 2E on the wire

// The payload length decides the form of the reply: the frame takes nine bytes, so one payload
// byte makes 10, three make 12 and five make 14. In the two wider forms the payload starts with
// 0x02 or 0x04, and the value follows in 7-bit groups.
Bytes valueReply(int number, std::initializer_list<juce::uint8> payload, int pid = kAurel)
{
    // The parameter number is split at bit 8, not at bit 7 like the product id, so 0x1234 goes out
    // as 12 34. The masks keep both bytes below 0x80, as SysEx data requires.
    Bytes b { 0xF0, 0x00, 0x02, 0x4E, productIdHigh(pid), productIdLow(pid),
              static_cast<juce::uint8>((number >> 8) & 0x7F), static_cast<juce::uint8>(number & 0x7F) };
    for (auto byte : payload) // element by element: GCC 12 misreads a range insert here
        b.push_back(byte);
    b.push_back(0xF7);
    return b;
}

// Ids start at 1 and the table at 0, so id 20 reads entry 19; an id of 0 would read before the
// table.
int nrpnOf(int id) { return kParamNumbers[id - 1]; }

// A dump message: header, count, mode byte, then the payload bytes as given.
Bytes dump(int kind, int count, juce::uint8 modeByte, const Bytes& payload, int pid = kAurel)
{
    // The dump tests count on these offsets: kind in byte 7, count in byte 8, mode byte in byte 9,
    // payload from byte 10.
    Bytes b { 0xF0, 0x00, 0x02, 0x4E, productIdHigh(pid), productIdLow(pid), 0x7C,
              static_cast<juce::uint8>(kind), static_cast<juce::uint8>(count), modeByte };
    for (auto byte : payload)
        b.push_back(byte);
    b.push_back(0xF7);
    return b;
}

class ReplyParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDeviceState();
        // Set after the reset, so the ids hold whatever the reset leaves in them. The message
        // builders use the same id by default, which gets their replies past the model check.
        gDeviceProductId = kAurel;
        gWantedProductId = kAurel;
        gLevelMeter = {};
        viewHooks() = {};
        root = vexlo::test::makeStateTree();
    }

    void TearDown() override
    {
        // Hooks set by a test capture its local variables by reference, so they have to go before
        // a later reply could call them with those locals gone.
        viewHooks() = {};
        resetDeviceState();
    }

    void apply(const Bytes& b) { applyIncomingReply(root, b.data(), static_cast<int>(b.size())); }

    // The section is 0 for shared controls and otherwise a mode number. The returned ValueTree is
    // a handle to the node inside root, so a property set through it is seen by the parser.
    juce::ValueTree ctl(int section, int id) { return controlNode(root, 1, section, id); }
    double valueOf(int section, int id) { return ctl(section, id)[idValue]; }

    // Sending enabled and no refresh pending, so a test sees what a reply changes.
    void quiet()
    {
        gSendEnabled = true;
        gUiRefreshPending = false;
    }

    juce::ValueTree root;
};
} // namespace

//==============================================================================
TEST_F(ReplyParserTest, OneByteValueLandsInModeOrSectionAndRaisesRefreshOnlyOnChange)
{
    quiet();
    apply(valueReply(nrpnOf(20), { 42 }));
    EXPECT_EQ(valueOf(1, 20), 42.0);
    EXPECT_TRUE(gUiRefreshPending);
    EXPECT_FALSE(gSendEnabled);

    // The first reply raised the refresh flag and turned sending off. Both are set back here, or
    // the second reply could not be told from the first.
    quiet();
    apply(valueReply(nrpnOf(20), { 42 }));
    EXPECT_FALSE(gUiRefreshPending) << "an equal value changes nothing";
    EXPECT_TRUE(gSendEnabled);

    // Shared parameter: section 0, not the mode.
    apply(valueReply(nrpnOf(9), { 77 }));
    EXPECT_EQ(valueOf(0, 9), 77.0);

    // The mode node follows gCurrentMode.
    gCurrentMode = 3;
    apply(valueReply(nrpnOf(20), { 9 }));
    EXPECT_EQ(valueOf(3, 20), 9.0);
    EXPECT_EQ(valueOf(1, 20), 42.0);
}

TEST_F(ReplyParserTest, OneByteConversionCases)
{
    struct Case
    {
        const char* what;
        int id;
        bool linear;
        bool round;
        juce::uint8 v;
        double expected;
    };
    const Case cases[] = {
        { "step table then gain converter", 1, false, true, 17, 30.0 }, // entry 49 -> 30 dB
        { "step table index past its end reads 0", 2, false, true, 100, -30.0 },
        { "curve table, last entry", 3, true, true, 29, 127.0 },
        { "curve table index past its end reads 0", 5, true, true, 30, 0.0 },
        { "linear map of the node", 9, true, true, 64, 64.0 },
        { "ratio converter, round down", 27, false, false, 96, 4.0 }, // 128 / 32
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A one-byte reply goes to section 0 for a shared number and to the current mode, here 1,
        // for the others. The same choice is made here so that the node being prepared is the one
        // the reply reaches.
        auto node = controlNode(root, 1, isSharedParamNumber(kParamNumbers[c.id - 1]) ? 0 : 1, c.id);
        ASSERT_TRUE(node.isValid());
        node.setProperty(idLinear, c.linear, nullptr);
        node.setProperty(idRound, c.round, nullptr);
        // A value no case expects, so that an expected 0.0 proves a write and not a node left
        // untouched.
        node.setProperty(idValue, -1234.0, nullptr);
        apply(valueReply(nrpnOf(c.id), { c.v }));
        EXPECT_DOUBLE_EQ(static_cast<double>(node[idValue]), c.expected);
    }
}

TEST_F(ReplyParserTest, ModeSelectReplyStoresTheCodeAndSetsTheMode)
{
    // 5 is USER 1 built on KTV: stored as its code 4, mode 4.
    apply(valueReply(nrpnOf(8), { 5 }));
    EXPECT_EQ(valueOf(0, 8), 4.0);
    EXPECT_EQ(gCurrentMode, 4);

    // Code and mode are different numbers: code 2 selects mode 3.
    apply(valueReply(nrpnOf(8), { 2 }));
    EXPECT_EQ(gCurrentMode, 3);

    // 12 is no mode code: the decoding rule falls back to mode 2.
    apply(valueReply(nrpnOf(8), { 12 }));
    EXPECT_EQ(gCurrentMode, 2);
}

TEST_F(ReplyParserTest, ForeignOrUnmatchedRepliesAreDropped)
{
    quiet();
    apply(valueReply(nrpnOf(20), { 42 }, 4115)); // another model's id
    apply(valueReply(0x1234, { 42 }));           // no control has this number
    apply(Bytes { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7B, 0xF7 }); // too short
    apply(valueReply(nrpnOf(20), { 1, 2, 3, 4, 5, 6 })); // 15 bytes: no form has that size
    EXPECT_EQ(valueOf(1, 20), 0.0);
    EXPECT_FALSE(gUiRefreshPending);

    // A non-linear control whose number has no converter cannot be read.
    juce::ValueTree odd("ctl");
    // The id belongs to a real control, yet no converter is found: replies look the converter up
    // by number, while controlDeviceToDisplay goes by the id.
    odd.setProperty(idId, 20, nullptr);
    odd.setProperty(idNrpn, 0x1234, nullptr);
    odd.setProperty(idLinear, false, nullptr);
    root.getChildWithProperty(idId, 1).getChildWithProperty(idId, 1).appendChild(odd, nullptr);
    apply(valueReply(0x1234, { 42 }));
    EXPECT_FALSE(odd.hasProperty(idValue));
    odd.setProperty(idLinear, true, nullptr);
    apply(valueReply(0x1234, { 42 }));
    EXPECT_EQ(static_cast<double>(odd[idValue]), 42.0) << "a linear one is read by its own range";
}

TEST_F(ReplyParserTest, ControlThirtyFiveIsIgnoredWhileControlFortyTwoIsZero)
{
    apply(valueReply(nrpnOf(35), { 50 }));
    EXPECT_EQ(valueOf(0, 35), 0.0);

    // The two replies are identical, so control 42 makes the difference: at 0 the 50 is dropped,
    // at 1 it is stored.
    ctl(0, 42).setProperty(idValue, 1.0, nullptr);
    apply(valueReply(nrpnOf(35), { 50 }));
    EXPECT_EQ(valueOf(0, 35), 50.0);
}

TEST_F(ReplyParserTest, PadButtonRepliesReachTheViewOnlyForNinePads)
{
    std::vector<std::pair<int, bool>> calls;
    viewHooks().setPadButton = [&calls](int pad, bool on) { calls.emplace_back(pad, on); };

    // Pads count from 0, so 8 is the ninth and last one and 9 is dropped. Control 56 reports the
    // pad as on and 57 as off, and the value is the pad number.
    apply(valueReply(nrpnOf(56), { 3 }));
    apply(valueReply(nrpnOf(57), { 8 }));
    apply(valueReply(nrpnOf(56), { 9 }));
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>> { { 3, true }, { 8, false } }));
}

TEST_F(ReplyParserTest, WideValuesAlwaysRefreshAndScaleByIunit)
{
    // The same 133 that the reply will carry, so a refresh cannot come from a changed value.
    ctl(1, 20).setProperty(idValue, 133.0, nullptr);
    quiet();
    apply(valueReply(nrpnOf(20), { 0x02, 0x01, 0x05 })); // 1 x 128 + 5
    EXPECT_EQ(valueOf(1, 20), 133.0);
    EXPECT_TRUE(gUiRefreshPending) << "a two-byte reply refreshes even when equal";
    EXPECT_FALSE(gSendEnabled);

    // Four bytes: 0..1000 onto 0..100 with iunit 2: the map runs 0..200, then / 2.
    auto node = ctl(1, 21);
    node.setProperty(idEnd, 100.0, nullptr);
    // The reply ends in 0x07 0x68, which is 7 x 128 + 104 = 1000, the top of the device range. The
    // map therefore gives 200, and dividing by iunit brings it to 100.
    node.setProperty(idEd, 1000, nullptr);
    node.setProperty(idIunit, 2, nullptr);
    apply(valueReply(nrpnOf(21), { 0x04, 0x00, 0x00, 0x07, 0x68 })); // 1000
    EXPECT_FLOAT_EQ(static_cast<float>(node[idValue]), 100.0f);

    // On a linear map the scaling cancels out; through a converter it shows:
    // id 14 reads the card value as it is, then / iunit.
    auto converted = ctl(1, 14);
    converted.setProperty(idLinear, false, nullptr);
    converted.setProperty(idIunit, 10, nullptr);
    apply(valueReply(nrpnOf(14), { 0x04, 0x00, 0x00, 0x07, 0x68 })); // 1000
    EXPECT_FLOAT_EQ(static_cast<float>(converted[idValue]), 100.0f);
    apply(valueReply(nrpnOf(14), { 0x02, 0x07, 0x68 })); // the two-byte form has no iunit
    EXPECT_FLOAT_EQ(static_cast<float>(converted[idValue]), 1000.0f);

    // The wide forms go to the mode node even for shared parameters.
    apply(valueReply(nrpnOf(9), { 0x02, 0x00, 0x11 }));
    // A 17 (0x11) here would mean the shared node had been picked, as it is for the one-byte form.
    EXPECT_EQ(valueOf(0, 9), 0.0);
}

TEST_F(ReplyParserTest, NoNonFiniteValueIsEverStored)
{
    // log10(0): id 3 reads the curve table, entry 0 is 0.
    auto level = ctl(0, 3);
    level.setProperty(idLinear, false, nullptr);
    level.setProperty(idOff, -60.0, nullptr);
    apply(valueReply(nrpnOf(3), { 0 }));
    EXPECT_EQ(static_cast<double>(level[idValue]), -60.0) << "the control's off value";

    // The off value is preferred, so it has to be removed before the start of the range can serve
    // as the fallback.
    level.removeProperty(idOff, nullptr);
    level.setProperty(idStart, -40.0, nullptr);
    level.setProperty(idEnd, 6.0, nullptr);
    level.setProperty(idValue, 1.0, nullptr);
    apply(valueReply(nrpnOf(3), { 0 }));
    EXPECT_EQ(static_cast<double>(level[idValue]), -40.0) << "the low end of its display range";

    // A zero divisor: 2544 - 16 x 159.
    juce::ValueTree reciprocal("ctl");
    reciprocal.setProperty(idId, 51, nullptr);
    reciprocal.setProperty(idNrpn, nrpnOf(51), nullptr);
    reciprocal.setProperty(idLinear, false, nullptr);
    // The payload 01 1F is 1 x 128 + 31 = 159, which makes the divisor 0. No off value is set, so
    // the start of the range is what gets stored.
    reciprocal.setProperty(idStart, 100.0, nullptr);
    reciprocal.setProperty(idEnd, 3000.0, nullptr);
    // Wide replies look in the node of the current mode, so the control is added there. Both
    // handles share the same data, which lets the test read the stored value through the local
    // one.
    root.getChildWithProperty(idId, 1).getChildWithProperty(idId, 1).appendChild(reciprocal, nullptr);
    apply(valueReply(nrpnOf(51), { 0x02, 0x01, 0x1F })); // 159
    EXPECT_EQ(static_cast<double>(reciprocal[idValue]), 100.0);

    // iunit 0 would divide by zero.
    auto scaled = ctl(1, 22);
    scaled.setProperty(idIunit, 0, nullptr);
    apply(valueReply(nrpnOf(22), { 0x04, 0x00, 0x00, 0x00, 0x05 }));
    EXPECT_TRUE(std::isfinite(static_cast<double>(scaled[idValue])));
}

TEST_F(ReplyParserTest, LevelReplyLeavesAPendingLevelAndNoFlags)
{
    struct Case
    {
        juce::uint8 step;
        float decibels;
    };
    // The nonzero steps here give step - 46 dB: 1 is -45, 46 is 0 and 60 is 14. Step 0 stands
    // apart with -48, where that sum would give -46.
    for (auto c : { Case { 0, -48.0f }, Case { 1, -45.0f }, Case { 46, 0.0f }, Case { 60, 14.0f } })
    {
        gLevelMeter = {};
        quiet();
        // A level reply is 21 bytes long with the step in byte 18. The bare 9-byte frame loses its
        // F7, is padded with zeros to 18 bytes, and then takes the step, one more zero and a new
        // F7.
        Bytes b = valueReply(0x7F7F, {});
        b.pop_back();
        b.resize(18, 0);
        b.push_back(c.step);
        b.push_back(0);
        b.push_back(0xF7);
        ASSERT_EQ(b.size(), 21u);
        apply(b);
        EXPECT_TRUE(gLevelMeter.pendingMark);
        EXPECT_EQ(gLevelMeter.pendingLevel, c.decibels);
        EXPECT_FALSE(gUiRefreshPending);
        EXPECT_TRUE(gSendEnabled);
    }

    // It must name the wanted model as well.
    gLevelMeter = {};
    // The message and the device id still agree on 4142, so the wanted id is the one thing that
    // can stop this reply.
    gWantedProductId = 4115;
    Bytes b = valueReply(0x7F7F, {});
    b.pop_back();
    b.resize(20, 0);
    b.push_back(0xF7);
    apply(b);
    EXPECT_FALSE(gLevelMeter.pendingMark);
}

TEST_F(ReplyParserTest, IdentityReplySetsTheFirmwareVersion)
{
    juce::String shown;
    viewHooks().showFirmwareVersion = [&shown](const juce::String& v) { shown = v; };

    // Bytes 10 and 11 hold the product id and bytes 12 to 15 the version text.
    Bytes identity { 0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x02, 0x4E, 0x11, 0x22,
                     0x20, 0x2E, '1',  '.',  '2',  '3',  0xF7 };
    apply(identity);
    EXPECT_EQ(gFirmwareVersion, "1.23");
    EXPECT_EQ(shown, "1.23");

    identity[11] = 0x13; // another family member
    // The new digit would show as 1.24 if the reply were taken by mistake.
    identity[15] = '4';
    apply(identity);
    EXPECT_EQ(gFirmwareVersion, "1.23");

    // With the id matching again the reply is taken. Byte 15 still holds '4', so a result of "1."
    // shows that reading stops at the zero.
    identity[11] = 0x2E;
    identity[14] = 0; // a zero ends the text, as with printf
    apply(identity);
    EXPECT_EQ(gFirmwareVersion, "1.");
}

//==============================================================================
TEST_F(ReplyParserTest, CurrentStateDumpSetsModeSectionValuesAndSwitches)
{
    // Map A positions from byte 10 on: ids 1, 2, 7, 5, 3, -, 42, 35, 36, 19,
    // 50, 51, 52, 53, 9, 10, then the switch byte.
    Bytes payload { 17, 3, 20, 44, 29, 0, 1, 55, 66, 77, 11, 12, 13, 14, 99, 100, 7 };
    // The mode byte carries two numbers: the 4 selects mode 4, and the low two bits plus 1 name
    // the mode it is based on, here 1 + 1 = 2. The count of 18 covers the mode byte and the 17
    // payload bytes.
    apply(dump(0x02, 18, 4 | 1, payload));

    EXPECT_EQ(gCurrentMode, 4);
    EXPECT_TRUE(gAwaitingModeDumps);
    EXPECT_EQ(static_cast<int>(root.getChildWithProperty(idId, 1).getChildWithProperty(idId, 4)[idBasedOnId]), 2);
    EXPECT_EQ(valueOf(0, 1), 49.0) << "step table entry 17";
    EXPECT_EQ(valueOf(0, 2), 7.0);
    EXPECT_EQ(valueOf(0, 7), 45.0) << "curve table entry 20";
    EXPECT_EQ(valueOf(0, 5), 0.0) << "curve index 44 is past the table";
    EXPECT_EQ(valueOf(0, 3), 127.0) << "curve table entry 29";
    EXPECT_EQ(valueOf(0, 35), 55.0);
    EXPECT_EQ(valueOf(0, 10), 100.0);
    // Controls 4, 54 and 11 have no position of their own in the list. Their values 4, 2 and 1 are
    // the bits of the switch byte 7, stored by weight and not as 0 or 1.
    EXPECT_EQ(valueOf(0, 4), 4.0);
    EXPECT_EQ(valueOf(0, 54), 2.0);
    EXPECT_EQ(valueOf(0, 11), 1.0);
    EXPECT_TRUE(gUiRefreshPending);
    EXPECT_FALSE(gSendEnabled);
}

TEST_F(ReplyParserTest, ModeDumpOfUserModeSetsBasedOnAndEnaQ)
{
    Bytes payload(49, 5);
    // The 8 selects mode 5 and the low bits plus 1 name its base: 8 | 2 gives 3 and 8 | 0 gives 1.
    // The listed controls get idEnaQ 1 with base 3 and 0 with base 1.
    for (auto [modeByte, basedOn, enaQ] : { std::tuple { 8 | 2, 3, 1.0 }, std::tuple { 8 | 0, 1, 0.0 } })
    {
        // Cleared in each round, or the mark left by the first dump would hide a second one that
        // sets none.
        gModeAcked.fill(false);
        apply(dump(0x01, 51, static_cast<juce::uint8>(modeByte), payload));
        auto user2 = root.getChildWithProperty(idId, 1).getChildWithProperty(idId, 5);
        EXPECT_EQ(static_cast<int>(user2[idBasedOnId]), basedOn);
        for (int id : { 30, 34, 38, 41, 45, 48 })
            EXPECT_EQ(static_cast<double>(controlNode(root, 1, 5, id)[idEnaQ]), enaQ) << id;
        for (int id : { 29, 37, 43, 44 }) // between and around the listed ones
        {
            const auto other = controlNode(root, 1, 5, id);
            // An invalid tree has no properties either, so without this check the next line would
            // pass for a control that does not exist.
            ASSERT_TRUE(other.isValid()) << id;
            EXPECT_FALSE(other.hasProperty(idEnaQ)) << id;
        }
        EXPECT_TRUE(gModeAcked[5]);
        EXPECT_EQ(gCurrentMode, 1) << "a mode dump leaves the current mode";
    }
}

TEST_F(ReplyParserTest, ModeDumpWalksMapBWithControlWidths)
{
    // Map B from byte 11: slots 18, 14, 15, ...; make slot 14 (id 14) two bytes wide.
    controlNode(root, 1, 2, 14).setProperty(idType, 12, nullptr);
    // With both range ends at 16383 the 14-bit value maps onto itself: 0x01 0x02 gives 1 x 128 + 2
    // = 130.
    controlNode(root, 1, 2, 14).setProperty(idEd, 16383, nullptr);
    controlNode(root, 1, 2, 14).setProperty(idEnd, 16383.0, nullptr);
    Bytes payload { 0, 21, 0x01, 0x02, 33 }; // byte 10, id 18, id 14 (2 bytes), id 15
    payload.resize(50, 0);
    apply(dump(0x01, 51, 1, payload));

    EXPECT_EQ(static_cast<double>(controlNode(root, 1, 2, 18)[idValue]), 21.0);
    EXPECT_EQ(static_cast<double>(controlNode(root, 1, 2, 14)[idValue]), 130.0);
    // Id 15 comes from byte 14, because id 14 used up bytes 12 and 13. A walk of one byte per
    // control would store 2 here.
    EXPECT_EQ(static_cast<double>(controlNode(root, 1, 2, 15)[idValue]), 33.0);
    EXPECT_TRUE(gModeAcked[2]);
}

TEST_F(ReplyParserTest, ShortOrCutDumpsFillOnlyWhatTheyReach)
{
    for (int id : { 18, 14, 15, 43 })
        controlNode(root, 1, 1, id).setProperty(idValue, -1.0, nullptr);

    // An F7 inside the payload ends the walk; the dump still counts.
    Bytes payload { 0, 21, 22, 0xF7, 24 };
    // Byte 11 is the 21 for id 18, byte 12 the 22 for id 14, and byte 13 the F7, so id 15 keeps
    // its -1.
    payload.resize(25, 1);
    apply(dump(0x01, 51, 0, payload));
    EXPECT_EQ(static_cast<double>(controlNode(root, 1, 1, 18)[idValue]), 21.0);
    EXPECT_EQ(static_cast<double>(controlNode(root, 1, 1, 14)[idValue]), 22.0);
    EXPECT_EQ(static_cast<double>(controlNode(root, 1, 1, 15)[idValue]), -1.0);
    EXPECT_TRUE(gModeAcked[1]);

    // A count of 3 reaches offsets 0..3 only: ids 18 and 14.
    controlNode(root, 1, 1, 18).setProperty(idValue, -1.0, nullptr);
    controlNode(root, 1, 1, 14).setProperty(idValue, -1.0, nullptr);
    Bytes more(30, 9);
    // Offset 0 is the mode byte at 9, so offset 3 is byte 12, which belongs to id 14. The payload
    // has 30 bytes, so it is the count that ends this walk, not the message length.
    apply(dump(0x01, 3, 0, more));
    EXPECT_EQ(static_cast<double>(controlNode(root, 1, 1, 18)[idValue]), 9.0);
    EXPECT_EQ(static_cast<double>(controlNode(root, 1, 1, 14)[idValue]), 9.0);
    EXPECT_EQ(static_cast<double>(controlNode(root, 1, 1, 15)[idValue]), -1.0);

    // Every truncation of a real dump is read without going past its end.
    Bytes full(49, 0x10);
    const auto whole = dump(0x01, 51, 4, full);
    // Starts at the bare header with its mode byte and ends at the full 60 bytes. Each cut gets a
    // vector of its own size, so a memory checker can notice a read past the end; the loop itself
    // expects no values.
    for (std::size_t n = 10; n <= whole.size(); ++n)
    {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        apply(cut);
    }
}

TEST(ControlDeviceToDisplay, ConvertsByIdWithTablesIunitAndRounding)
{
    // Properties left out stay unset, so a case can show the default that the conversion falls
    // back on.
    auto node = [](std::initializer_list<std::pair<const char*, juce::var>> props) {
        juce::ValueTree c("ctl");
        for (auto& [k, v] : props)
            c.setProperty(k, v, nullptr);
        return c;
    };
    struct Case
    {
        const char* what;
        juce::ValueTree control;
        unsigned value;
        float expected;
    };
    // Two cases worked through: with end 50 and iunit 10 the map runs 0..500, so 100 of 100 gives
    // 500, and 500 / 10 = 50. With round false, 3 of 4 on 0..1 gives 0.75, which is floored to 0.
    const Case cases[] = {
        { "no id", node({ { "linear", false } }), 10, 0.0f },
        { "linear default range", node({ { "id", 20 } }), 10, 10.0f },
        { "linear with iunit", node({ { "id", 20 }, { "end", 50.0 }, { "ed", 100 }, { "iunit", 10 } }), 100, 50.0f },
        { "converter result divided by iunit", node({ { "id", 14 }, { "linear", false }, { "iunit", 4 } }), 100, 25.0f },
        { "converter by id, through the step table", node({ { "id", 1 }, { "linear", false } }), 27, 60.0f },
        { "round false floors", node({ { "id", 20 }, { "end", 1.0 }, { "ed", 4 }, { "round", false } }), 3, 0.0f },
        { "id beyond the converter table", node({ { "id", 70 }, { "linear", false } }), 5, 0.0f },
        { "log of zero falls back to off", node({ { "id", 5 }, { "linear", false }, { "off", -99.0 } }), 0, -99.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(controlDeviceToDisplay(c.control, c.value), c.expected) << c.what;
}
