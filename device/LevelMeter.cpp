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
        // The first two quiet ticks keep 50 ms. The count is not reset after that, so from the
        // third on each one doubles the period: 100, 200, 400, 800, then 1000.
        ++quietTicks;
        if (quietTicks >= 3)
            period = juce::jmin(period * 2, kSlowestPeriod);
    }
}

namespace
{
// Every meter, so that opening a card's ports can start the waiting ones.
// Message thread only.
juce::Array<TimerForPeak*>& meters()
{
    static juce::Array<TimerForPeak*> all;
    return all;
}
} // namespace

TimerForPeak::TimerForPeak() { meters().add(this); }

TimerForPeak::~TimerForPeak()
{
    stopTimer();
    meters().removeFirstMatchingValue(this);
}

void TimerForPeak::wakeWaitingMeters()
{
    for (auto* meter : meters())
    {
        if (meter->waitingForCard)
        {
            meter->waitingForCard = false;
            meter->period = kFastPeriod;
            meter->quietTicks = 0;
            meter->startTimer(kFastPeriod);
        }
    }
}

void TimerForPeak::timerCallback()
{
    stopTimer();
    waitingForCard = false; // started again by its owner, or woken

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
            if (levelRequestProductId != gWantedProductId)
            {
                // Copied, not moved: the framework's move assignment drops the
                // old message's storage without freeing it.
                const auto built = buildLevelRequest(gWantedProductId);
                levelRequest = built;
                levelRequestProductId = gWantedProductId;
            }
            out->sendMessageNow(levelRequest);
            // 1.5 ms, rounded up; a reply in this pause already counts below.
            waitDispatching(2);
            adaptPeriod(period, quietTicks, gLevelMeter.pendingLevel);
        }
    }

    // Nothing to ask and nothing to show: wait for the ports to open rather
    // than wake the application for nothing.
    if (currentOutput() == nullptr && ! gLevelMeter.pendingMark)
    {
        waitingForCard = true;
        return;
    }
    startTimer(period);
}

} // namespace NsVexlo
