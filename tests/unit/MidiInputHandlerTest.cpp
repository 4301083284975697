/*
 * Checks how MIDI ports are named, paired, opened, replaced and scanned, mostly against a
 * simulated card instead of hardware. The fixture clears the global device state before and after
 * each test and points gHost at its own Host, so queue, flags and handler do not leak from one
 * test to the next. A test plugs port names into the card, opens a handler directly or through
 * tryConnectDevice, and reads the outcome from the card's open counts and its log of received
 * messages. The last test does without the card and asks the system's own ports.
 */
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/MidiInputHandler.h"
#include "device/SendQueue.h"
#include "support/SimulatedCard.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace NsVexlo;
using vexlo::test::ScopedSimulatedCard;

namespace
{
class MidiInputHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDeviceState();
        gHost = &host;
    }

    void TearDown() override
    {
        // The handler goes while gHost and the card are still there, because its open ports belong
        // to the card.
        host.midiInputHandler.reset();
        gHost = nullptr;
        resetDeviceState();
    }

    // Declared before host, so it is built first and destroyed last: a handler still held by host
    // never outlives the card.
    ScopedSimulatedCard card;
    Host host;
};

const auto anyModel = [](int) { return true; };
const auto portOne = [](int port) { return port == 1; };
} // namespace

