#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>

namespace vexlo::fuzz
{
// Spells out the few constructs that arbitrary bytes seldom hit, so that the
// mutations reach them: a byte 0x01 to 0x04 followed by a count n stands for
// (n + 1) x 200 of "<a>", "&lt;a&gt;" (the same escaped in an attribute
// value), "</a>" and "&lt;/a&gt;" in that order, deep enough to crash a
// recursive parser; 0x05 followed by n stands for the n-th of a list
// of numbers that no control can hold, or that are huge. Every other byte is
// itself. The whole stays within a few megabytes.
juce::MemoryBlock expandFuzzInput(const std::uint8_t* data, std::size_t size);

// Traps unless every control of the tree holds numbers a control can hold in
// the properties a control is set to.
void checkControlNumbers(const juce::ValueTree& tree);
} // namespace vexlo::fuzz
