#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

namespace NsVexlo
{
// The level meter's side of the level reply: the reply parser leaves the
// latest level here with a mark, the level-meter timer shows it. The meter can
// be switched off by the user. Message thread only.
struct LevelMeterState
{
    float pendingLevel = 0.0f; // decibels
    bool pendingMark = false;
    bool meterOn = true;
};

extern LevelMeterState gLevelMeter;

// Polls the card's input level: every 50 ms while there is signal, slowing
// down to once a second while the input stays at or below -46 dB. Without an
// open output it has nothing to ask and stops until a card's ports open.
class TimerForPeak : public juce::Timer
{
public:
    TimerForPeak();
    ~TimerForPeak() override;
    void timerCallback() override;

    // True while stopped for want of an output.
    bool isWaitingForCard() const noexcept { return waitingForCard; }

    // Starts the meters that are waiting for a card; called when ports open.
    static void wakeWaitingMeters();

    int getPeriod() const noexcept { return period; }
    int getQuietTicks() const noexcept { return quietTicks; }

    static constexpr int kFastPeriod = 50;
    static constexpr int kSlowestPeriod = 1000;
    static constexpr float kQuietLevel = -46.0f;

    // The period after a request tick that saw the given level.
    static void adaptPeriod(int& period, int& quietTicks, float level) noexcept;

private:
    int quietTicks = 0;
    int period = kFastPeriod;
    bool waitingForCard = false;
    // Kept between ticks: nine bytes are one more than a message holds
    // without a heap block of its own.
    juce::MidiMessage levelRequest;
    int levelRequestProductId = -1;
};

// F0 00 02 4E pH pL 7F 00 F7: a read request of the input level.
juce::MidiMessage buildLevelRequest(int productId);

} // namespace NsVexlo
