/*
 * Builds a page of two labels and a button and lays them out in a centred column. The hotkey text
 * is read from gHotkey once, during construction, so a later change of gHotkey does not reach the
 * label by itself. The page listens to its button, but a press changes nothing.
 */
#include "interface/pages/HotkeyPage.h"

#include "device/Constants.h"

namespace NsVexlo
{
juce::KeyPress gHotkey;

HotkeyPage::HotkeyPage()
{
    // The background colour the page paints with.
    setColour(juce::TextButton::buttonColourId, kPaletteGrey48);

    captionLabel = std::make_unique<juce::Label>();
    captionLabel->setText(kHotkeyLabel, juce::dontSendNotification);
    captionLabel->setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(*captionLabel);

    keyLabel = std::make_unique<juce::Label>();
    keyLabel->setText(gHotkey.isValid() ? gHotkey.getTextDescription() : juce::String(), juce::dontSendNotification);
    keyLabel->setJustificationType(juce::Justification::centred);
    addAndMakeVisible(*keyLabel);

    entryButton = std::make_unique<juce::TextButton>("Input Your Hotkey");
    addAndMakeVisible(*entryButton);
    entryButton->addListener(this);
}

HotkeyPage::~HotkeyPage() = default;

void HotkeyPage::paint(juce::Graphics& g) { g.fillAll(findColour(juce::TextButton::buttonColourId)); }

void HotkeyPage::resized()
{
    // The column takes 80% of the width and starts 20% down: a 500 by 300 page gives w 400, x 50
    // and top 60, so the caption sits at y 102.
    const int w = static_cast<int>(static_cast<float>(getWidth()) * 0.8f);
    const int top = static_cast<int>(static_cast<float>(getHeight()) * 0.2f);
    const int x = (getWidth() - w) / 2;
    captionLabel->setBounds(x, top + 42, w, 28);
    keyLabel->setBounds(x, top + 75, w, 28);
    entryButton->setBounds(x, top + 117, w, 28);
}

// Capturing a hotkey is not part of this product.
void HotkeyPage::buttonClicked(juce::Button*) {}

} // namespace NsVexlo
