#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace NsVexlo
{
// Display value of one control for a card value. Never returns a value that
// is not finite: a reading that would be (log of 0, a zero divisor) gives the
// control's "off" value, or else the low end of its display range.
float controlDeviceToDisplay(juce::ValueTree control, unsigned int value);

// Mode number 1..5 of a mode byte of the card's dumps and mode-select replies.
int modeNumberForCode(int modeByte);

// The message-thread half of the reply parser: applies one message from the
// card to the state tree, the process-wide device state and the view hooks.
// Reads only the size bytes it is given. The first overload works on the
// device link's own tree.
void applyIncomingReply(const juce::uint8* data, int size);
void applyIncomingReply(juce::ValueTree root, const juce::uint8* data, int size);

} // namespace NsVexlo
