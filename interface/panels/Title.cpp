/*
 * Shows a section title whose colour follows the section's switch. The title listens to the switch
 * as a component: when the switch's enablement changes, it reads the new state, stores it and
 * recolours the label.
 */
#include "interface/panels/Title.h"

#include "device/Constants.h"
#include "interface/look/Fonts.h"
#include "interface/look/UiScale.h"

namespace NsVexlo
{
Title::Title(juce::String titleText, bool withSwitch, bool isOn, juce::String switchText, float switchRotation)
    : juce::Component(titleText), on(isOn), text(titleText), hasSwitch(withSwitch)
{
    label = std::make_unique<juce::Label>();
    addAndMakeVisible(*label);
    label->setJustificationType(juce::Justification::centred);
    showState();

    sectionSwitch = std::make_unique<Switch>(on, switchText, hasSwitch, switchRotation);
    addAndMakeVisible(*sectionSwitch);
    sectionSwitch->addComponentListener(this);
}

// The switch is a member and still exists here; it must drop this listener before both are
// destroyed.
Title::~Title() { sectionSwitch->removeComponentListener(this); }

void Title::showState() { label->setColour(juce::Label::textColourId, on ? kTitleOnColour : kTitleOffColour); }

void Title::paint(juce::Graphics&)
{
    // Font and text are set at each paint, so a repaint is enough to pick up a new scale or
    // language.
    label->setFont(gUiFont().withHeight(static_cast<float>(scaledSize(14))));
    label->setText(juce::translate(text), juce::dontSendNotification);
}

void Title::resized()
{
    const float s = gUiScale;
    auto b = getLocalBounds();

    // The switch's component ID picks the width of its area: 1 and 2 get the wide one. Without a
    // switch the narrow area is still cut off the label.
    const int id = hasSwitch ? sectionSwitch->getComponentID().getIntValue() : 0;
    juce::Rectangle<int> switchArea;
    if (id == 1 || id == 2)
        switchArea = b.removeFromRight(roundScaled(1.38 * kSectionTitleHeight, s))
                         .reduced(roundToNearest(3.0f * s), roundToNearest(s));
    else
        switchArea = b.removeFromRight(roundScaled(0.89 * kSectionTitleHeight, s));

    label->setBounds(b.translated(roundToNearest(0.3f * static_cast<float>(kSectionTitleHeight) * s), 0));
    sectionSwitch->setBounds(hasSwitch ? switchArea : juce::Rectangle<int>());
}

void Title::componentEnablementChanged(juce::Component&)
{
    if (hasSwitch)
        on = sectionSwitch->isOn();
    showState();
}

} // namespace NsVexlo
