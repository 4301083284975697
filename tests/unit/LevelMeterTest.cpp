/*
 * Checks the timer that asks the card for its peak level: how the polling period stretches in
 * silence, when a tick sends a request and when it shows a level instead. Most tests step a meter
 * by hand with tick() and look at the bytes on the fake ports, the levels shown and the shared
 * gLevelMeter state. A reply leaves its value in pendingLevel and raises pendingMark; the next
 * tick shows it and clears the mark. The last test lets the real timer run.
 */
#include "device/LevelMeter.h"
#include "device/ReplyParser.h"
#include "support/DeviceLinkFixture.h"
#include "support/ProtocolCard.h"

#include <gtest/gtest.h>

using namespace NsVexlo;
using namespace vexlo::test;

TEST(LevelMeterPeriod, QuietTicksDoubleThePeriodFromTheThirdOnAndSignalResetsIt)
{
    // Period and quiet count are carried from call to call. Two quiet ticks keep 50, the third
    // gives 100, and the doubling is capped, so 800 is followed by 1000, not 1600.
    int period = TimerForPeak::kFastPeriod;
    int quiet = 0;
    std::vector<int> periods;
    for (int i = 0; i < 8; ++i)
    {
        TimerForPeak::adaptPeriod(period, quiet, -46.0f); // exactly -46 dB is quiet
        periods.push_back(period);
    }
    EXPECT_EQ(periods, (std::vector<int> { 50, 50, 100, 200, 400, 800, 1000, 1000 }));

    TimerForPeak::adaptPeriod(period, quiet, -45.0f);
    EXPECT_EQ(period, 50);
    EXPECT_EQ(quiet, 0);
}

namespace
{
class LevelMeterTest : public DeviceLinkFixture
{
protected:
    void SetUp() override
    {
        DeviceLinkFixture::SetUp();
        ports->plugIn(kAurelPort);
        ASSERT_TRUE(tryConnectDevice(true, true, [](int) { return true; }, [](int p) { return p == 1; }));
        // Drops what connecting sent, so the tests count from zero.
        ports->clearReceived();
    }

    void tick()
    {
        meter.timerCallback();
        // Keeps the timer from firing by itself while a test runs the message loop; requests then
        // come from tick() alone.
        meter.stopTimer();
    }

    TimerForPeak meter;
};

const std::vector<juce::uint8> kLevelRequest { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7F, 0x00, 0xF7 };
} // namespace

TEST_F(LevelMeterTest, RequestsWhileOpenAndShowsTheReplyOnTheNextTick)
{
    tick();
    ASSERT_EQ(ports->receivedCount(), 1u);
    EXPECT_EQ(ports->received()[0].bytes(), kLevelRequest);
    EXPECT_EQ(meter.getPeriod(), 50) << "0 dB at start counts as signal";

    gLevelMeter.pendingLevel = -20.0f;
    gLevelMeter.pendingMark = true;
    tick();
    EXPECT_EQ(ports->receivedCount(), 1u) << "a tick that shows a level asks nothing";
    EXPECT_EQ(levels, std::vector<float> { -20.0f });
    EXPECT_FALSE(gLevelMeter.pendingMark);
}

TEST_F(LevelMeterTest, NoRequestWhileSwitchedOffOrBusyButLevelsAreStillShown)
{
    gLevelMeter.meterOn = false;
    tick();
    gLevelMeter.meterOn = true;
    gConnectBusy = true;
    tick();
    EXPECT_EQ(ports->receivedCount(), 0u);

    // gConnectBusy is still true here, so the level is shown with both blocks in force.
    gLevelMeter.meterOn = false;
    gLevelMeter.pendingLevel = -30.0f;
    gLevelMeter.pendingMark = true;
    tick();
    EXPECT_EQ(levels, std::vector<float> { -30.0f });

    host.midiInputHandler.reset();
    // Lifts both blocks again, leaving the missing handler as the one reason for silence.
    gLevelMeter.meterOn = true;
    gConnectBusy = false;
    tick();
    EXPECT_EQ(ports->receivedCount(), 0u) << "no handler, no request";
}

