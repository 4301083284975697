#include "interface/mixer/MixerSection.h"

namespace NsVexlo
{
void MixerSection::buttonClicked(juce::Button*) {}

void MixerSection::comboBoxChanged(juce::ComboBox*) {}

void MixerSection::handlePopupChoice(int, juce::Button*) {}

} // namespace NsVexlo
