#include "device/DeviceWatch.h"

#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/MidiInputHandler.h"
#include "device/MidiPorts.h"
#include "device/ModelTable.h"
#include "device/SendQueue.h"
#include "device/ViewHooks.h"

namespace NsVexlo
{
namespace
{
juce::ValueTree slotNode()
{
    if (gHost == nullptr)
        return {};
    return gHost->getState().getChildWithProperty(idId, stateSlotForModel(gDeviceProductId));
}

// A missing host or slot gives an invalid tree, and a lookup in an invalid tree gives another one,
// so callers need to test only the final node.
juce::ValueTree sectionNode() { return slotNode().getChildWithProperty(idId, 0); }

void queueForced(const juce::ValueTree& control, bool replace)
{
    if (control.isValid())
        queueControlChange(control, replace, true);
}

void switchPadsOff()
{
    if (auto& setPad = viewHooks().setPadButton)
        for (int i = 0; i < kPadCount; ++i)
            setPad(i, false);
}

bool connectCard()
{
    const bool connected = tryConnectDevice(
        true, gMainCompAlive, [](int id) { return isSupportedModel(id) || id == gWantedProductId; },
        [](int port) { return port == 1; });

    if (! connected)
    {
        switchPadsOff();
        return false;
    }

    if (auto* out = currentOutput())
        gWantedProductId = modelIdForName(out->getName()).get();

    queueForced(sectionNode().getChildWithProperty(idId, kIdentityRequestId), true);
    return true;
}

// Queues the request with code 0 first and then one per mode, reusing the same node with a new
// value each time. The acknowledgements are cleared even when the node is missing, so old ones
// cannot count towards the next sync. Clearing gReconnectPending keeps the next tick from asking
// again.
void requestDumps()
{
    auto request = sectionNode().getChildWithProperty(idId, kDumpRequestId);
    if (request.isValid())
    {
        request.setProperty(idValue, static_cast<double>(kModeDumpRequestCodes[0]), nullptr);
        queueForced(request, true);
    }
    for (int m = 1; m <= kModeCodes.size(); ++m)
    {
        if (request.isValid())
        {
            request.setProperty(idValue, static_cast<double>(kModeDumpRequestCodes[m]), nullptr);
            queueForced(request, false);
        }
        gModeAcked[static_cast<std::size_t>(m)] = false;
    }
    gReconnectPending = false;
    gModeSentAfterSync = false;
}

void sendModeSelect()
{
    // "basedOnId" of the current mode, whatever the mode; absent means built
    // on CHAT.
    const auto mode = slotNode().getChildWithProperty(idId, static_cast<int>(gCurrentMode));
    auto select = sectionNode().getChildWithProperty(idId, kModeSelectId);
    if (select.isValid())
    {
        select.setProperty(idValue, modeCode(gCurrentMode, mode.getProperty(idBasedOnId, 1)), nullptr);
        queueForced(select, true);
    }
    gModeSentAfterSync = true;
}
} // namespace

//==============================================================================
MyTimer::~MyTimer() { stopTimer(); }

void MyTimer::timerCallback()
{
    stopTimer();
    bool refresh = false;

    // The port list is read once a tick and handed on: every read asks the
    // system's MIDI service afresh.
    const auto names = midiPorts().getOutputNames();
    if (! gConnectBusy)
    {
        if (names != gLastMidiDevices)
        {
            gDeviceListChanged = true;
            gDeviceSynced = false;
            gLastMidiDevices = names;
        }

        if ((gDeviceListChanged || gReconnectPending) && ! gDeviceSynced)
            refresh = connectCard() || refresh;
    }

    const bool present = isSupportedDevicePresent(names);
    auto* handler = gHost != nullptr ? gHost->midiInputHandler.get() : nullptr;

    if (handler != nullptr && handler->isOpen())
    {
        showTitleWithMark(kMarkOpen);
        gPortScanRequested = true;
        if (gDeviceListChanged)
        {
            gReconnectPending = true;
            gDeviceListChanged = false;
        }
    }
    else
    {
        showTitleWithMark(present ? kMarkCardPresent : kMarkNoCard);
        if (! gOverlayPinnedOff)
            gOverlayHidden = false;
        gPortScanRequested = false;
        gReconnectPending = false;
    }

    if (gReconnectPending && ! gDeviceSynced)
        requestDumps();

    if (gAwaitingModeDumps)
    {
        gDeviceSynced = gModeAcked[1] && gModeAcked[2] && gModeAcked[3] && gModeAcked[4] && gModeAcked[5];
        if (gDeviceSynced)
        {
            gSendEnabled = true;
            gAwaitingModeDumps = false;
        }
    }

    if (auto& overlay = viewHooks().setOverlayVisible)
        overlay(! gOverlayHidden);

    if (gFirstTickDone)
    {
        if (gMixerReady && ! gUiRefreshPending)
            gSendEnabled = true;
    }
    else if (gMixerReady)
    {
        gFirstTickDone = true;
        refresh = true;
        gSendEnabled = true;
    }
    else
    {
        gSendEnabled = false;
    }

    refresh = refresh || gUiRefreshPending;
    gUiRefreshPending = false;
    if (refresh)
    {
        // What the refresh writes into the controls must not go back to the
        // card, even on a tick that has just enabled sending (the first one,
        // the one that completes the sync): sending stays off through the
        // refresh and comes back on the next tick without a pending refresh.
        gSendEnabled = false;
        refreshMainComp();
        gOverlayPinnedOff = false;
        gOverlayHidden = true;
        gSendEnabled = false;
    }

    if (gPortScanRequested)
        scanForDevicePorts(names);

    if (gDeviceSynced && ! gModeSentAfterSync)
        sendModeSelect();

    startTimer(period);
}

void MyTimer::showTitleWithMark(const char* mark)
{
    auto& setTitle = viewHooks().setTitle;
    if (! setTitle || (mark == shownMark && gProductTitle == shownProductTitle))
        return;
    shownMark = mark;
    shownProductTitle = gProductTitle;
    setTitle(makeWindowTitle(mark, gProductTitle, kVersionMark + kVersion));
}

//==============================================================================
juce::String makeWindowTitle(const juce::String& mark, const juce::String& name, const juce::String& version)
{
    auto title = name + " " + version;
    const auto cpu = getShortCpuName();
    if (cpu.isNotEmpty())
        title << " - " << cpu;
    return title + mark;
}

void setWindowTitle(const juce::String& title)
{
    if (auto& setTitle = viewHooks().setTitle)
        setTitle(title);
}

void refreshMainComp()
{
    if (auto& refresh = viewHooks().refresh)
        refresh();
}

// "Apple M2 Pro" gives "M2 Pro", while a plain "Apple M2" gives "M2 " with the space kept. Intel
// and AMD must be tested first, because the word "Processor" in such a model string would
// otherwise match "Pro".
juce::String shortCpuNameFor(const juce::String& cpuModel)
{
    if (cpuModel.containsIgnoreCase("Intel"))
        return "Intel";
    if (cpuModel.containsIgnoreCase("AMD"))
        return "AMD";

    juce::String chip;
    if (cpuModel.contains("VirtualApple") || cpuModel.contains("M1"))
        chip = "M1 ";
    else if (cpuModel.contains("M2"))
        chip = "M2 ";
    else if (cpuModel.contains("M3"))
        chip = "M3 ";

    juce::String variant;
    if (cpuModel.contains("Pro"))
        variant = "Pro";
    else if (cpuModel.contains("Max"))
        variant = "Max";
    else if (cpuModel.contains("Ultra"))
        variant = "Ultra";

    return chip + variant;
}

juce::String getShortCpuName()
{
    // The processor does not change while we run; read it once.
    static const juce::String label = shortCpuNameFor(juce::SystemStats::getCpuModel());
    return label;
}

} // namespace NsVexlo
