/*
 * Draws the mixer's text buttons and runs the noise-reduction menu. A press first goes to
 * tryToShowMenu; for the noise-reduction button that opens a menu whose items call
 * setNoiseReduction, and for other buttons the press continues as a normal click. The choice is
 * compared with the bound nodes, which are the only record of on flag and level, then written
 * there and queued. Shown text is derived from the base text, so a language change needs
 * refreshText to appear.
 */
#include "interface/controls/MappableButton.h"

#include "device/Constants.h"
#include "device/SendQueue.h"
#include "interface/controls/ComponentIds.h"
#include "interface/look/Language.h"

#include <array>

namespace NsVexlo
{
namespace
{
// The menu ticks compare with these exactly; both are whole numbers that survive storage as double
// and back.
constexpr float kNoiseReductionLevel1 = -48.0f;
constexpr float kNoiseReductionLevel2 = -18.0f;

const std::array<juce::Colour, 3>& noiseReductionOnColours()
{
    static const std::array<juce::Colour, 3> colours { juce::Colours::transparentBlack, juce::Colours::green,
                                                       juce::Colours::red };
    return colours;
}

struct OnAndLevel
{
    int on = 0;
    float level = 0.0f;
};

OnAndLevel readOnAndLevel(const juce::Array<juce::ValueTree>& nodes)
{
    // Fewer than two bound nodes read as off at level 0.
    if (nodes.size() < 2)
        return {};
    return { nodes.getReference(0).getProperty(idValue, 0), nodes.getReference(1).getProperty(idValue, 0.0f) };
}
} // namespace

juce::String localiseScaleText(const juce::String& text)
{
    if (! gChineseUi)
        return text;
    if (text == "M")
        return juce::String::charToString(static_cast<juce::juce_wchar>(0x5927)); // 大
    if (text == "m")
        return juce::String::charToString(static_cast<juce::juce_wchar>(0x5C0F)); // 小
    return text;
}

MappableButton::MappableButton(juce::String buttonText)
    : juce::TextButton(buttonText), index(kFirstModeIndex)
{
    setMapped(false);
    setColour(juce::TextButton::buttonColourId, kPaletteKnob);
    setColour(juce::TextButton::buttonOnColourId, kPaletteKnob2);
    setColour(juce::TextButton::textColourOffId, kPaletteSlateOpaque);
    setColour(juce::TextButton::textColourOnId, juce::Colours::orange);

    buttonLookAndFeel.setOutlineColour(juce::Colour(0xFF131416));
    buttonLookAndFeel.setActiveOutlineThickness(2.0f);
    buttonLookAndFeel.setOutlineThickness(1.0f);
    setLookAndFeel(&buttonLookAndFeel);
}

// The base class does not own the look and would keep a pointer to a member about to be destroyed.
MappableButton::~MappableButton() { setLookAndFeel(nullptr); }

void MappableButton::refreshText()
{
    const auto shown = localiseScaleText(getBaseText());
    setButtonText(shown);
    if (textAsTooltip)
        setTooltip(shown);
}

void MappableButton::setBaseText(juce::String newBaseText)
{
    baseText = newBaseText;
    refreshText();
}

void MappableButton::mouseEnter(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    juce::TextButton::mouseEnter(e);
}

void MappableButton::mouseExit(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    juce::TextButton::mouseExit(e);
}

void MappableButton::mouseDown(const juce::MouseEvent& e)
{
    // A press that opens the menu is not handed on, so the button neither goes down nor clicks.
    if (! tryToShowMenu())
        juce::TextButton::mouseDown(e);
}

bool MappableButton::tryToShowMenu()
{
    if (getComponentID().getIntValue() != ComponentId::noiseReductionButton)
        return false;

    const auto current = readOnAndLevel(nodes);
    // The menu stays open after this method has returned, so each action holds a weak pointer and
    // does nothing if the button is gone by then.
    const auto choose = [safe = juce::Component::SafePointer<MappableButton>(this)](int choice) {
        return [safe, choice] {
            if (safe != nullptr)
                safe->setNoiseReduction(choice);
        };
    };
    juce::PopupMenu menu;
    menu.addItem(juce::translate("Off"), true, current.on == 0, choose(1));
    menu.addItem(juce::translate("Noise Reduction 1"), true,
                 current.on != 0 && current.level == kNoiseReductionLevel1, choose(2));
    menu.addItem(juce::translate("Noise Reduction 2"), true,
                 current.on != 0 && current.level == kNoiseReductionLevel2, choose(3));
    menu.setLookAndFeel(&menuLookAndFeel);
    menu.showMenuAsync(juce::PopupMenu::Options());
    return true;
}

void MappableButton::setNoiseReduction(int choice)
{
    // The text and colour tables have one entry per choice: anything else is
    // refused before they are read.
    if (choice < 1 || choice > kNoiseReductionNames.size())
        return;

    const auto current = readOnAndLevel(nodes);
    const auto slot = static_cast<size_t>(choice - 1);
    setColour(juce::TextButton::buttonOnColourId, noiseReductionOnColours()[slot]);

    const int newOn = choice == 1 ? 0 : 1;
    // Off keeps the current level, so only the on flag can then count as a change.
    const float newLevel = choice == 1 ? current.level : (choice == 2 ? kNoiseReductionLevel1 : kNoiseReductionLevel2);
    setBaseText(kNoiseReductionNames[choice - 1]);

    // Choosing what is already set queues nothing, but text, colour and toggle state are still
    // refreshed. Going from level 1 to level 2 queues the on flag again although it stays 1,
    // followed by the new level -18.
    const bool changed = newLevel != current.level || newOn != current.on;
    if (changed && ! nodes.isEmpty())
    {
        nodes.getReference(0).setProperty(idValue, newOn, nullptr);
        queueControlChange(nodes.getReference(0), true, false);
    }
    // Switching off sends the on flag only; the level stays in the tree.
    if (changed && newOn == 1 && nodes.size() >= 2)
    {
        nodes.getReference(1).setProperty(idValue, static_cast<double>(newLevel), nullptr);
        queueControlChange(nodes.getReference(1), true, false);
    }
    // No notification is sent, so a menu choice does not act as a click.
    setToggleState(newOn != 0, juce::dontSendNotification);
}

//==============================================================================
TestComp::TestComp(juce::String testName)
    : MappableButton({}), name(testName), label(std::make_unique<juce::Label>("lab", juce::String()))
{
    // The label is a child for display but owned by its unique_ptr, not by the component.
    addAndMakeVisible(*label);
    label->setColour(juce::Label::textColourId, juce::Colours::black);
}

TestComp::~TestComp() = default;

// The label keeps empty bounds.
void TestComp::resized() {}

} // namespace NsVexlo
