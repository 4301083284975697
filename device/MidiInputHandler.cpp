/*
 * Opens the card's MIDI inputs together with the outputs of the same name and decides which output
 * the senders write to. tryConnectDevice puts a handler into the host and calls start, which
 * closes the old pairs, reads the port names and opens those that pass both filters. The suspended
 * flag is raised before ports are touched and lowered once they are open, so the reply callback
 * drops what arrives in between.
 */
#include "device/MidiInputHandler.h"

#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/LevelMeter.h"
#include "device/ModelTable.h"
#include "device/WaitDispatching.h"

namespace NsVexlo
{
Host::MidiInputHandler::MidiInputHandler()
{
    start([](int model) { return isSupportedModel(model); }, [](int port) { return port == 1; });
}

Host::MidiInputHandler::~MidiInputHandler() { stop(); }

bool Host::MidiInputHandler::start(std::function<bool(int)> acceptModel, std::function<bool(int)> acceptPort)
{
    // Timers and user events run during this pause; one of them may replace
    // (and so destroy) this handler, after which nothing here may be touched.
    juce::WeakReference<MidiInputHandler> self(this);
    // Raised before the pause because the ports of an earlier start are still running and could
    // deliver replies during it.
    suspended.store(1);
    waitDispatching(3);
    if (self == nullptr)
        return false;

    stop();

    auto& ports = midiPorts();
    const auto outputNames = ports.getOutputNames();
    // The indexes given to openOutput and openInput count into the lists read here, so neither
    // list may be read again inside the loop.
    const auto inputNames = ports.getInputNames();

    for (int i = 0; i < inputNames.size(); ++i)
    {
        const auto& inputName = inputNames[i];
        const int model = modelIdForName(inputName).get();
        // An empty filter accepts nothing.
        if (! (acceptModel && acceptModel(model)) || ! (acceptPort && acceptPort(portNumberFromName(inputName))))
            continue;

        // Opened by the input's own position, so two inputs of one name are
        // two ports, not the first one twice.
        auto output = ports.openOutput(outputNames.indexOf(outputPortNameForInput(inputName)));
        // An input without an output of its name has index -1, for which the system's ports return
        // null; the input is then not opened at all.
        auto input = output != nullptr ? ports.openInput(i, this) : nullptr;
        if (output == nullptr || input == nullptr)
            continue; // whichever half opened closes again here

        outputs.push_back(std::move(output));
        input->start();
        inputs.push_back(std::move(input));
        ++openedPairs;
    }

    suspended.store(0);
    if (openedPairs != 0)
        TimerForPeak::wakeWaitingMeters();
    return openedPairs != 0;
}

void Host::MidiInputHandler::stop()
{
    suspended.store(1);
    for (auto& input : inputs)
        input->stop();
    inputs.clear();
    outputs.clear();
    openedPairs = 0;
}

MidiPortOutput* Host::MidiInputHandler::selectedOutput() const
{
    // stop empties the list, so a closed handler gives null. The pointer stays owned by outputs
    // and dangles once they are cleared.
    if (outputIndex < 0 || static_cast<size_t>(outputIndex) >= outputs.size())
        return nullptr;
    return outputs[static_cast<size_t>(outputIndex)].get();
}

MidiPortOutput* currentOutput(const Host& host)
{
    return host.midiInputHandler != nullptr ? host.midiInputHandler->selectedOutput() : nullptr;
}

MidiPortOutput* currentOutput() { return gHost != nullptr ? currentOutput(*gHost) : nullptr; }

//==============================================================================
int portNumberFromName(const juce::String& name)
{
    auto digitAt = [&name](int index) {
        const auto c = name[index];
        return juce::CharacterFunctions::isDigit(c) ? static_cast<int>(c - '0') : -1;
    };

    if (isWindows())
    {
        // The digit follows the prefix: "MIDIOUT2 (Card)" has it at index 7, "MIDIIN3 (Card)" at
        // index 6.
        if (name.matchesWildcard("MIDIOUT? (*", false))
            return digitAt(7);
        if (name.matchesWildcard("MIDIIN? (*", false))
            return digitAt(6);
    }
    else
    {
        // Only a lone final digit counts: "Card 2" gives 2, while "Card 12" falls through to 1.
        const int last = name.length() - 1;
        if (last >= 0 && digitAt(last) >= 0 && (last == 0 || digitAt(last - 1) < 0))
            return digitAt(last);
    }
    return 1;
}

juce::String outputPortNameForInput(const juce::String& inputName) { return inputName; }

bool tryConnectDevice(bool recreate, bool open, std::function<bool(int)> acceptModel,
                      std::function<bool(int)> acceptPort)
{
    if (gHost == nullptr)
        return false;

    if (! open)
    {
        if (gHost->midiInputHandler != nullptr)
            gHost->midiInputHandler->stop();
        return false;
    }

    if (recreate || gHost->midiInputHandler == nullptr)
    {
        // The constructor runs the message loop while the host still holds the previous handler;
        // the move then destroys that one, which closes its ports.
        auto fresh = std::make_unique<Host::MidiInputHandler>();
        gHost->midiInputHandler = std::move(fresh);
    }

    // start runs the message loop too, so the result counts only if this handler is still alive
    // afterwards.
    juce::WeakReference<Host::MidiInputHandler> handler(gHost->midiInputHandler.get());
    const bool opened = handler->start(std::move(acceptModel), std::move(acceptPort));
    return handler != nullptr && opened;
}

juce::String findDevicePortName(const juce::StringArray& outputNames, int wantedProductId, int wantedPort)
{
    for (const auto& name : outputNames)
        if (modelIdForName(name).get() == wantedProductId && portNumberFromName(name) == wantedPort)
            return name;
    return {};
}

void scanForDevicePorts(const juce::StringArray& outputNames)
{
    if (gHost == nullptr)
        return;

    const auto name = findDevicePortName(outputNames, gWantedProductId, 1);
    // Without a match the stored device name stays as it was and nothing is sent.
    if (name.isEmpty())
        return;

    const int model = modelIdForName(name).get();
    const int port = portNumberFromName(name);
    const bool accepted = (isSupportedModel(model) && port == 1)
                          || (name.matchesWildcard("KORVEL*Midi*", true) && port <= 1);
    if (! accepted)
        return;

    gHost->setDeviceName(name);
    gHost->sendQueuedChanges(gWantedProductId);
}

bool isSupportedDevicePresent(const juce::StringArray& outputNames)
{
    for (const auto& name : outputNames)
        if (isSupportedModel(modelIdForName(name).get()))
            return true;
    return false;
}

} // namespace NsVexlo
