#include "device/MidiPorts.h"

namespace NsVexlo
{
namespace
{
// Hands the framework's messages on with a null source, as the interface promises.
class Forwarder : public juce::MidiInputCallback
{
public:
    explicit Forwarder(juce::MidiInputCallback* t) : target(t) {}

    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        target->handleIncomingMidiMessage(nullptr, message);
    }

    void handlePartialSysexMessage(juce::MidiInput*, const juce::uint8* data, int numBytes, double time) override
    {
        target->handlePartialSysexMessage(nullptr, data, numBytes, time);
    }

private:
    // Not owned, so it must outlive the port. It is not checked before use; openInput turns a null
    // callback away before a Forwarder is built.
    juce::MidiInputCallback* target;
};

class SystemInput : public MidiPortInput
{
public:
    explicit SystemInput(juce::MidiInputCallback* callback) : forwarder(callback) {}

    // The device is still null here when open failed and openInput drops the half-built object.
    ~SystemInput() override
    {
        if (device != nullptr)
            device->stop();
    }

    // The device keeps the address of this object's forwarder, so the object must exist before the
    // open and must not move afterwards.
    bool open(const juce::String& identifier)
    {
        device = juce::MidiInput::openDevice(identifier, &forwarder);
        return device != nullptr;
    }

    // This and the two calls below need an opened device; openInput hands the object out only
    // after open succeeded.
    juce::String getName() const override { return device->getName(); }
    void start() override { device->start(); }
    void stop() override { device->stop(); }

private:
    Forwarder forwarder; // outlives the device, which calls it
    std::unique_ptr<juce::MidiInput> device;
};

class SystemOutput : public MidiPortOutput
{
public:
    explicit SystemOutput(std::unique_ptr<juce::MidiOutput> d) : device(std::move(d)) {}
    juce::String getName() const override { return device->getName(); }
    void sendMessageNow(const juce::MidiMessage& message) override { device->sendMessageNow(message); }

private:
    std::unique_ptr<juce::MidiOutput> device;
};

// Without the ALSA sequencer (or access to it) there is nothing to find, and
// every look at the lists would try to open it and print its failure.
bool sequencerUnavailable()
{
#if JUCE_LINUX
    static const juce::File sequencer("/dev/snd/seq");
    if (sequencer.hasReadAccess() && sequencer.hasWriteAccess())
        return false;
    static bool told = false;
    if (! told)
    {
        told = true;
        juce::Logger::writeToLog("No access to the MIDI sequencer " + sequencer.getFullPathName()
                                 + ": no card can be found until there is.");
    }
    return true;
#else
    return false;
#endif
}

juce::StringArray namesOf(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add(d.name);
    return names;
}

// The operating system's ports. An index refers to the list read last, and
// the port is opened by that entry's identifier, so a port that came or went
// in between cannot shift the index onto another device.
class SystemMidiPorts : public MidiPortSystem
{
public:
    juce::StringArray getInputNames() override
    {
        inputs = sequencerUnavailable() ? juce::Array<juce::MidiDeviceInfo>() : juce::MidiInput::getAvailableDevices();
        return namesOf(inputs);
    }

    juce::StringArray getOutputNames() override
    {
        outputs = sequencerUnavailable() ? juce::Array<juce::MidiDeviceInfo>() : juce::MidiOutput::getAvailableDevices();
        return namesOf(outputs);
    }

    // The index is checked against the stored list, which is empty until getInputNames has run, so
    // an open before that gives null.
    std::unique_ptr<MidiPortInput> openInput(int index, juce::MidiInputCallback* callback) override
    {
        if (callback == nullptr || ! juce::isPositiveAndBelow(index, inputs.size()))
            return nullptr;
        auto input = std::make_unique<SystemInput>(callback);
        if (! input->open(inputs.getReference(index).identifier))
            return nullptr;
        return input;
    }

    std::unique_ptr<MidiPortOutput> openOutput(int index) override
    {
        if (! juce::isPositiveAndBelow(index, outputs.size()))
            return nullptr;
        auto device = juce::MidiOutput::openDevice(outputs.getReference(index).identifier);
        if (device == nullptr)
            return nullptr;
        return std::make_unique<SystemOutput>(std::move(device));
    }

private:
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
};

// A static inside a function is built on first use, so the slot is ready even if another file's
// static initialisation asks for it.
std::unique_ptr<MidiPortSystem>& replacementPorts()
{
    static std::unique_ptr<MidiPortSystem> ports;
    return ports;
}
} // namespace

MidiPortSystem& midiPorts()
{
    if (auto& replacement = replacementPorts())
        return *replacement;
    static SystemMidiPorts system;
    return system;
}

// Assigning destroys the replacement installed before, so references to it from midiPorts() end
// here.
void installMidiPorts(std::unique_ptr<MidiPortSystem> replacement)
{
    replacementPorts() = std::move(replacement);
}

} // namespace NsVexlo
