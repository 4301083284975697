/*
 * Makes the tooltip window at the first pointer motion and lets a 500 ms timer release it after
 * rest.
 */
#include "interface/view/HoverTooltips.h"

namespace NsVexlo
{
HoverTooltips::HoverTooltips(juce::Component& c, int millisecondsBeforeTipAppears)
    : owner(c), delayMs(millisecondsBeforeTipAppears)
{
    owner.addMouseListener(this, true);
}

HoverTooltips::~HoverTooltips()
{
    owner.removeMouseListener(this);
    stopTimer();
}

void HoverTooltips::moved()
{
    lastMotion = juce::Time::getMillisecondCounter();
    if (tips == nullptr)
    {
        tips = std::make_unique<juce::TooltipWindow>(&owner, delayMs);
        startTimer(500);
    }
}

void HoverTooltips::timerCallback()
{
    if (tips == nullptr)
    {
        stopTimer();
        return;
    }
    // Unsigned subtraction gives the right time even when the counter wraps. A tip still showing
    // postpones the release to a later tick.
    const bool still = juce::Time::getMillisecondCounter() - lastMotion >= static_cast<juce::uint32>(kReleaseAfterMs);
    if (still && ! tips->isVisible())
    {
        tips.reset();
        stopTimer();
    }
}
} // namespace NsVexlo