TEST(MidiPortNames, PortNumberFromName)
{
    struct Case { const char* name; int port; };
    // The number comes from the end of the name: "Aurel MIDI 2" gives 2 and "Brisa:0" gives 0. A
    // name without a number, an empty name and the two-digit 12 are all expected to give port 1.
    const Case cases[] = {
        { "Aurel MIDI 1", 1 }, { "Aurel MIDI", 1 }, { "Aurel MIDI 12", 1 }, { "Aurel MIDI 2", 2 },
        { "Brisa:0", 0 },      { "7", 7 },          { "", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(portNumberFromName(c.name), c.port) << c.name;

    EXPECT_EQ(outputPortNameForInput("Brisa 1"), "Brisa 1");
    // An unknown model number such as 2000 gets index 0 rather than an error value.
    EXPECT_EQ(supportedModelIndex(2000), 0);
    EXPECT_EQ(supportedModelIndex(4141), 2);

    const juce::StringArray outputs { "Other 1", "Brisa 2", "Brisa 1", "Aurel 1" };
    // "Brisa 2" comes first in the list, so port 1 is found by its number and not by position.
    // With no match the result is an empty string.
    EXPECT_EQ(findDevicePortName(outputs, 4115, 1), "Brisa 1");
    EXPECT_EQ(findDevicePortName(outputs, 4115, 2), "Brisa 2");
    EXPECT_EQ(findDevicePortName(outputs, 4141, 1), "");
}

TEST_F(MidiInputHandlerTest, OpensOnlyCompletePairsThatPassTheFilters)
{
    card->plugIn("Other Synth 1");
    card->plugIn("Brisa 2");                       // port 2: not opened by default
    card->plugIn("Aurel Pro 1", true, false);      // no output of that name
    card->plugIn("Brisa Pro 1", false, true);      // no input of that name
    card->plugIn("Aurel 1");
    card->plugIn("Brisa 1");

    // The constructor opens the ports itself. Of the six names, "Aurel 1" and "Brisa 1" have both
    // halves, a supported name and port 1, hence two pairs.
    Host::MidiInputHandler handler;
    EXPECT_TRUE(handler.isOpen());
    EXPECT_FALSE(handler.isSuspended());
    EXPECT_EQ(handler.openedPairs, 2);
    EXPECT_EQ(card->openInputCount(), 2);
    EXPECT_EQ(card->startedInputCount(), 2);
    EXPECT_EQ(card->openOutputCount(), 2);
    // All traffic goes through the first pair in the system's input order.
    ASSERT_NE(handler.selectedOutput(), nullptr);
    EXPECT_EQ(handler.selectedOutput()->getName(), "Aurel 1");

    // A second start drops the earlier pairs before it opens the new ones: the output count falls
    // from 2 to 1 instead of rising to 3.
    EXPECT_TRUE(handler.start(anyModel, [](int port) { return port == 2; }));
    EXPECT_EQ(handler.openedPairs, 1);
    EXPECT_EQ(handler.selectedOutput()->getName(), "Brisa 2");
    EXPECT_EQ(card->openOutputCount(), 1);

    handler.stop();
    EXPECT_FALSE(handler.isOpen());
    EXPECT_TRUE(handler.isSuspended());
    EXPECT_EQ(handler.selectedOutput(), nullptr);
    EXPECT_EQ(card->openInputCount() + card->openOutputCount(), 0);
}

TEST_F(MidiInputHandlerTest, RefusedHalfClosesTheOther)
{
    card->plugIn("Aurel 1");
    card->plugIn("Brisa 1");
    struct Case { const char* what; bool input; bool output; };
    const Case cases[] = { { "both", true, true }, { "input only", true, false }, { "output only", false, true } };
    // Whichever half of "Aurel 1" is refused, the half that did open must be closed again, and
    // "Brisa 1" must still open and become the selected output.
    for (const auto& c : cases)
    {
        card->setRefuseOpen("Aurel 1", true, c.input, c.output);
        Host::MidiInputHandler handler;
        EXPECT_EQ(handler.openedPairs, 1) << c.what;
        EXPECT_EQ(handler.selectedOutput()->getName(), "Brisa 1") << c.what;
        EXPECT_EQ(card->openInputCount("Aurel 1") + card->openOutputCount("Aurel 1"), 0) << c.what;

        // Once the card stops refusing, a restart of the same handler picks the pair up, so an
        // earlier refusal is not remembered.
        card->setRefuseOpen("Aurel 1", false);
        EXPECT_TRUE(handler.start(anyModel, portOne));
        EXPECT_EQ(handler.openedPairs, 2) << c.what;
    }
}

TEST_F(MidiInputHandlerTest, ConnectAttemptsReplaceOrCloseTheHandler)
{
    // With nothing plugged in the attempt fails, yet it leaves a handler behind that later
    // attempts can reuse.
    EXPECT_FALSE(tryConnectDevice(true, true, anyModel, portOne));
    ASSERT_NE(host.midiInputHandler, nullptr);

    card->plugIn("Brisa 1");
    auto* first = host.midiInputHandler.get();
    // With a false first argument the existing handler is started again and keeps its address;
    // with true, as below, a new one takes its place.
    EXPECT_TRUE(tryConnectDevice(false, true, anyModel, portOne));
    EXPECT_EQ(host.midiInputHandler.get(), first);

    EXPECT_TRUE(tryConnectDevice(true, true, anyModel, portOne));
    EXPECT_EQ(card->openOutputCount(), 1); // the old handler's ports are gone

    // A false second argument closes the ports and suspends the handler but does not destroy it.
    EXPECT_FALSE(tryConnectDevice(false, false, anyModel, portOne));
    EXPECT_TRUE(host.midiInputHandler->isSuspended());
    EXPECT_EQ(card->openOutputCount(), 0);
}

TEST_F(MidiInputHandlerTest, ReplacedDuringItsOwnStartIsNotTouchedAgain)
{
    card->plugIn("Aurel 1");
    host.midiInputHandler = std::make_unique<Host::MidiInputHandler>();

    // Start runs the message loop before it reopens the ports; a connection
    // attempt in there destroys the handler whose start is running.
    std::atomic<bool> replaced { false };
    // Posted before start is called, so it waits in the queue until start runs the message loop.
    // The captured locals are still alive then, since start has not returned.
    juce::MessageManager::callAsync([&] {
        host.midiInputHandler = std::make_unique<Host::MidiInputHandler>();
        replaced = true;
    });
    // The handler that start was called on is gone by the time it returns false. The checks below
    // reach its replacement through host, and a single open output shows that the old one did not
    // reopen its port.
    EXPECT_FALSE(host.midiInputHandler->start(anyModel, portOne));
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(host.midiInputHandler->isOpen());
    EXPECT_EQ(card->openOutputCount(), 1);
}

TEST_F(MidiInputHandlerTest, PresenceAndPortScan)
{
    EXPECT_FALSE(isSupportedDevicePresent(card->getOutputNames()));
    card->plugIn("Other Synth 1");
    EXPECT_FALSE(isSupportedDevicePresent(card->getOutputNames()));

    // One queued control change acts as the probe: it must stay queued while no supported port
    // exists and leave once the scan finds one.
    gSendQueue = juce::ValueTree("mode");
    juce::ValueTree node("ctl");
    node.setProperty(idType, 9, nullptr);
    node.setProperty(idNrpn, 0x7B71, nullptr);
    queueControlChange(node, false, true);

    host.setDeviceName("before");
    tryConnectDevice(true, true, anyModel, portOne);
    scanForDevicePorts(card->getOutputNames()); // no matching output: nothing sent, name kept
    EXPECT_EQ(host.getDeviceName(), "before");
    EXPECT_EQ(gSendQueue.getNumChildren(), 1);

    card->plugIn("Brisa 1");
    // 4115 is the model whose ports are called "Brisa", as the name lookup in the first test
    // shows.
    gWantedProductId = 4115;
    EXPECT_TRUE(isSupportedDevicePresent(card->getOutputNames()));
    ASSERT_TRUE(tryConnectDevice(true, true, [](int m) { return isSupportedModel(m); }, portOne));
    scanForDevicePorts(card->getOutputNames());
    EXPECT_EQ(host.getDeviceName(), "Brisa 1");
    EXPECT_EQ(gSendQueue.getNumChildren(), 0);
    // The card logs messages on its own thread, so the test waits up to 1000 ms for the first one
    // before it reads the log.
    ASSERT_TRUE(card->waitForReceived(1, 1000));
    EXPECT_EQ(card->received()[0].port, "Brisa 1");
}

TEST(SimulatedCardPorts, RepliesReachStartedInputsFromTheCardThread)
{
    // Replies arrive on the card's thread while the test reads the results, hence the atomics.
    // onMessageThread starts as true, so only a callback that really ran elsewhere can turn it
    // false.
    struct Collector : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& m) override
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            count += m.isSysEx() ? 1 : 0;
        }
        std::atomic<int> count { 0 };
        std::atomic<bool> onMessageThread { true };
    } collector;

    vexlo::test::SimulatedCard card;
    card.plugIn("Aurel 1");
    card.setReplyHandler([](vexlo::test::SimulatedCard& c, const vexlo::test::ReceivedMessage& m) {
        c.sendReply(m.message, m.port); // echo
    });

    auto input = card.openInput(0, &collector);
    auto output = card.openOutput(0);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);

    // The standard MIDI identity request. It is a SysEx message, so its echo is counted by the
    // collector.
    const juce::uint8 request[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    output->sendMessageNow(juce::MidiMessage(request, 6));
    card.flush();
    EXPECT_EQ(collector.count, 0); // not started yet

    input->start();
    output->sendMessageNow(juce::MidiMessage(request, 6));
    card.flush();
    // One and not two: the echo sent before start was dropped, not kept for later delivery.
    EXPECT_EQ(collector.count, 1);
    EXPECT_FALSE(collector.onMessageThread);

    card.unplug("Aurel 1");
    output->sendMessageNow(juce::MidiMessage(request, 6));
    card.flush();
    // Three messages were sent; the third went to an output that was still held here although its
    // port had been unplugged.
    EXPECT_EQ(card.receivedCount(), 2u); // the unplugged port logs nothing
    EXPECT_TRUE(card.getOutputNames().isEmpty());
}

