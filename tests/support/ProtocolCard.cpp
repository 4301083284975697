#include "support/ProtocolCard.h"

#include "device/Constants.h"
#include "device/ModeDump.h"

namespace vexlo::test
{
using namespace NsVexlo;

namespace
{
using Bytes = std::vector<juce::uint8>;

// A number split into two 7-bit bytes, as SysEx data bytes must stay below 0x80: 4142 becomes 32
// and 46.
juce::uint8 hi7(int v) { return static_cast<juce::uint8>((v / 128) & 0x7F); }
juce::uint8 lo7(int v) { return static_cast<juce::uint8>(v & 0x7F); }

// Unlike the product id, the number is split at 8 bits, so 0x7C01 goes out as 0x7C 0x01. The low
// half must stay below 0x80 or its top bit is lost.
Bytes header(int productId, int number)
{
    return { 0xF0, 0x00, 0x02, 0x4E, hi7(productId), lo7(productId),
             static_cast<juce::uint8>((number >> 8) & 0x7F), static_cast<juce::uint8>(number & 0x7F) };
}

// A value in width bytes of 7 bits, highest first.
void putGroups(Bytes& b, std::size_t pos, int value, int width)
{
    // 300 in two bytes becomes 2 and 44, since 2 * 128 + 44 = 300. Bits above 7 * width are
    // dropped, and the buffer must already be long enough.
    for (int i = 0; i < width; ++i)
        b[pos + static_cast<std::size_t>(i)] = static_cast<juce::uint8>((value >> (7 * (width - 1 - i))) & 0x7F);
}

int readGroups(const Bytes& b, std::size_t pos, int width)
{
    int v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 7) | (b[pos + static_cast<std::size_t>(i)] & 0x7F);
    return v;
}

juce::MidiMessage toMessage(const Bytes& b) { return juce::MidiMessage(b.data(), static_cast<int>(b.size()), 0.0); }

constexpr int kDumpRequest = 0x7B7B;
constexpr int kModeSelect = 0x7B7F;
constexpr int kLevel = 0x7F00;
} // namespace

ProtocolCard::ProtocolCard(SimulatedCard& p, int id, juce::String name)
    : ports(p), productId(id), portName(std::move(name))
{
    // The SimulatedCard holds a single handler, so a second ProtocolCard on the same ports would
    // replace this one.
    ports.setReplyHandler([this](SimulatedCard&, const ReceivedMessage& m) {
        if (m.port == portName)
            handle(m);
    });
}

ProtocolCard::~ProtocolCard()
{
    // The handler captures this, so it is removed first, which keeps tasks still in the queue from
    // picking it up. The flush then waits for one that is already running. Destroying the card on
    // the simulated card's own thread would hang in that flush.
    ports.setReplyHandler({});
    ports.flush();
}

void ProtocolCard::plugIn() { ports.plugIn(portName); }
void ProtocolCard::unplug() { ports.unplug(portName); }

void ProtocolCard::setFirmware(const juce::String& v) { std::lock_guard<std::recursive_mutex> g(lock); firmware = v; }
void ProtocolCard::setModeByte(int m)
{
    std::lock_guard<std::recursive_mutex> g(lock);
    modeByte = m;
    // A user mode's code carries the mode it is built on.
    if (const int mode = modeNumberOfCode(m); mode >= 4)
        basedOn[static_cast<std::size_t>(mode)] = (m & 3) + 1;
}
int ProtocolCard::getModeByte() const { std::lock_guard<std::recursive_mutex> g(lock); return modeByte; }
void ProtocolCard::setBasedOn(int mode, int b) { std::lock_guard<std::recursive_mutex> g(lock); basedOn[static_cast<std::size_t>(mode)] = b; }
void ProtocolCard::setWidth(int number, int w) { std::lock_guard<std::recursive_mutex> g(lock); widths[number] = w; }
void ProtocolCard::setLevelStep(int s) { std::lock_guard<std::recursive_mutex> g(lock); levelStep = s; }

void ProtocolCard::setLevelSteps(std::vector<int> steps)
{
    std::lock_guard<std::recursive_mutex> g(lock);
    levelSteps = std::move(steps);
    levelAnswers = 0;
}
void ProtocolCard::setAnswersDumps(bool a) { std::lock_guard<std::recursive_mutex> g(lock); answersDumps = a; }

void ProtocolCard::setValue(int mode, int number, int v)
{
    std::lock_guard<std::recursive_mutex> g(lock);
    // For a shared number the mode plays no part; for the others valuesOf brings it into 1..5.
    valuesOf(mode, number)[number] = v;
}

