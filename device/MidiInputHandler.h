#pragma once

#include "device/Host.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace NsVexlo
{
// Keeps the card's MIDI input and output open as pairs; its callback is the
// reply parser.
class Host::MidiInputHandler : public juce::MidiInputCallback
{
public:
    MidiInputHandler() = default;
    ~MidiInputHandler() override = default;

    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage&) override {}
};

} // namespace NsVexlo
