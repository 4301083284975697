#pragma once

#include <juce_events/juce_events.h>

namespace NsVexlo
{
// The device watch: notices port-list changes, opens the card, asks it for
// its identity and dumps, declares it synchronised, sends the current mode,
// refreshes the views after replies, keeps the title and overlay current and
// hands the queued changes to the send path on every tick.
class MyTimer : public juce::Timer
{
public:
    ~MyTimer() override;
    void timerCallback() override;

    static constexpr int kFirstDelay = 50;
    int period = 333;

private:
    // The title is built and set only when one of its parts changes.
    void showTitleWithMark(const char* mark);
    const char* shownMark = nullptr;
    juce::String shownProductTitle;
};

// name + " " + version, then " - " + the processor label when there is one,
// then the connection mark.
juce::String makeWindowTitle(const juce::String& mark, const juce::String& name, const juce::String& version);
void setWindowTitle(const juce::String& title);
void refreshMainComp();

// "Intel", "AMD", or a chip part ("M1 ", "M2 ", "M3 ") and a variant part
// ("Pro", "Max", "Ultra"); empty when nothing is recognised.
juce::String shortCpuNameFor(const juce::String& cpuModel);
juce::String getShortCpuName();

// Connection marks of the title.
inline const char* const kMarkOpen = "";
inline const char* const kMarkCardPresent = ",";
inline const char* const kMarkNoCard = ".";

} // namespace NsVexlo
