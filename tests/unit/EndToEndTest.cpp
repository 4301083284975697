#include "device/DeviceWatch.h"
#include "device/LevelMeter.h"
#include "device/SendQueue.h"
#include "support/DeviceLinkFixture.h"
#include "support/ProtocolCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace NsVexlo;
using namespace vexlo::test;

namespace
{
using Bytes = std::vector<juce::uint8>;

int nrpnOf(int id) { return kParamNumbers[id - 1]; }

Bytes valueSet(int id, juce::uint8 v)
{
    const int n = nrpnOf(id);
    return { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, static_cast<juce::uint8>((n >> 8) & 0x7F),
             static_cast<juce::uint8>(n & 0x7F), v, 0xF7 };
}

const Bytes kIdentityRequest { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };

// The device link with both timers running on the message loop, against a
// card that answers the whole protocol.
class EndToEndTest : public DeviceLinkFixture
{
protected:
    void SetUp() override
    {
        DeviceLinkFixture::SetUp();
        card.setModeByte(4 | 2); // USER 1 built on PRO
        card.setValue(2, nrpnOf(20), 88);
        card.setValue(0, nrpnOf(9), 66);
    }

    void TearDown() override
    {
        peak.stopTimer();
        watch.stopTimer();
        DeviceLinkFixture::TearDown();
    }

    void startTimers()
    {
        startedAt = juce::Time::getMillisecondCounterHiRes();
        watch.startTimer(MyTimer::kFirstDelay);
        peak.startTimer(TimerForPeak::kFastPeriod);
    }

    bool waitForSync(int timeoutMs = waitLimitMs())
    {
        return runLoopUntil([] { return gDeviceSynced && gModeSentAfterSync && gSendQueue.getNumChildren() == 0; },
                            timeoutMs);
    }

    // The messages the card received, without the level meter's requests.
    std::vector<ReceivedMessage> protocolMessages() const
    {
        std::vector<ReceivedMessage> out;
        for (auto& m : ports->received())
            if (! (m.message.getRawDataSize() == 9 && m.bytes()[6] == 0x7F && m.bytes()[7] == 0x00))
                out.push_back(m);
        return out;
    }

    ProtocolCard card { *ports, 4142, kAurelPort };
    MyTimer watch;
    TimerForPeak peak;
    double startedAt = 0.0;
};
} // namespace

TEST_F(EndToEndTest, PlugInToSynchronisedWithExactSequenceAndPacing)
{
    gLevelMeter.meterOn = false; // only the watch talks in this test
    card.plugIn();
    startTimers();
    ASSERT_TRUE(waitForSync());
    ASSERT_TRUE(runLoopUntil([this] { return ports->receivedCount() >= 8; }, waitLimitMs()));

    const auto log = ports->received();
    ASSERT_EQ(log.size(), 8u);
    const std::vector<Bytes> expected {
        kIdentityRequest,
        valueSet(6, 64), // current state
        valueSet(6, 1),  valueSet(6, 2), valueSet(6, 4), valueSet(6, 16),
        valueSet(6, 32), // the seventh request waits for the next tick
        valueSet(8, 4 | 2), // the mode the card reported, sent back once
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log[i].bytes(), expected[i]) << "message " << i;

    // First tick soon after the start, then 1 + 50 ms after each message of
    // a batch (the pauses last their whole length), and the next batch at
    // least one period after the first ended. The framework's timers may fire
    // early by the time since their thread last woke (up to a tick of another
    // timer in this process), so the first tick has no lower bound here and
    // the bounds between ticks allow for that.
    const double first = log[0].timeMs - startedAt;
    EXPECT_LT(first, 400.0);
    for (std::size_t i = 1; i < 6; ++i)
    {
        const double gap = log[i].timeMs - log[i - 1].timeMs;
        EXPECT_GE(gap, 50.9) << i;
        EXPECT_LT(gap, 250.0) << i;
    }
    EXPECT_GE(log[6].timeMs - log[5].timeMs, 330.0);
    // The sync is seen on the tick after the last dump request, after that
    // tick's port scan: the mode select waits for the tick after that.
    EXPECT_GE(log[7].timeMs - log[6].timeMs, 600.0);

    // What the card reported is in the state tree and the flags.
    EXPECT_EQ(gFirmwareVersion, "1.05");
    EXPECT_EQ(gCurrentMode, 4);
    EXPECT_EQ(static_cast<int>(state().getChildWithProperty(idId, 1).getChildWithProperty(idId, 4)[idBasedOnId]), 3);
    EXPECT_EQ(static_cast<double>(ctl(2, 20)[idValue]), 88.0);
    EXPECT_EQ(static_cast<double>(ctl(0, 9)[idValue]), 66.0);
    for (int m = 1; m <= 5; ++m)
        EXPECT_TRUE(gModeAcked[static_cast<std::size_t>(m)]) << m;
    EXPECT_EQ(lastTitle(), makeWindowTitle("", "Vexlo", "v0.76"));
    EXPECT_FALSE(overlayVisible);
}

