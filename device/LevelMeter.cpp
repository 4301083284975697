#include "device/LevelMeter.h"

#include "device/DeviceState.h"
#include "device/MidiInputHandler.h"
#include "device/SendQueue.h"
#include "device/ViewHooks.h"
#include "device/WaitDispatching.h"

namespace NsVexlo
{
LevelMeterState gLevelMeter;

juce::MidiMessage buildLevelRequest(int productId)
{
    const juce::uint8 bytes[] = { kSysExTemplate[0], kSysExTemplate[1], kSysExTemplate[2], kSysExTemplate[3],
                                  productIdHigh(productId), productIdLow(productId),
                                  (0x7F00 / 256) & 0x7F, 0x7F00 & 0x7F, 0xF7 };
    return juce::MidiMessage(bytes, static_cast<int>(sizeof(bytes)), 0.0);
}

void TimerForPeak::adaptPeriod(int& period, int& quietTicks, float level) noexcept
{
    if (level > kQuietLevel)
    {
        period = kFastPeriod;
        quietTicks = 0;
    }
    else if (period < kSlowestPeriod)
    {
        ++quietTicks;
        if (quietTicks >= 3)
            period = juce::jmin(period * 2, kSlowestPeriod);
    }
}

TimerForPeak::~TimerForPeak() { stopTimer(); }

void TimerForPeak::timerCallback()
{
    stopTimer();

    if (gLevelMeter.pendingMark)
    {
        // The tick after a reply shows it instead of asking again.
        gLevelMeter.pendingMark = false;
        if (auto& show = viewHooks().showLevel)
            show(gLevelMeter.pendingLevel);
    }
    else if (! gConnectBusy && gLevelMeter.meterOn)
    {
        if (auto* out = currentOutput())
        {
            out->sendMessageNow(buildLevelRequest(gWantedProductId));
            // 1.5 ms, rounded up; a reply in this pause already counts below.
            waitDispatching(2);
            adaptPeriod(period, quietTicks, gLevelMeter.pendingLevel);
        }
    }

    startTimer(period);
}

} // namespace NsVexlo
