#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace NsVexlo
{
// Parameter slot (1-based into kParamNumbers, 0 = none) of each value
// position of a mode dump.
extern const juce::Array<int> kDumpParamMapB;

constexpr int kModeDumpSize = 61;
using ModeDumpBytes = std::array<juce::uint8, kModeDumpSize>;

// Writes the whole-mode message for a mode node: header with the product id,
// 7C 01 33, the mode code, the argument, every mapped per-mode control in its
// width from byte 11 on, F7 at byte 60. No value ever reaches byte 60.
void writeModeSettingsDump(const juce::ValueTree& mode, int argument, int productId, ModeDumpBytes& out) noexcept;

// The same as a message for the connected card (gDeviceProductId).
juce::MidiMessage buildModeSettingsDump(juce::ValueTree mode, int argument);

} // namespace NsVexlo
