#include "device/MidiInputHandler.h"

namespace NsVexlo
{
void Host::MidiInputHandler::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage&) {}
} // namespace NsVexlo