TEST_F(EndToEndTest, QueuedChangeReachesTheCardWithItsExactBytes)
{
    card.plugIn();
    startTimers();
    ASSERT_TRUE(waitForSync());
    ASSERT_TRUE(runLoopUntil([] { return gSendEnabled; }, waitLimitMs()));

    auto knob = ctl(gCurrentMode, 20);
    knob.setProperty(idValue, 42.0, nullptr);
    queueControlChange(knob, true, false);
    ASSERT_TRUE(runLoopUntil([this] { return card.getValue(4, nrpnOf(20)) == 42; }, waitLimitMs()));

    const auto log = protocolMessages();
    EXPECT_EQ(log.back().bytes(), valueSet(20, 42));
}

TEST_F(EndToEndTest, ValueLevelAndModeDumpFromTheCardLandInTheTree)
{
    card.plugIn();
    startTimers();
    ASSERT_TRUE(waitForSync());
    ASSERT_TRUE(runLoopUntil([] { return gSendEnabled; }, waitLimitMs()));

    const int refreshesBefore = refreshes;
    card.sendValue(nrpnOf(20), 77);
    ASSERT_TRUE(runLoopUntil([this] { return static_cast<double>(ctl(4, 20)[idValue]) == 77.0; }, waitLimitMs()));
    ASSERT_TRUE(runLoopUntil([&] { return refreshes > refreshesBefore; }, waitLimitMs())) << "the next tick refreshes";
    EXPECT_FALSE(gSendEnabled) << "not while the refresh is fresh";
    EXPECT_TRUE(runLoopUntil([] { return gSendEnabled; }, waitLimitMs())) << "and sending comes back after a quiet tick";

    card.setLevelStep(50);
    EXPECT_TRUE(runLoopUntil([this] { return ! levels.empty() && levels.back() == 4.0f; }, waitLimitMs()));

    card.setValue(3, nrpnOf(21), 99);
    gModeAcked[3] = false;
    card.sendModeDump(3);
    EXPECT_TRUE(runLoopUntil([this] { return static_cast<double>(ctl(3, 21)[idValue]) == 99.0; }, waitLimitMs()));
    EXPECT_TRUE(gModeAcked[3]);
}

TEST_F(EndToEndTest, UnplugAndReplugResynchronises)
{
    gLevelMeter.meterOn = false;
    card.plugIn();
    startTimers();
    ASSERT_TRUE(waitForSync());

    card.unplug();
    ASSERT_TRUE(runLoopUntil([this] { return lastTitle() == makeWindowTitle(".", "Vexlo", "v0.76"); }, waitLimitMs()));
    EXPECT_FALSE(gDeviceSynced);
    EXPECT_TRUE(runLoopUntil([this] { return overlayVisible; }, waitLimitMs()));

    ports->clearReceived();
    card.setValue(1, nrpnOf(20), 5);
    card.plugIn();
    ASSERT_TRUE(runLoopUntil([] { return gDeviceSynced; }, waitLimitMs()));
    ASSERT_TRUE(waitForSync());

    const auto log = ports->received();
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[0].bytes(), kIdentityRequest);
    EXPECT_EQ(log[1].bytes(), valueSet(6, 64));
    EXPECT_EQ(log[6].bytes(), valueSet(6, 32));
    EXPECT_EQ(static_cast<double>(ctl(1, 20)[idValue]), 5.0);
    EXPECT_EQ(lastTitle(), makeWindowTitle("", "Vexlo", "v0.76"));
}

