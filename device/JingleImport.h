#pragma once

#include "device/JingleLibrary.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace NsVexlo
{
// The card's jingle memory for the nine slots together, and its block size.
constexpr juce::int64 kJingleMemoryBytes = 15728640; // 15 MiB
constexpr juce::int64 kJingleBlockBytes = 4096;
constexpr juce::uint8 kJingleFillByte = 0x55;

// Puts one MP3 file into a jingle slot (1..9) of the working folder, padded to
// whole blocks, replacing the slot's jingle. Shows its own message boxes and
// returns true only when the new jingle is stored; on false the slot is as it was.
bool importJingleFile(int slot, const juce::File& file,
                      const std::function<void(const juce::String& name)>& setCaption,
                      const JingleFolders& folders);

// The pads' form: sets the pad's caption (its setBaseText) to the jingle's name.
template <typename Pad>
bool importJingleFile(Pad& pad, int slot, const juce::File& file)
{
    return importJingleFile(
        slot, file, [&pad](const juce::String& name) { pad.setBaseText(name); },
        currentJingleFolders());
}

} // namespace NsVexlo
