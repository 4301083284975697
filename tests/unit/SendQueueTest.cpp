/*
 * Tests the way of a control change from a value node through the queue and the message builder to
 * the ports of a simulated card. The ControlMessages tests need no card: they compare built bytes
 * and the queue's contents directly. The SendQueueTest fixture connects a card first, then checks
 * batch size, pauses, failures and a send started inside another send. Queue, host pointer and the
 * synced and busy flags are globals, so tests reset the device state around their work. The last
 * test covers waitDispatching, which keeps the message loop running during a pause.
 */
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/MidiInputHandler.h"
#include "device/SendQueue.h"
#include "device/WaitDispatching.h"
#include "support/SimulatedCard.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace NsVexlo;
using vexlo::test::ScopedSimulatedCard;
using Bytes = std::vector<juce::uint8>;

namespace
{
juce::ValueTree node(std::initializer_list<std::pair<const char*, juce::var>> props)
{
    juce::ValueTree n("ctl");
    for (auto& [name, value] : props)
        n.setProperty(juce::Identifier(name), value, nullptr);
    return n;
}

// Copies just the first m.size bytes of the buffer, so a type without a message compares equal to
// an empty list.
Bytes bytesOf(const ControlMessage& m) { return { m.bytes.begin(), m.bytes.begin() + m.size }; }

juce::ValueTree valueNode(int id, int type, float value)
{
    // The low byte of nrpn equals the id, which lets tests recognise a control in the sent bytes:
    // id 20 appears as 0x14 at index 7, with its value at index 8 for type 10.
    return node({ { "id", id }, { "type", type }, { "nrpn", 0x7B00 + id }, { "value", value } });
}

class SendQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDeviceState();
        gHost = &host;
        gSendQueue = juce::ValueTree("mode");
        gDeviceProductId = 4115;
        card->plugIn("Brisa 1");
        host.setDeviceName("Brisa 1");
        // A failed assertion in SetUp keeps the test body from running, so the tests can rely on a
        // connected handler.
        ASSERT_TRUE(tryConnectDevice(true, true, [](int) { return true; }, [](int p) { return p == 1; }));
    }

    void TearDown() override
    {
        // The handler goes first, while the simulated card and the global host pointer still
        // exist. The pointer is cleared next, because host dies with the fixture.
        host.midiInputHandler.reset();
        gHost = nullptr;
        resetDeviceState();
    }

    std::vector<Bytes> receivedBytes() const
    {
        std::vector<Bytes> out;
        for (const auto& m : card->received())
            out.push_back(m.bytes());
        return out;
    }

    // Declared before host and therefore destroyed after it, so the simulated card outlives
    // whatever host still holds.
    ScopedSimulatedCard card;
    Host host;
};
} // namespace

