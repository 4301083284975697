/*
 * Tests the periodic watch that finds the card, opens its ports, sends the dump requests and keeps
 * the window title current, along with the helpers for the title. The fixture calls the timer
 * callback by hand, so one tick() is one period and nothing depends on real time. Results are read
 * from globals such as gSendEnabled and gDeviceSynced, from the log of the test ports and from
 * counters raised by the view hooks. Many expectations span ticks, because a refresh in one tick
 * holds sending off until a later quiet one.
 */
#include "device/DeviceWatch.h"
#include "device/SendQueue.h"
#include "support/DeviceLinkFixture.h"
#include "support/ProtocolCard.h"

#include <gtest/gtest.h>

using namespace NsVexlo;
using namespace vexlo::test;

TEST(WindowTitle, ProcessorLabelAndMarks)
{
    struct Case
    {
        const char* cpu;
        const char* label;
    };
    // AMD is also found in lower case. An Apple label is chip, blank, variant; "VirtualApple"
    // names neither and gives "M1 " with the blank kept.
    const Case cases[] = {
        { "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "Intel" },
        { "AMD Ryzen 7 5800X", "AMD" },
        { "amd epyc", "AMD" },
        { "Apple M2 Max", "M2 Max" },
        { "Apple M3 Pro", "M3 Pro" },
        { "VirtualApple @ 2.50GHz", "M1 " },
        { "Apple M1 Ultra", "M1 Ultra" },
        { "Apple m2 max", "" }, // chip and variant are matched with case
        { "RISC-V", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortCpuNameFor(c.cpu), juce::String(c.label)) << c.cpu;

    // The processor depends on the machine running the test, so the expected title is built from
    // the same call; with no short name the " - " goes as well.
    const auto cpu = getShortCpuName();
    const juce::String middle = cpu.isEmpty() ? juce::String() : " - " + cpu;
    EXPECT_EQ(makeWindowTitle(".", "Vexlo", "v0.76"), "Vexlo v0.76" + middle + ".");
    EXPECT_EQ(makeWindowTitle("", "Vexlo", "v0.76"), "Vexlo v0.76" + middle);
}

//==============================================================================
namespace
{
class DeviceWatchTest : public DeviceLinkFixture
{
protected:
    // One tick as the timer would run it, without waiting for the timer.
    void tick()
    {
        watch.timerCallback();
        // Ends any timer the callback may have started, so that only the ticks a test asks for
        // take place.
        watch.stopTimer();
    }

    MyTimer watch;
};
} // namespace

TEST_F(DeviceWatchTest, NoPortsAtAllMakesNoAttemptAndShowsTheNoCardMark)
{
    tick();
    EXPECT_EQ(host.midiInputHandler, nullptr);
    EXPECT_EQ(lastTitle(), makeWindowTitle(".", "Vexlo", "v0.76"));
    // The port list is as empty as it was at the start, so no change is seen and no attempt falls
    // due.
    EXPECT_FALSE(gDeviceListChanged);
    EXPECT_EQ(refreshes, 1) << "the first tick after the mixer is ready refreshes";
}

TEST_F(DeviceWatchTest, PortsWithoutACardAreRetriedOnEveryTick)
{
    int padsOff = 0;
    // Only calls that switch a pad off are counted.
    viewHooks().setPadButton = [&padsOff](int, bool on) { padsOff += on ? 0 : 1; };

    struct Case
    {
        const char* port;
        const char* mark;
    };
    // The mark tells the two apart: "." when no port belongs to a wanted card, "," when just the
    // card's second port is there. Neither may be opened.
    for (auto c : { Case { kOtherMakerPort, "." }, Case { kAurelPort2, "," } })
    {
        SCOPED_TRACE(c.port);
        ports->plugIn(c.port);
        padsOff = 0;
        for (int i = 0; i < 3; ++i)
        {
            tick();
            EXPECT_EQ(lastTitle(), makeWindowTitle(c.mark, "Vexlo", "v0.76"));
            EXPECT_TRUE(gDeviceListChanged) << "the attempt stays due";
        }
        // 3 ticks times 9 pads; the count starts again for each port.
        EXPECT_EQ(padsOff, 27) << "each failed attempt switches the nine pads off";
        EXPECT_EQ(ports->openInputCount(), 0);
        EXPECT_TRUE(overlayVisible);
        ports->unplug(c.port);
    }
}

TEST_F(DeviceWatchTest, PluggingInOpensTheCardAndStartsRequestsOnTheSameTick)
{
    ports->plugIn(kAurelPort);
    // Keeps the level meter's requests out of the log, which is compared message by message.
    gLevelMeter.meterOn = false;
    tick();

    ASSERT_NE(host.midiInputHandler, nullptr);
    EXPECT_TRUE(host.midiInputHandler->isOpen());
    EXPECT_EQ(lastTitle(), makeWindowTitle("", "Vexlo", "v0.76"));
    EXPECT_EQ(gWantedProductId, 4142);

    // Identity request and five of the six dump requests went out; one waits.
    const auto sent = ports->received();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].bytes(), (std::vector<juce::uint8> { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }));
    // 0x20 0x2E is the model, 32 * 128 + 46 = 4142. The byte before the closing 0xF7 is the value,
    // here 0x40 = 64, the request for the current state that goes out before the other dumps.
    EXPECT_EQ(sent[1].bytes(), (std::vector<juce::uint8> { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7B, 0x7B, 0x40, 0xF7 }));
    EXPECT_EQ(gSendQueue.getNumChildren(), 1);
    EXPECT_FALSE(gReconnectPending);
    // The requests are out but no dump has come in, so no mode counts as received. The mode number
    // is the index, which is why the loop starts at 1.
    for (int m = 1; m <= 5; ++m)
        EXPECT_FALSE(gModeAcked[static_cast<std::size_t>(m)]);
}

