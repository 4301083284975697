#pragma once

#include "device/JingleLibrary.h"

#include <juce_core/juce_core.h>

namespace NsVexlo
{
// The card's jingle memory for the nine slots together, and its block size.
constexpr juce::int64 kJingleMemoryBytes = 15728640; // 15 MiB
constexpr juce::int64 kJingleBlockBytes = 4096;
constexpr juce::uint8 kJingleFillByte = 0x55;

// Puts one MP3 file into a jingle slot (1..9) of the working folder, padded to
// whole blocks, replacing the slot's jingle; sets the slot's pad caption to
// the jingle's name and its entry of gJingleSizes to the stored size. Tells
// the user what went wrong through the view and returns true only when the
// new jingle is stored; on false the slot is as it was, but for a link in the
// slot's place or under the jingle's name, which goes first (never what it
// points to).
bool importJingleFile(int slot, const juce::File& file);
bool importJingleFile(int slot, const juce::File& file, const JingleFolders& folders);

} // namespace NsVexlo