TEST_F(LevelMeterTest, ALevelHandedOverDuringThePauseCountsForThePeriod)
{
    // A -48 dB reply already handed over to the message thread: it lands while
    // the request's pause runs the loop, and the period adapts to it.
    std::vector<juce::uint8> quiet { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7F, 0x7F };
    quiet.resize(20, 0);
    quiet.push_back(0xF7);
    // The queued call runs once the message loop does, which is inside tick(). The lambda holds
    // its own copy of the bytes.
    juce::MessageManager::callAsync(
        [quiet] { applyIncomingReply(quiet.data(), static_cast<int>(quiet.size())); });

    tick();
    EXPECT_EQ(ports->receivedCount(), 1u);
    EXPECT_EQ(meter.getQuietTicks(), 1) << "the level from the pause, not the 0 dB before it";
    // The tick that asked leaves the level pending; showing it is up to the next one.
    EXPECT_TRUE(gLevelMeter.pendingMark);
    EXPECT_EQ(gLevelMeter.pendingLevel, -48.0f);
}

TEST_F(LevelMeterTest, CardRepliesSetThePeriodAndShowingTicksKeepIt)
{
    gDeviceProductId = 4142;
    ProtocolCard card(*ports, 4142, kAurelPort);
    card.setLevelStep(0); // -48 dB
    for (int i = 0; i < 3; ++i)
    {
        // Ask, then show what came back (waiting for the card's thread as needed).
        tick();
        ASSERT_TRUE(runLoopUntil([] { return gLevelMeter.pendingMark; }, waitLimitMs()));
        const int periodAfterRequest = meter.getPeriod();
        tick();
        EXPECT_EQ(meter.getPeriod(), periodAfterRequest) << "a showing tick keeps the period";
    }
    EXPECT_EQ(levels, (std::vector<float> { -48.0f, -48.0f, -48.0f }));
    // The first reply may arrive after the request's pause. That tick then still counts the
    // initial 0 dB as signal, leaving two quiet ticks of three.
    EXPECT_GE(meter.getQuietTicks(), 2);

    card.setLevelStep(60); // +14 dB
    tick();
    ASSERT_TRUE(runLoopUntil([] { return gLevelMeter.pendingMark; }, waitLimitMs()));
    tick();
    // The first tick may have adapted to the old -48 dB and the second just shows +14 dB, so a
    // third, asking again, is needed to bring the period back to 50.
    tick();
    EXPECT_EQ(meter.getPeriod(), 50);
    EXPECT_EQ(meter.getQuietTicks(), 0);
}

namespace
{
// Plugs in no port beforehand, unlike LevelMeterTest, so its test starts without an output.
class LevelMeterWaiting : public DeviceLinkFixture
{
};
} // namespace

TEST_F(LevelMeterWaiting, WithoutAnOutputTheMeterStopsUntilACardsPortsOpen)
{
    TimerForPeak waiting, stopped;
    waiting.startTimer(TimerForPeak::kFastPeriod);
    waiting.timerCallback();
    EXPECT_FALSE(waiting.isTimerRunning()) << "nothing to ask: no wake-ups";
    EXPECT_TRUE(waiting.isWaitingForCard());

    ports->plugIn(kAurelPort);
    ASSERT_TRUE(tryConnectDevice(true, true, [](int) { return true; }, [](int p) { return p == 1; }));
    EXPECT_TRUE(waiting.isTimerRunning());
    EXPECT_FALSE(waiting.isWaitingForCard());
    EXPECT_FALSE(stopped.isTimerRunning()) << "a meter its owner stopped stays stopped";

    ports->clearReceived();
    // Nobody calls timerCallback() here, so the request proves that the restarted timer fires by
    // itself.
    ASSERT_TRUE(ports->waitForReceived(1, 2000));
    EXPECT_EQ(ports->received()[0].bytes(), kLevelRequest);
    waiting.stopTimer();
}