TEST_F(DeviceWatchTest, RepliesHoldSendingOffUntilAQuietTickAfterTheRefresh)
{
    std::vector<bool> sendingDuringRefresh;
    // Takes the place of the fixture's hook, so it has to count the refreshes itself. It also
    // notes whether sending was allowed in the middle of each one.
    viewHooks().refresh = [&] {
        ++refreshes;
        sendingDuringRefresh.push_back(gSendEnabled);
    };

    tick(); // first tick: refresh while sending stays off
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(gSendEnabled) << "values written by the refresh must not be queued";

    // Nothing asked for a refresh since the last tick, so this is the quiet tick that allows
    // sending.
    tick();
    EXPECT_TRUE(gSendEnabled);

    for (int i = 0; i < 3; ++i)
    {
        gUiRefreshPending = true; // a reply came in since the last tick
        gSendEnabled = false;
        tick();
        EXPECT_FALSE(gSendEnabled);
    }
    // One from the first tick and three from the loop; the quiet tick between them added none.
    EXPECT_EQ(refreshes, 4);
    tick();
    EXPECT_TRUE(gSendEnabled);
    EXPECT_EQ(sendingDuringRefresh, std::vector<bool>(4, false)) << "not even while the refresh runs";
}

TEST_F(DeviceWatchTest, SynchronisationSendsTheModeOnceWithAbsentBasedOnReadAsOne)
{
    gCurrentMode = 4;
    // Without this property the base has to be read as 1, which gives the code 4 + (1 - 1) = 4
    // checked below.
    state().getChildWithProperty(idId, 1).getChildWithProperty(idId, 4).removeProperty(idBasedOnId, nullptr);
    // With the lines that follow, this sets up the moment after the last dump: still waiting,
    // every mode received, a refresh due.
    gAwaitingModeDumps = true;
    gModeAcked.fill(true);
    gUiRefreshPending = true; // the last dump asked for a refresh
    // A control that the refresh rewrites offers its value as a user change would.
    viewHooks().refresh = [this] {
        ++refreshes;
        // The last argument is false, so the change is not forced and is dropped while sending is
        // off. If the tick allowed sending before the refresh, it would turn up as a second entry
        // in the queue.
        queueControlChange(ctl(4, 20), true, false);
    };

    tick();
    EXPECT_TRUE(gDeviceSynced);
    EXPECT_FALSE(gAwaitingModeDumps);
    EXPECT_FALSE(gSendEnabled) << "the refresh of this tick comes first";
    ASSERT_EQ(gSendQueue.getNumChildren(), 1) << "only the mode select, nothing the refresh wrote";
    const auto queued = gSendQueue.getChild(0);
    EXPECT_EQ(static_cast<int>(queued[idId]), 8);
    EXPECT_EQ(static_cast<int>(queued[idValue]), 4);
    const auto message = buildControlMessage(queued, 4142, 4142);
    // Index 8 is the value byte: 0xF0, three bytes for the maker, two for the model and two for
    // the parameter come before it.
    EXPECT_EQ(message.bytes[8], 0x04) << "USER 1 built on CHAT, never 7F";

    tick();
    tick();
    // No card is open to take the entry, so it stays queued and a repeated mode select would show
    // in the count.
    EXPECT_EQ(gSendQueue.getNumChildren(), 1) << "once per synchronisation";
    EXPECT_TRUE(gSendEnabled);
}

TEST_F(DeviceWatchTest, WhileASendIsPausingThePortsAreLeftAlone)
{
    ports->plugIn(kAurelPort);
    // While this flag is up the tick skips the port-list check as well as the attempt. Because
    // gLastMidiDevices stays empty, the card still counts as new when the flag drops, and the next
    // tick opens it.
    gConnectBusy = true;
    tick();
    EXPECT_EQ(host.midiInputHandler, nullptr) << "no port-list check, no attempt";
    EXPECT_TRUE(gLastMidiDevices.isEmpty());
    EXPECT_EQ(lastTitle(), makeWindowTitle(",", "Vexlo", "v0.76")) << "the title still follows the ports";

    gConnectBusy = false;
    tick();
    ASSERT_NE(host.midiInputHandler, nullptr);
    EXPECT_TRUE(host.midiInputHandler->isOpen());
}