TEST(ControlMessages, ExactBytesOfEveryForm)
{
    struct Case { const char* what; juce::ValueTree n; Bytes expected; int pause; };
    // Larger values are split into 7-bit groups after a byte with their count: 300 is 2 * 128 +
    // 44, sent as 02 02 2C. The value 9.9 with an iunit of 0.5 gives 4.95 and goes out as 4, while
    // the linear knob turns 0.001 of 10 into 0.1 of 1000 and sends 1.
    const Case cases[] = {
        { "identity request", node({ { "id", 55 }, { "type", 6 }, { "nrpn", 0x0601 }, { "value", 9 } }),
          { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }, 1 },
        { "read request uses the wanted id", node({ { "id", 13 }, { "type", 9 }, { "nrpn", 0x7F00 } }),
          { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7F, 0x00, 0xF7 }, 2 },
        { "one byte, gain step snapped", node({ { "id", 1 }, { "type", 10 }, { "nrpn", 0x7B71 }, { "kind", "knob" },
                                                 { "linear", false }, { "iunit", 1 }, { "value", 30 } }),
          { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x13, 0x7B, 0x71, 0x11, 0xF7 }, 1 },
        { "curve snapped", node({ { "id", 3 }, { "type", 10 }, { "nrpn", 0x7B0F }, { "value", 50 } }),
          { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x13, 0x7B, 0x0F, 0x15, 0xF7 }, 1 },
        { "two bytes", node({ { "id", 20 }, { "type", 12 }, { "nrpn", 0x7B1F }, { "value", 300 } }),
          { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x13, 0x7B, 0x1F, 0x02, 0x02, 0x2C, 0xF7 }, 2 },
        { "four bytes", node({ { "id", 20 }, { "type", 14 }, { "nrpn", 0x7B1F }, { "value", 16383 } }),
          { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x13, 0x7B, 0x1F, 0x04, 0x00, 0x00, 0x7F, 0x7F, 0xF7 }, 2 },
        { "iunit as float, truncated", node({ { "id", 20 }, { "type", 10 }, { "nrpn", 0x7B1F }, { "value", 9.9 },
                                               { "iunit", 0.5 } }),
          { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x13, 0x7B, 0x1F, 0x04, 0xF7 }, 1 },
        { "linear knob rounds up", node({ { "id", 30 }, { "type", 12 }, { "nrpn", 0x7B22 }, { "kind", "knob" },
                                          { "linear", true }, { "start", 0 }, { "end", 10 }, { "st", 0 },
                                          { "ed", 1000 }, { "round", 0 }, { "value", 0.001 } }),
          { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x13, 0x7B, 0x22, 0x02, 0x00, 0x01, 0xF7 }, 2 },
        { "converted id past the table sends 0", node({ { "id", 99 }, { "type", 10 }, { "nrpn", 0x7B1F },
                                                        { "kind", "fader" }, { "value", 12 } }),
          { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x13, 0x7B, 0x1F, 0x00, 0xF7 }, 1 },
        { "type 11 has no message", node({ { "id", 20 }, { "type", 11 }, { "nrpn", 0x7B1F } }), {}, 0 },
        { "type 13 has no message", node({ { "id", 20 }, { "type", 13 }, { "nrpn", 0x7B1F } }), {}, 0 },
        { "no type", node({ { "id", 20 }, { "nrpn", 0x7B1F } }), {}, 0 },
    };
    for (const auto& c : cases)
    {
        // Both ids go out as two 7-bit groups: 4142 is 32 * 128 + 46, seen as 20 2E in the read
        // request, and 4115 is 32 * 128 + 19, seen as 20 13 in the value messages.
        const auto m = buildControlMessage(c.n, 4142, 4115);
        EXPECT_EQ(bytesOf(m), c.expected) << c.what;
        EXPECT_EQ(m.pauseMs, c.pause) << c.what;
    }
}

TEST(ControlMessages, QueueRules)
{
    resetDeviceState();
    gSendQueue = juce::ValueTree("mode");

    queueControlChange(valueNode(20, 10, 1), false, false);
    EXPECT_EQ(gSendQueue.getNumChildren(), 0); // not synchronised
    gDeviceSynced = true;
    queueControlChange(valueNode(20, 10, 1), false, false);
    EXPECT_EQ(gSendQueue.getNumChildren(), 0); // sending held off
    queueControlChange(valueNode(20, 10, 1), false, true);
    EXPECT_EQ(gSendQueue.getNumChildren(), 1); // forced

    queueControlChange(valueNode(21, 10, 5), false, true);
    // With the second argument true, the waiting entry for the same control is dropped and the new
    // one goes to the end. That is why 21 moves to the front and the count stays at two.
    queueControlChange(valueNode(20, 10, 2), true, true);
    ASSERT_EQ(gSendQueue.getNumChildren(), 2);
    EXPECT_EQ(static_cast<int>(gSendQueue.getChild(0).getProperty(idId)), 21);
    EXPECT_EQ(static_cast<float>(gSendQueue.getChild(1).getProperty(idValue)), 2.0f);

    // The queue holds copies: later edits of the node do not reach it.
    auto live = valueNode(30, 10, 1);
    queueControlChange(live, false, true);
    live.setProperty(idValue, 99, nullptr);
    EXPECT_EQ(static_cast<float>(gSendQueue.getChild(2).getProperty(idValue)), 1.0f);
    resetDeviceState();
}

