#include "interface/mixer/MixerSection.h"

namespace NsVexlo
{
MixerSection::MixerSection()
{
    buildPanels();
    buildKnobs();
    buildButtons();
    installHooks();
}

MixerSection::~MixerSection() = default;

void MixerSection::mouseMove(const juce::MouseEvent&) {}
void MixerSection::mouseDown(const juce::MouseEvent&) {}
void MixerSection::paint(juce::Graphics&) {}
void MixerSection::resized() {}

void MixerSection::buildPanels() {}
void MixerSection::buildKnobs() {}
void MixerSection::buildButtons() {}
void MixerSection::installHooks() {}

void MixerSection::bindControlsToState(int, int, bool) {}

Switch* MixerSection::findSectionSwitch(int) { return nullptr; }
MappableButton* MixerSection::findKeyButton(int) { return nullptr; }
MappableButton* MixerSection::findScaleButton() { return nullptr; }
SwitchedKnob* MixerSection::findKnob(int) { return nullptr; }

int tuneAlternateSelector() { return 0; }
void bindKnobToState(CommonKnob&, juce::ValueTree, int) {}
void bindButtonToState(MappableButton&, juce::ValueTree, int) {}
void bindSectionSwitchToState(SubView&, juce::ValueTree, int) {}

} // namespace NsVexlo