int ProtocolCard::getValue(int mode, int number) const
{
    std::lock_guard<std::recursive_mutex> g(lock);
    const auto& values = valuesOf(mode, number);
    auto it = values.find(number);
    // The builders turn this -1 into 0 before it goes into a message.
    return it == values.end() ? -1 : it->second;
}

std::vector<juce::uint8> ProtocolCard::lastModeDumpReceived(int mode) const
{
    std::lock_guard<std::recursive_mutex> g(lock);
    // The mode is used as an index unclamped, so it must be 0..5. Entry 0 stays empty, because
    // modeNumberOfCode starts at 1.
    return receivedDumps[static_cast<std::size_t>(mode)];
}

int ProtocolCard::widthOf(int number) const
{
    auto it = widths.find(number);
    return it == widths.end() ? 1 : it->second;
}

int ProtocolCard::modeNumberOfCode(int code)
{
    // From 3 up only bits 2 and 3 count, which drops the based-on mode in the low two bits: 6 is
    // looked up as 4.
    const int c = code < 3 ? code : (code & 12);
    const int index = kModeCodes.indexOf(c);
    // A code that is not in the table counts as mode 2.
    return (index < 0 ? 1 : index) + 1;
}

int ProtocolCard::currentMode() const { return modeNumberOfCode(modeByte); }

// Returns a reference into the card's state, so the caller must hold the lock for as long as it
// uses it.
std::map<int, int>& ProtocolCard::valuesOf(int mode, int number)
{
    if (isSharedParamNumber(static_cast<juce::uint16>(number)))
        return shared;
    // Mode 0, which the current-state dump passes, reads mode 1 when the number is not shared.
    return perMode[static_cast<std::size_t>(juce::jlimit(1, 5, mode))];
}

const std::map<int, int>& ProtocolCard::valuesOf(int mode, int number) const
{
    // The other overload only picks a map and changes nothing, so the cast does not let a const
    // method alter the card.
    return const_cast<ProtocolCard*>(this)->valuesOf(mode, number);
}

//==============================================================================
juce::MidiMessage ProtocolCard::identityReply() const
{
    std::lock_guard<std::recursive_mutex> g(lock);
    Bytes b { 0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x02, 0x4E, 0x00, 0x01, hi7(productId), lo7(productId) };
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<juce::uint8>(firmware[i] & 0x7F));
    b.push_back(0xF7);
    return toMessage(b);
}

juce::MidiMessage ProtocolCard::valueReply(int number, int v) const
{
    std::lock_guard<std::recursive_mutex> g(lock);
    auto b = header(productId, number);
    const int width = widthOf(number);
    // Only wider values carry a width byte. The messages are thus 10, 12 or 14 bytes long for
    // widths 1, 2 and 4, the same sizes handle accepts.
    if (width > 1)
        b.push_back(static_cast<juce::uint8>(width));
    b.resize(b.size() + static_cast<std::size_t>(width));
    putGroups(b, b.size() - static_cast<std::size_t>(width), v, width);
    b.push_back(0xF7);
    return toMessage(b);
}

juce::MidiMessage ProtocolCard::levelReply(int step) const
{
    auto b = header(productId, 0x7F7F);
    // Zero-filled to the full 21 bytes first, so the step and the end byte can be set by position.
    b.resize(21, 0);
    b[18] = static_cast<juce::uint8>(step & 0x7F);
    b[20] = 0xF7;
    return toMessage(b);
}

juce::MidiMessage ProtocolCard::currentStateDump() const
{
    std::lock_guard<std::recursive_mutex> g(lock);
    // Map A, one byte per entry from the mode byte on; the last entry holds
    // the three switches.
    auto b = header(productId, 0x7C02);
    b.push_back(static_cast<juce::uint8>(kDumpParamMapA.size()));
    b.push_back(static_cast<juce::uint8>(modeByte));
    for (int i = 1; i < kDumpParamMapA.size(); ++i)
    {
        // Map entries are 1-based places in kParamNumbers. An entry below 1 has no parameter but
        // still sends a 0, which keeps the later bytes in position.
        const int slot = kDumpParamMapA[i];
        b.push_back(slot < 1 ? 0 : static_cast<juce::uint8>(juce::jmax(0, getValue(0, kParamNumbers[slot - 1])) & 0x7F));
    }
    auto bit = [this](int slot, int mask) { return getValue(0, kParamNumbers[slot - 1]) > 0 ? mask : 0; };
    // Replaces the byte the loop pushed for the last entry. With slots 4 and 11 above zero and
    // slot 54 at zero it is 4 + 1 = 5.
    b.back() = static_cast<juce::uint8>(bit(4, 4) | bit(54, 2) | bit(11, 1));
    b.push_back(0xF7);
    return toMessage(b);
}