TEST_F(DeviceWatchTest, OneOutputListReadATickAndTheTitleSetOnlyWhenItChanges)
{
    for (int i = 0; i < 3; ++i)
        tick();
    // Exactly one read for each of the three ticks; the input list is not needed to look for a
    // card.
    EXPECT_EQ(ports->outputListReads(), 3);
    EXPECT_EQ(ports->inputListReads(), 0);
    EXPECT_EQ(titles.size(), 1) << "no card and nothing changed";

    ports->plugIn(kAurelPort);
    gLevelMeter.meterOn = false;
    tick();
    ASSERT_TRUE(host.midiInputHandler != nullptr && host.midiInputHandler->isOpen());
    EXPECT_EQ(titles.size(), 2);

    // Open and synchronised: the presence check and the port scan use the
    // tick's one list.
    gDeviceSynced = true;
    gReconnectPending = false;
    // Counted from here, so that reads made while connecting do not enter the comparison.
    const int outputReads = ports->outputListReads();
    const int inputReads = ports->inputListReads();
    tick();
    tick();
    EXPECT_EQ(ports->outputListReads(), outputReads + 2);
    EXPECT_EQ(ports->inputListReads(), inputReads);
    EXPECT_EQ(titles.size(), 2);
    EXPECT_EQ(lastTitle(), makeWindowTitle("", "Vexlo", "v0.76"));

    // The ports stay the same, so the new product title alone must cause the one extra title. The
    // global is put back straight after the tick.
    const auto productTitle = gProductTitle;
    gProductTitle = "Vexlo Brisa";
    tick();
    gProductTitle = productTitle;
    EXPECT_EQ(titles.size(), 3);
    EXPECT_EQ(lastTitle(), makeWindowTitle("", "Vexlo Brisa", "v0.76"));
}

//==============================================================================
// The names ALSA gives a USB MIDI card: the card's name, " MIDI 1", and
// " MIDI 2" for a second port; a second card of the same model has its name
// numbered.
namespace
{
// The ports are plugged in in this order, and the identity request is expected on the first of
// them.
struct UsbMidiCase
{
    std::vector<const char*> ports;
    int model;
};

class UsbMidiNames : public DeviceWatchTest, public ::testing::WithParamInterface<UsbMidiCase>
{
};
} // namespace

TEST_P(UsbMidiNames, FindTheCardAndOpenOnlyTheFirstPortOfEach)
{
    const auto& c = GetParam();
    for (auto* port : c.ports)
        ports->plugIn(port);
    gLevelMeter.meterOn = false;
    tick();

    ASSERT_NE(host.midiInputHandler, nullptr);
    EXPECT_TRUE(host.midiInputHandler->isOpen());
    // Nothing answers the identity request here, so the model can only come from the port name.
    EXPECT_EQ(gWantedProductId, c.model);
    EXPECT_EQ(lastTitle(), makeWindowTitle("", "Vexlo", "v0.76"));
    for (juce::String port : c.ports)
    {
        // With two cards, both first ports open and both second ones stay closed. The exact count
        // also rules out opening a port twice.
        const int expected = port.endsWith(" MIDI 1") ? 1 : 0;
        EXPECT_EQ(ports->openInputCount(port), expected) << port;
        EXPECT_EQ(ports->openOutputCount(port), expected) << port;
    }
    const auto sent = ports->received();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].port, juce::String(c.ports[0])) << "the identity request goes to the first card";
}

// The last two sets hold two cards of one model, numbered "2" and "#2". "Korvel Brisa 2 MIDI 1"
// must still pass as a first port, so the number of the card must not be taken for that of the
// port.
INSTANTIATE_TEST_SUITE_P(
    Linux, UsbMidiNames,
    ::testing::Values(UsbMidiCase { { "Korvel Aurel MIDI 1" }, 4142 },
                      UsbMidiCase { { "Korvel Aurel MIDI 1", "Korvel Aurel MIDI 2" }, 4142 },
                      UsbMidiCase { { "Korvel Brisa Pro MIDI 1", "Korvel Brisa Pro MIDI 2" }, 4141 },
                      UsbMidiCase { { "Korvel Brisa MIDI 1", "Korvel Brisa MIDI 2", "Korvel Brisa 2 MIDI 1",
                                      "Korvel Brisa 2 MIDI 2" },
                                    4115 },
                      UsbMidiCase { { "Korvel Aurel MIDI 1", "Korvel Aurel MIDI 2", "Korvel Aurel #2 MIDI 1",
                                      "Korvel Aurel #2 MIDI 2" },
                                    4142 }));
