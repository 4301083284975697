#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace NsVexlo
{
// The first bytes of every message to the card: start, manufacturer id, end.
inline constexpr std::array<juce::uint8, 20> kSysExTemplate { 0xF0, 0x00, 0x02, 0x4E, 0x00, 0xF7 };

// Largest batch one send takes from the queue, and the pause after every
// message on top of the one its form needs.
constexpr int kSendBatchSize = 6;
constexpr int kPauseAfterMessageMs = 50;

// One message for the card, built in place; size 0 means the node's "type"
// has no message and nothing is sent.
struct ControlMessage
{
    std::array<juce::uint8, 14> bytes {};
    int size = 0;
    int pauseMs = 0; // what the card needs after this form, before the common pause
};

// The card value a control node sends (before the 7-bit grouping): its
// "value" times "iunit" through the control's converter, with the gain and
// curve controls snapped onto their tables.
int controlCardValue(const juce::ValueTree& control) noexcept;

// The message a control node's "type" names: universal (6), read request
// (9, with the wanted product id) or a value of 1, 2 or 4 bytes (10, 12, 14,
// with the connected card's product id).
ControlMessage buildControlMessage(const juce::ValueTree& control, int wantedProductId,
                                   int deviceProductId) noexcept;

// Puts a copy of the node at the end of gSendQueue. Unless forced, nothing is
// queued before the card is synchronised or while sending is held off; with
// replace, a queued node of the same "id" goes first.
void queueControlChange(juce::ValueTree control, bool replace, bool force);

} // namespace NsVexlo
