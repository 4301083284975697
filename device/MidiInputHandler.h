#pragma once

#include "device/Host.h"
#include "device/MidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace NsVexlo
{
// Keeps the card's MIDI inputs and outputs open as pairs of the same name;
// its callback is the reply parser. Constructing one already opens every
// supported card's pair on port 1.
class Host::MidiInputHandler : public juce::MidiInputCallback
{
public:
    MidiInputHandler();
    ~MidiInputHandler() override;

    // (Re)opens the pairs whose model id and port number pass the filters;
    // true when at least one pair is open. Runs the message loop briefly.
    bool start(std::function<bool(int)> acceptModel, std::function<bool(int)> acceptPort);

    // Suspends the callback and closes every port; stays suspended until the
    // next start has finished.
    void stop();

    bool isOpen() const { return openedPairs != 0; }
    bool isSuspended() const { return suspended.load() != 0; }

    // The output all senders use, or null when it is not open.
    MidiPortOutput* selectedOutput() const;

    // The reply parser; runs on the ports' thread.
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;

    std::atomic<int> suspended { 0 };
    int outputIndex = 0;
    int openedPairs = 0;
    std::vector<std::unique_ptr<MidiPortInput>> inputs;
    std::vector<std::unique_ptr<MidiPortOutput>> outputs;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(MidiInputHandler)
    JUCE_DECLARE_NON_COPYABLE(MidiInputHandler)
};

// The output every sender uses: the selected output of the host's handler,
// or null when there is none or it is not open. The second form asks the
// device link (gHost).
MidiPortOutput* currentOutput(const Host& host);
MidiPortOutput* currentOutput();

// The port number a port name carries: its last character when that is a
// single trailing digit, else 1 (Windows names carry it after MIDIIN/MIDIOUT).
int portNumberFromName(const juce::String& name);

// The output that belongs to an input has the same name.
juce::String outputPortNameForInput(const juce::String& inputName);

// Opens (recreating the handler when asked or when there is none) or closes
// the card's ports; true when a pair is open.
bool tryConnectDevice(bool recreate, bool open, std::function<bool(int)> acceptModel,
                      std::function<bool(int)> acceptPort);

// The first output name of the wanted model on the wanted port, or empty.
juce::String findDevicePortName(const juce::StringArray& outputNames, int wantedProductId, int wantedPort);

// Picks the wanted card's output among the given output names (the list the
// caller read this tick) and sends the queued changes through it.
void scanForDevicePorts(const juce::StringArray& outputNames);

// True when one of the output names belongs to a supported card.
bool isSupportedDevicePresent(const juce::StringArray& outputNames);

} // namespace NsVexlo
