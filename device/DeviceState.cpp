#include "device/DeviceState.h"

#include "device/Constants.h"
#include "device/DeviceWatch.h"
#include "device/LevelMeter.h"

namespace NsVexlo
{
juce::int32 gCurrentMode = 1;
juce::int32 gWantedProductId = kDefaultProductId;
juce::int32 gDeviceProductId = 0;
juce::String gFirmwareVersion;
juce::StringArray gLastMidiDevices;
juce::ValueTree gSendQueue;

bool gConnectBusy = false;
bool gSendEnabled = false;
bool gDeviceSynced = false;
std::array<bool, 6> gModeAcked {};
bool gAwaitingModeDumps = false;
bool gUiRefreshPending = false;
bool gDeviceListChanged = false;
bool gReconnectPending = false;
bool gPortScanRequested = false;
bool gModeSentAfterSync = false;
bool gMixerReady = false;
bool gFirstTickDone = false;
bool gOverlayHidden = false;
bool gOverlayPinnedOff = false;
bool gMenuOpen = false;
bool gMainCompAlive = true;

Host* gHost = nullptr;
MainComp* gMainComp = nullptr;
MyTimer* gMyTimer = nullptr;
TimerForPeak* gPeakTimer = nullptr;

void resetDeviceState()
{
    gCurrentMode = 1;
    gWantedProductId = kDefaultProductId;
    gDeviceProductId = 0;
    gFirmwareVersion = {};
    gLastMidiDevices.clear();
    // Leaves the queue invalid rather than valid and empty, so it has to be created again before
    // use.
    gSendQueue = {};
    gConnectBusy = gSendEnabled = gDeviceSynced = gAwaitingModeDumps = gUiRefreshPending = false;
    gModeAcked.fill(false);
    gDeviceListChanged = gReconnectPending = gPortScanRequested = gModeSentAfterSync = false;
    gMixerReady = gFirstTickDone = gOverlayHidden = gOverlayPinnedOff = gMenuOpen = false;
    gMainCompAlive = true;
}

void endDeviceTimers()
{
    delete gPeakTimer;
    gPeakTimer = nullptr;
    delete gMyTimer;
    gMyTimer = nullptr;
}

} // namespace NsVexlo
