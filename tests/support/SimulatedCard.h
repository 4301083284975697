#pragma once

#include "device/MidiPorts.h"

#include <functional>
#include <memory>
#include <vector>

namespace vexlo::test
{
// One message that reached the simulated card through one of its outputs.
struct ReceivedMessage
{
    juce::String port;
    juce::MidiMessage message;
    double timeMs = 0.0; // juce::Time::getMillisecondCounterHiRes at arrival

    std::vector<juce::uint8> bytes() const
    {
        auto* data = message.getRawData();
        return { data, data + message.getRawDataSize() };
    }
};

// A stand-in for the system's MIDI ports with cards behind them: ports are
// plugged in and unplugged by name, every message sent to an output is logged
// with its arrival time, and replies reach the callbacks of the opened inputs
// from the card's own thread, as the system's ports would deliver them.
//
// Install it with NsVexlo::installMidiPorts (or ScopedSimulatedCard). Ports
// opened from it stay safe to use after it is gone; they simply go quiet.
class SimulatedCard : public NsVexlo::MidiPortSystem
{
public:
    // Called on the card's thread for every received message, in arrival
    // order; it may answer with sendReply.
    using ReplyHandler = std::function<void(SimulatedCard&, const ReceivedMessage&)>;

    SimulatedCard();
    ~SimulatedCard() override;

    // A port name present in the input list, the output list or both.
    void plugIn(const juce::String& name, bool withInput = true, bool withOutput = true);
    void unplug(const juce::String& name);
    // The system refuses to open this port while set: both halves, or only
    // the ones named.
    void setRefuseOpen(const juce::String& name, bool refuse, bool input = true, bool output = true);

    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;
    std::unique_ptr<NsVexlo::MidiPortInput> openInput(int index, juce::MidiInputCallback* callback) override;
    std::unique_ptr<NsVexlo::MidiPortOutput> openOutput(int index) override;

    // How often the port lists were read so far.
    int inputListReads() const;
    int outputListReads() const;

    // Ports currently open, and inputs that are started.
    int openInputCount(const juce::String& name = {}) const;
    int openOutputCount(const juce::String& name = {}) const;
    int startedInputCount(const juce::String& name = {}) const;

    std::vector<ReceivedMessage> received() const;
    size_t receivedCount() const;
    void clearReceived();
    // Runs the message loop until at least count messages have arrived.
    bool waitForReceived(size_t count, int timeoutMs);

    void setReplyHandler(ReplyHandler handler);

    // Delivers a message from the card's thread to every started input of
    // that port name (every started input when the name is empty).
    void sendReply(const juce::MidiMessage& message, const juce::String& fromPort = {});
    // Waits until the card's thread has handled everything posted so far.
    void flush();

    struct Core;

private:
    std::shared_ptr<Core> core;
};

// Installs a fresh simulated card for the lifetime of the object and puts the
// system's ports back afterwards.
class ScopedSimulatedCard
{
public:
    ScopedSimulatedCard();
    ~ScopedSimulatedCard();

    SimulatedCard& operator*() const { return *card; }
    SimulatedCard* operator->() const { return card; }

private:
    SimulatedCard* card;
};

} // namespace vexlo::test