TEST_F(MidiInputHandlerTest, RepliesLongerThanAModeDumpAreDroppedBeforeTheHandOver)
{
    card->plugIn("Aurel 1");
    gDeviceProductId = 4142;
    ASSERT_TRUE(tryConnectDevice(true, true, anyModel, portOne));

    // A mode dump of KTV, then the same with one payload byte more.
    const auto modeDump = [](int size) {
        // Ten leading bytes, zeros up to size - 1, then the closing F7. For 61 bytes that makes 50
        // zeros.
        std::vector<juce::uint8> b { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7C, 0x01, 51, 1 };
        b.resize(static_cast<size_t>(size - 1), 0);
        b.push_back(0xF7);
        return juce::MidiMessage(b.data(), size);
    };
    // Posts a marker behind whatever the flushed reply has already posted and runs the loop until
    // the marker is reached. The flag is shared, so a marker that runs after a timeout still has
    // something to write to.
    const auto handedOver = [] {
        auto done = std::make_shared<std::atomic<bool>>(false);
        juce::MessageManager::callAsync([done] { done->store(true); });
        return vexlo::test::runLoopUntil([done] { return done->load(); }, vexlo::test::waitLimitMs());
    };

    // The overlong dump goes first, while the flag is still false; after an accepted dump its
    // rejection could not be seen.
    card->sendReply(modeDump(62));
    card->flush();
    ASSERT_TRUE(handedOver());
    EXPECT_FALSE(gModeAcked[2]);

    card->sendReply(modeDump(61));
    card->flush();
    ASSERT_TRUE(handedOver());
    EXPECT_TRUE(gModeAcked[2]);
}

TEST(SystemMidiPorts, WithoutASequencerTheListsAreEmptyAndStandardErrorHearsOfItAtMostOnce)
{
    // The test needs a machine where opening the sequencer fails, so it is skipped where the
    // device node exists.
    if (juce::File("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has a MIDI sequencer";
    installMidiPorts(nullptr);

    const auto captured = juce::File::createTempFile(".stderr");
    // Flushed before the switch so that earlier buffered text does not end up in the captured
    // file, and again before switching back so that the file is complete.
    std::fflush(stderr);
    // A copy of the original descriptor, needed to give standard error back to the tests that
    // follow.
    const int saved = dup(2);
    const int fd = open(captured.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, 2);
    close(fd);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(midiPorts().getOutputNames().isEmpty());
        EXPECT_TRUE(midiPorts().getInputNames().isEmpty());
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);

    const auto text = captured.loadFileAsString();
    captured.deleteFile();
    EXPECT_FALSE(text.contains("seq failed")) << text;
    // Three rounds of two queries may leave one line in total. Empty text is counted as 0
    // separately.
    EXPECT_LE(text.trim().isEmpty() ? 0 : juce::StringArray::fromLines(text.trim()).size(), 1) << text;
}
