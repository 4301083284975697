#include "device/WaitDispatching.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace NsVexlo
{
void waitDispatching(int milliseconds)
{
    if (milliseconds < 1)
        return;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->isThisTheMessageThread())
    {
        juce::Thread::sleep(milliseconds);
        return;
    }
    // The loop's own clock has a coarse tick and can hand back early; the card
    // needs the whole pause, so keep dispatching until it has passed.
    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    for (;;)
    {
        const double left = end - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0.0)
            break;
        // Once quitting, the loop hands back at once: wait out the rest instead of spinning.
        if (mm->hasStopMessageBeenSent())
        {
            juce::Thread::sleep(static_cast<int>(std::ceil(left)));
            break;
        }
        mm->runDispatchLoopUntil(juce::jlimit(1, 100, static_cast<int>(std::ceil(left))));
    }
}

} // namespace NsVexlo
