#include "support/MenuDriver.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace vexlo::test
{
namespace
{
void settle(int ms) { runLoopUntil([] { return false; }, ms); }

juce::String titleOf(juce::Component& c)
{
    auto* handler = c.getAccessibilityHandler();
    return handler != nullptr ? handler->getTitle() : juce::String();
}

juce::Component* itemWithText(const juce::String& text)
{
    const auto menus = openMenuWindows();
    if (menus.empty())
        return nullptr;
    for (auto* item : menus.back()->getChildren())
        if (titleOf(*item) == text)
            return item;
    return nullptr;
}

// Menus follow the system's pointer, not the last event: the pointer itself
// moves there (the system then reports the motion to the window under it).
void pointAt(juce::Component& c, juce::Point<int> local)
{
    const auto target = c.localPointToGlobal(local);
    juce::Desktop::setMousePosition(target);
    runLoopUntil([&] { return juce::Desktop::getMousePosition() == target; }, 1000);
    settle(50);
}

// A press and release of the system's own button: a menu looks at the
// system's button state, which events made up inside the process leave alone.
void clickAt(juce::Component& c, juce::Point<int> local)
{
    pointAt(c, local);
    juce::ChildProcess xdotool;
    ASSERT_TRUE(xdotool.start("xdotool click 1", 0)) << "xdotool is needed";
    ASSERT_TRUE(xdotool.waitForProcessToFinish(5000));
    settle(50);
}
} // namespace

std::vector<juce::Component*> openMenuWindows()
{
    std::vector<juce::Component*> menus;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->getName() == "menu" && c->isVisible())
            menus.push_back(c);
    return menus;
}

bool openBarMenu(juce::MenuBarComponent& bar, int index)
{
    auto* name = bar.getChildComponent(index);
    if (name == nullptr)
        return false;
    // As a person would, after the bar has taken in that a menu closed.
    settle(100);
    const auto before = openMenuWindows().size();
    clickAt(bar, name->getBounds().getCentre());
    if (! runLoopUntil([&] { return openMenuWindows().size() > before; }, 2000))
        return false;
    // A menu ignores clicks in its first moments.
    settle(300);
    return true;
}

bool hoverMenuItem(const juce::String& text)
{
    auto* item = itemWithText(text);
    if (item == nullptr)
        return false;
    const auto before = openMenuWindows().size();
    pointAt(*item->getParentComponent(), item->getBounds().getCentre());
    // A submenu opens after a short hover.
    runLoopUntil([&] { return openMenuWindows().size() > before; }, 1000);
    settle(100);
    return true;
}

bool clickMenuItem(const juce::String& text)
{
    auto* item = itemWithText(text);
    if (item == nullptr)
        return false;
    clickAt(*item->getParentComponent(), item->getBounds().getCentre());
    return true;
}

juce::StringArray menuItemTexts(juce::Component& menuWindow)
{
    juce::StringArray texts;
    for (auto* item : menuWindow.getChildren())
        if (const auto t = titleOf(*item); t.isNotEmpty())
            texts.add(t);
    return texts;
}

void pressKey(juce::Component& inWindow, const juce::KeyPress& key)
{
    if (auto* peer = inWindow.getPeer())
        peer->handleKeyPress(key);
}

} // namespace vexlo::test
