#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vexlo::test
{
// A state tree in the schema the device link expects: three device slots, each
// with the shared section 0 and the modes 1..5, and one control node per
// parameter id in its place (section 0 for the shared parameters, every mode
// for the others). Controls are linear knobs of "type" 10 whose display value
// equals the card value (0..127); the identity request (55) is "type" 6 and
// the dump request (6) and mode select (8) carry plain integers.
juce::ValueTree makeStateTree();

// The same slots, sections and modes without any control.
juce::ValueTree makeEmptyStateTree();

// The control with the given id in section (0) or mode (1..5) of a slot.
juce::ValueTree controlNode(const juce::ValueTree& root, int slot, int section, int id);

} // namespace vexlo::test
