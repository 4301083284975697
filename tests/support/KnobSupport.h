#pragma once

#include "interface/controls/CommonKnob.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace vexlo::test
{
// The knobs of the mixer section, configured as the section configures them
// (range, interval, suffix, end texts, sign, colours, style, component IDs,
// layout ratios), by their index 0 to 27 in the section's knob array.
std::unique_ptr<NsVexlo::CommonKnob> makeMixerKnob(int index);

// The size of the panel cell the knob sits in, at the current UI scale.
juce::Rectangle<int> mixerKnobCell(int index);

// What the state binding does for one knob: stores the nodes and shows the
// first one's value (negated on a sign-inverted slider, and its default
// likewise for the double-click), without notifying anything.
void bindKnob(NsVexlo::CommonKnob& knob, juce::Array<juce::ValueTree> nodes);

} // namespace vexlo::test
