#include "support/MenuDriver.h"

#include "support/ControlSupport.h"
#include "support/TestEnvironment.h"

namespace vexlo::test
{
bool openBarMenu(juce::MenuBarComponent& bar, int index)
{
    auto* name = bar.getChildComponent(index);
    if (name == nullptr)
        return false;
    // As a person would, after the bar has taken in that a menu closed.
    settle(100);
    const auto before = shownMenuWindows().size();
    const auto centre = bar.getLocalPoint(name, name->getLocalBounds().getCentre());
    pressThroughPeer(bar, centre);
    releaseThroughPeer(bar, centre);
    return runLoopUntil([&] { return shownMenuWindows().size() > before; }, waitLimitMs());
}

bool hoverShownMenuItem(const juce::String& text)
{
    const auto menus = shownMenuWindows();
    if (menus.empty())
        return false;
    for (auto* item : menus.back()->getChildren())
        if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
        {
            mouseThroughPeer(*item, item->getLocalBounds().getCentre(), {});
            // A submenu opens after a short rest.
            runLoopUntil([&] { return shownMenuWindows().size() > menus.size(); }, waitLimitMs());
            settle(100);
            return true;
        }
    return false;
}

void pressKey(juce::Component& inWindow, const juce::KeyPress& key)
{
    if (auto* peer = inWindow.getPeer())
        peer->handleKeyPress(key);
}

} // namespace vexlo::test