TEST_F(SendQueueTest, BatchesOfSixWithPausesThroughTheCard)
{
    for (int i = 0; i < 10; ++i)
        queueControlChange(valueNode(20 + i, 10, static_cast<float>(i)), false, true);
    // The queue now runs 21 to 29 and then 20; the type 13 entry added next makes eleven.
    queueControlChange(valueNode(20, 10, 77), true, true); // replaces the first, goes last
    queueControlChange(valueNode(40, 13, 1), false, true); // taken, never sent

    EXPECT_TRUE(host.sendQueuedChanges(4115).wasOk());
    EXPECT_FALSE(gConnectBusy);
    // Six of eleven were taken. Left are 27, 28, 29, 20 and the type 13 entry, which uses up a
    // place in the next batch without sending a message.
    EXPECT_EQ(gSendQueue.getNumChildren(), 5);
    auto got = receivedBytes();
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(got[static_cast<size_t>(i)][7], 0x15 + i); // nrpn low byte of id 21 + i
        EXPECT_EQ(got[static_cast<size_t>(i)][8], 1 + i);
    }

    // Each message waits for its own pause (1 ms for this form) plus 50 ms.
    const auto log = card->received();
    // A lower bound only, since a wait may run longer than asked.
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_GE(log[i].timeMs - log[i - 1].timeMs, 51.0) << i;

    card->clearReceived();
    EXPECT_TRUE(host.sendQueuedChanges(4115).wasOk());
    EXPECT_EQ(gSendQueue.getNumChildren(), 0);
    got = receivedBytes();
    ASSERT_EQ(got.size(), 4u); // 27, 28, 29, then 20 with its later value; type 13 dropped
    EXPECT_EQ(got[2][7], 0x1D);
    EXPECT_EQ(got[3][7], 0x14);
    EXPECT_EQ(got[3][8], 77);

    EXPECT_TRUE(host.sendQueuedChanges(4115).wasOk()); // empty queue: nothing to do
    EXPECT_EQ(card->receivedCount(), 4u);
}

TEST_F(SendQueueTest, EachFormWaitsItsOwnPause)
{
    // Form pause plus 50 ms after every message, the last one included.
    struct Case { int type; double pauseMs; };
    // Types are mixed so that neighbouring pauses differ in places, and a wait taken from the
    // wrong message would show. Five entries fit in one batch of six.
    const Case cases[] = { { 12, 52.0 }, { 6, 51.0 }, { 14, 52.0 }, { 9, 52.0 }, { 10, 51.0 } };
    for (const auto& c : cases)
        queueControlChange(valueNode(20, c.type, 1), false, true);

    ASSERT_TRUE(host.sendQueuedChanges(4115).wasOk());
    // Read straight after the send returns; it stands in for the next message when the last pause
    // is measured.
    const auto end = juce::Time::getMillisecondCounterHiRes();
    const auto log = card->received();
    ASSERT_EQ(log.size(), std::size(cases));
    for (size_t i = 0; i < log.size(); ++i)
    {
        // For these five forms the type number is also the length of the whole message in bytes.
        EXPECT_EQ(log[i].bytes().size(), static_cast<size_t>(cases[i].type)) << i;
        const double next = i + 1 < log.size() ? log[i + 1].timeMs : end;
        EXPECT_GE(next - log[i].timeMs, cases[i].pauseMs) << "type " << cases[i].type;
    }
}