TEST_F(EndToEndTest, ACardThatNeverSendsItsDumpsStaysUnsynchronised)
{
    card.setAnswersDumps(false);
    card.plugIn();
    startTimers();
    ASSERT_TRUE(runLoopUntil([] { return gFirmwareVersion == "1.05"; }, waitLimitMs()));
    runLoopUntil([] { return false; }, stretched(1200)); // both batches of requests and a few ticks

    EXPECT_FALSE(gDeviceSynced);
    EXPECT_FALSE(gModeSentAfterSync);
    auto knob = ctl(1, 20);
    queueControlChange(knob, true, false);
    EXPECT_EQ(gSendQueue.getNumChildren(), 0) << "user changes wait for the card";
    queueControlChange(knob, true, true);
    EXPECT_EQ(gSendQueue.getNumChildren(), 1) << "forced ones do not";
}

TEST_F(EndToEndTest, CardOfAnotherModelOrOnPortTwoIsNotOpened)
{
    struct Case
    {
        const char* port;
        const char* mark;
    };
    startTimers();
    for (auto c : { Case { kAurelPort2, "," }, Case { kOtherMakerPort, "." } })
    {
        SCOPED_TRACE(c.port);
        ports->plugIn(c.port);
        const auto wanted = makeWindowTitle(c.mark, "Vexlo", "v0.76");
        ASSERT_TRUE(runLoopUntil([&] { return lastTitle() == wanted && gDeviceListChanged; }, waitLimitMs()));
        runLoopUntil([] { return false; }, stretched(400)); // a further tick or two
        EXPECT_EQ(ports->openInputCount(), 0);
        EXPECT_EQ(ports->openOutputCount(), 0);
        EXPECT_EQ(ports->receivedCount(), 0u);
        EXPECT_EQ(lastTitle(), wanted);
        ports->unplug(c.port);
    }
}

TEST_F(EndToEndTest, RepliesAreAppliedOnTheMessageThreadInArrivalOrder)
{
    card.plugIn();
    ASSERT_TRUE(tryConnectDevice(true, true, [](int) { return true; }, [](int p) { return p == 1; }));

    juce::StringArray seen;
    bool offThread = false;
    viewHooks().showFirmwareVersion = [&](const juce::String& v) {
        offThread = offThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        seen.add(v);
    };

    juce::StringArray sent;
    for (int i = 0; i < 200; ++i)
    {
        const auto version = juce::String(i).paddedLeft('0', 4);
        card.setFirmware(version);
        ports->sendReply(card.identityReply(), kAurelPort);
        sent.add(version);
    }
    ports->flush();
    ASSERT_TRUE(runLoopUntil([&] { return seen.size() == sent.size(); }, waitLimitMs()));
    EXPECT_EQ(seen, sent);
    EXPECT_FALSE(offThread);

    // Replacing the handler while the card keeps talking: every message that
    // arrives is either dropped or applied, in order and on the message
    // thread, and none reaches a handler being torn down.
    struct ValueRecorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& property) override
        {
            if (property != idValue)
                return;
            offThread = offThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
            values.push_back(static_cast<int>(static_cast<double>(node[idValue])));
        }
        std::vector<int> values;
        bool offThread = false;
    } recorder;
    auto knob = ctl(1, 20);
    knob.addListener(&recorder);

    for (int round = 0; round < 5; ++round)
    {
        for (int i = 0; i < 25; ++i)
            card.sendValue(nrpnOf(20), round * 25 + i + 1); // every value new
        ASSERT_TRUE(tryConnectDevice(true, true, [](int) { return true; }, [](int p) { return p == 1; }));
    }
    card.sendValue(nrpnOf(20), 127);
    ports->flush();
    EXPECT_TRUE(runLoopUntil([&] { return static_cast<double>(knob[idValue]) == 127.0; }, waitLimitMs()));
    knob.removeListener(&recorder);

    EXPECT_FALSE(recorder.offThread);
    EXPECT_EQ(std::adjacent_find(recorder.values.begin(), recorder.values.end(), std::greater_equal<int>()),
              recorder.values.end())
        << "applied out of arrival order";
}
