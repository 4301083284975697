#pragma once

#include "support/SimulatedCard.h"

#include <array>
#include <map>
#include <mutex>
#include <vector>

namespace vexlo::test
{
// A card that speaks the whole SysEx protocol from the card's side, on top of
// a SimulatedCard's ports: it answers the identity request, the dump requests
// (current state and each mode) from a state of its own, read requests and
// level requests, and stores the values and mode dumps it is sent. Every
// answer leaves from the card's own thread.
//
// Parameter values are card values, kept per parameter number: the shared
// ones once, the others per mode 1..5. Widths (1, 2 or 4 bytes) follow
// setWidth; every parameter is one byte wide unless set.
class ProtocolCard
{
public:
    ProtocolCard(SimulatedCard& ports, int productId, juce::String portName);
    ~ProtocolCard();

    void plugIn();
    void unplug();
    const juce::String& getPortName() const { return portName; }

    // The card's own state.
    void setFirmware(const juce::String& fourCharacters);
    void setModeByte(int modeByte);           // current mode code, as in its dumps
    int getModeByte() const;
    void setBasedOn(int mode, int basedOn);   // USER 1 / USER 2: 1..3
    void setValue(int mode, int number, int cardValue); // mode 0 for shared parameters
    int getValue(int mode, int number) const; // -1 when never set
    void setWidth(int number, int width);
    void setLevelStep(int step);              // byte 18 of the level reply
    // Level requests answered with these steps in turn, round and round,
    // instead of the one level step (none: the level step again).
    void setLevelSteps(std::vector<int> steps);
    void setAnswersDumps(bool answer);        // a card that never sends its dumps

    // Values and dumps the card received.
    std::vector<juce::uint8> lastModeDumpReceived(int mode) const;

    // Messages the card sends on its own.
    void sendValue(int number, int cardValue);
    void sendLevel(int step);
    void sendModeDump(int mode);

    // The messages the card builds; public so tests can compare with them.
    juce::MidiMessage identityReply() const;
    juce::MidiMessage valueReply(int number, int cardValue) const;
    juce::MidiMessage levelReply(int step) const;
    juce::MidiMessage currentStateDump() const;
    juce::MidiMessage modeDump(int mode) const;

    static int modeNumberOfCode(int modeByte);

private:
    void handle(const ReceivedMessage& message);
    int widthOf(int number) const;
    int currentMode() const;
    std::map<int, int>& valuesOf(int mode, int number);
    const std::map<int, int>& valuesOf(int mode, int number) const;

    SimulatedCard& ports;
    const int productId;
    const juce::String portName;

    mutable std::recursive_mutex lock;
    juce::String firmware { "1.05" };
    int modeByte = 0;
    std::array<int, 6> basedOn { 1, 1, 1, 1, 1, 1 };
    std::map<int, int> shared;
    std::array<std::map<int, int>, 6> perMode;
    std::map<int, int> widths;
    int levelStep = 0;
    std::vector<int> levelSteps;
    std::size_t levelAnswers = 0;
    bool answersDumps = true;
    std::array<std::vector<juce::uint8>, 6> receivedDumps;
};

// Port names under which the system shows the cards.
inline const char* const kAurelPort = "Korvel Aurel";
inline const char* const kAurelPort2 = "Korvel Aurel 2";
inline const char* const kOtherMakerPort = "Korvel Lumo";

} // namespace vexlo::test
