#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>

// Process-wide values that the device link, its timers, the MIDI reply path
// and the views share. All of them belong to the message thread.
namespace NsVexlo
{
class Host;
class MainComp;
class MyTimer;
class TimerForPeak;

extern juce::int32 gCurrentMode;
extern juce::int32 gWantedProductId;
extern juce::int32 gDeviceProductId;
extern juce::String gFirmwareVersion;
extern juce::StringArray gLastMidiDevices;

// Copies of control nodes waiting to be sent; invalid until the main view makes it.
extern juce::ValueTree gSendQueue;

extern bool gConnectBusy;
extern bool gSendEnabled;
extern bool gDeviceSynced;
extern std::array<bool, 6> gModeAcked; // indexed by mode number 1..5
extern bool gAwaitingModeDumps;
extern bool gUiRefreshPending;
extern bool gDeviceListChanged;
extern bool gReconnectPending;
extern bool gPortScanRequested;
extern bool gModeSentAfterSync;
extern bool gMixerReady;
extern bool gFirstTickDone;
extern bool gOverlayHidden;
extern bool gOverlayPinnedOff;
extern bool gMenuOpen;
extern bool gMainCompAlive;

extern Host* gHost;
extern MainComp* gMainComp;
extern MyTimer* gMyTimer;
extern TimerForPeak* gPeakTimer;
// Deletes the device watch and the level meter's timer (the mixer section
// makes them; they end with the view that owns it).
void endDeviceTimers();

// Holds sending off for its lifetime and then puts back what it was, for
// rewriting controls in bulk without sending the rewrites to the card.
class SendingHeldOff
{
public:
    SendingHeldOff() noexcept : wasEnabled(gSendEnabled) { gSendEnabled = false; }
    ~SendingHeldOff() { gSendEnabled = wasEnabled; }

private:
    const bool wasEnabled;
    JUCE_DECLARE_NON_COPYABLE(SendingHeldOff)
};

// The 14-bit product id as it travels on the wire.
inline juce::uint8 productIdHigh(int id) { return static_cast<juce::uint8>((id / 128) & 127); }
inline juce::uint8 productIdLow(int id) { return static_cast<juce::uint8>(id & 127); }

// Puts every value back to its start value (tests, and a fresh start of the link).
void resetDeviceState();

} // namespace NsVexlo