TEST_F(SendQueueTest, FailuresLeaveTheQueueAlone)
{
    queueControlChange(valueNode(20, 10, 1), false, true);
    // Refers to the object that host owns, so the case that destroys it has to come last, and the
    // loop must leave before it writes through this reference again.
    auto& handler = *host.midiInputHandler;

    struct Case { const char* what; std::function<void()> breakIt; const char* text; };
    const Case cases[] = {
        { "output index off the list", [&] { handler.outputIndex = 3; }, "Cannot open this device: Brisa 1" },
        { "no pair counted", [&] { handler.openedPairs = 0; }, "Cannot use this input device: Brisa 1" },
        { "ports closed", [&] { handler.stop(); }, "Error: No connected device!" },
        { "no handler", [&] { host.midiInputHandler.reset(); }, "Error: No connected device!" },
    };
    for (const auto& c : cases)
    {
        // Reconnects before each case, so one failure is not caused by what the case before it
        // broke.
        ASSERT_TRUE(tryConnectDevice(false, true, [](int) { return true; }, [](int p) { return p == 1; }));
        c.breakIt();
        const auto result = host.sendQueuedChanges(4115);
        EXPECT_TRUE(result.failed()) << c.what;
        EXPECT_EQ(result.getErrorMessage(), c.text) << c.what;
        EXPECT_EQ(gSendQueue.getNumChildren(), 1) << c.what;
        EXPECT_FALSE(gConnectBusy) << c.what;
        if (host.midiInputHandler == nullptr)
            break;
        handler.outputIndex = 0;
    }
    EXPECT_EQ(card->receivedCount(), 0u);
}

TEST_F(SendQueueTest, NestedSendWaitsForTheOuterOne)
{
    for (int i = 0; i < 3; ++i)
        queueControlChange(valueNode(20 + i, 10, 1), false, true);

    // During the first pause: a second send, and a reconnection that replaces
    // the handler and its ports with those of another card.
    bool innerRan = false, busyBefore = false, busyAfter = false;
    // Starts as a failure, so a nested send that did not run cannot pass for a successful one.
    juce::Result inner = juce::Result::fail("not run");
    // Posted before the outer send but run by the message loop, which gets its turn while that
    // send waits after its first message. The lambda captures locals by reference, so it has to
    // run before the test ends.
    juce::MessageManager::callAsync([&] {
        busyBefore = gConnectBusy;
        queueControlChange(valueNode(30, 10, 1), false, true);
        inner = host.sendQueuedChanges(4115);
        busyAfter = gConnectBusy;
        card->unplug("Brisa 1");
        card->plugIn("Aurel 1");
        tryConnectDevice(true, true, [](int) { return true; }, [](int p) { return p == 1; });
        innerRan = true;
    });

    EXPECT_TRUE(host.sendQueuedChanges(4115).wasOk());
    EXPECT_TRUE(innerRan);
    EXPECT_TRUE(inner.wasOk());
    EXPECT_TRUE(busyBefore);
    EXPECT_TRUE(busyAfter); // the inner send leaves the flag to the outer one
    EXPECT_FALSE(gConnectBusy);
    // The outer batch, the rest through the new ports; the inner send took nothing.
    const auto log = card->received();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].port, "Brisa 1");
    EXPECT_EQ(log[1].port, "Aurel 1");
    EXPECT_EQ(log[2].port, "Aurel 1");
    EXPECT_EQ(log[2].bytes()[7], 0x16);
    // What remains is control 30: it was queued during the first pause, after the outer send had
    // taken its batch of 20, 21 and 22.
    EXPECT_EQ(gSendQueue.getNumChildren(), 1);
}

TEST(WaitDispatching, RunsTheMessageLoopForTheWholePause)
{
    int asyncCalls = 0;
    juce::MessageManager::callAsync([&] { ++asyncCalls; });
    // Due late in the 250 ms wait, so it is counted only if the loop is still being served then
    // and not just at the start.
    juce::Timer::callAfterDelay(180, [&] { ++asyncCalls; });

    const auto start = juce::Time::getMillisecondCounterHiRes();
    waitDispatching(250);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GE(elapsed, 249.0);
    EXPECT_LT(elapsed, 400.0);
    EXPECT_EQ(asyncCalls, 2);

    const auto before = juce::Time::getMillisecondCounterHiRes();
    // Zero and negative times must return at once; both calls together stay under 5 ms.
    waitDispatching(0);
    waitDispatching(-5);
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - before, 5.0);
}
