#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace NsVexlo
{
// The few things the device link does with the system's MIDI ports, behind an
// interface of our own: juce::MidiInput and juce::MidiOutput cannot be
// subclassed, so a simulated card for the tests sits here instead.
class MidiPortInput
{
public:
    virtual ~MidiPortInput() = default;
    virtual juce::String getName() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class MidiPortOutput
{
public:
    virtual ~MidiPortOutput() = default;
    virtual juce::String getName() const = 0;
    virtual void sendMessageNow(const juce::MidiMessage& message) = 0;
};

class MidiPortSystem
{
public:
    virtual ~MidiPortSystem() = default;

    virtual juce::StringArray getInputNames() = 0;
    virtual juce::StringArray getOutputNames() = 0;

    // Null when the port cannot be opened. Incoming messages reach the callback
    // on the ports' own thread, with a null source.
    virtual std::unique_ptr<MidiPortInput> openInput(int index, juce::MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<MidiPortOutput> openOutput(int index) = 0;
};

// The ports in use: the system's own unless a replacement was installed.
MidiPortSystem& midiPorts();

// Installs a replacement (tests); null puts the system's ports back.
void installMidiPorts(std::unique_ptr<MidiPortSystem> replacement);

} // namespace NsVexlo
