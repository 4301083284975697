#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace NsVexlo
{
// A tooltip window that exists only while the pointer moves over a component
// (or any of its children). The framework's tooltip window asks the display
// server for the pointer's position several times a second for as long as it
// lives, and adds a desktop-wide mouse poll of its own; a window at rest
// should not pay that. The window is made at the first motion and released
// once the pointer has been still for a few seconds with no tip showing.
class HoverTooltips : private juce::MouseListener,
                      private juce::Timer
{
public:
    HoverTooltips(juce::Component& owner, int millisecondsBeforeTipAppears);
    ~HoverTooltips() override;

    // The live tooltip window, or nullptr while the pointer rests.
    juce::TooltipWindow* window() const noexcept { return tips.get(); }

    static constexpr int kReleaseAfterMs = 2500;

private:
    void mouseMove(const juce::MouseEvent&) override { moved(); }
    void mouseEnter(const juce::MouseEvent&) override { moved(); }
    void mouseDrag(const juce::MouseEvent&) override { moved(); }
    void moved();
    void timerCallback() override;

    juce::Component& owner;
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> tips;
    juce::uint32 lastMotion = 0;
};
} // namespace NsVexlo