juce::MidiMessage ProtocolCard::modeDump(int mode) const
{
    std::lock_guard<std::recursive_mutex> g(lock);
    // The layout of the dumps the card is sent: 61 bytes, values from byte 11.
    Bytes b(61, 0);
    const auto h = header(productId, 0x7C01);
    std::copy(h.begin(), h.end(), b.begin());
    b[8] = 0x33;
    // Modes 4 and 5 carry their base in the low two bits, stored as 1..3 and sent as 0..2.
    const int code = kModeCodes[mode - 1] | (mode >= 4 ? basedOn[static_cast<std::size_t>(mode)] - 1 : 0);
    b[9] = static_cast<juce::uint8>(code);
    // The first map entry falls on the mode code at byte 9. It is stepped over by its width but
    // not written, hence the pos > 9 test.
    std::size_t pos = 9;
    for (int slot : kDumpParamMapB)
    {
        const int number = slot < 1 ? -1 : kParamNumbers[slot - 1];
        const int width = number < 0 ? 1 : widthOf(number);
        // Stops before a value could reach the end byte: a two-byte value at 58 no longer fits, a
        // one-byte value there does.
        if (pos + static_cast<std::size_t>(width) >= 60)
            break;
        if (number >= 0 && pos > 9)
            putGroups(b, pos, juce::jmax(0, getValue(mode, number)), width);
        pos += static_cast<std::size_t>(width);
    }
    b[60] = 0xF7;
    return toMessage(b);
}

void ProtocolCard::sendValue(int number, int v) { ports.sendReply(valueReply(number, v), portName); }
void ProtocolCard::sendLevel(int step) { ports.sendReply(levelReply(step), portName); }
// The dump is built on the calling thread, so it shows the state at this call even if values
// change before it is delivered.
void ProtocolCard::sendModeDump(int mode) { ports.sendReply(modeDump(mode), portName); }

//==============================================================================
void ProtocolCard::handle(const ReceivedMessage& m)
{
    const auto b = m.bytes();
    const auto size = b.size();
    std::lock_guard<std::recursive_mutex> g(lock);

    if (b == Bytes { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 })
    {
        ports.sendReply(identityReply(), portName);
        return;
    }

    if (size < 9 || b[1] != 0x00 || b[2] != 0x02 || b[3] != 0x4E || b[4] * 128 + b[5] != productId)
        return;

    const int number = b[6] * 256 + b[7];

    if (size == 9)
    {
        if (number == kLevel)
            ports.sendReply(levelReply(levelSteps.empty() ? levelStep
                                                          : levelSteps[levelAnswers++ % levelSteps.size()]),
                            portName);
        else
            ports.sendReply(valueReply(number, juce::jmax(0, getValue(currentMode(), number))), portName);
        return;
    }

    if (size == 61 && number == 0x7C01)
    {
        const int mode = modeNumberOfCode(b[9]);
        receivedDumps[static_cast<std::size_t>(mode)] = b;
        if (mode >= 4)
            basedOn[static_cast<std::size_t>(mode)] = (b[9] & 3) + 1;
        std::size_t pos = 9;
        for (int slot : kDumpParamMapB)
        {
            const int n = slot < 1 ? -1 : kParamNumbers[slot - 1];
            const int width = n < 0 ? 1 : widthOf(n);
            if (pos + static_cast<std::size_t>(width) >= 60)
                break;
            if (n >= 0 && pos > 9)
                valuesOf(mode, n)[n] = readGroups(b, pos, width);
            pos += static_cast<std::size_t>(width);
        }
        return;
    }

    int value = -1;
    if (size == 10)
        value = b[8];
    else if (size == 12 && b[8] == 2)
        value = readGroups(b, 9, 2);
    else if (size == 14 && b[8] == 4)
        value = readGroups(b, 9, 4);
    if (value < 0)
        return;

    if (number == kDumpRequest)
    {
        if (! answersDumps)
            return;
        if (value == kModeDumpRequestCodes[0])
            ports.sendReply(currentStateDump(), portName);
        for (int mode = 1; mode <= 5; ++mode)
            if (value == kModeDumpRequestCodes[mode])
                ports.sendReply(modeDump(mode), portName);
        return;
    }

    if (number == kModeSelect)
        setModeByte(value);
    valuesOf(currentMode(), number)[number] = value;
}

} // namespace vexlo::test
