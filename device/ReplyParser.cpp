/*
 * Turns the card's SysEx replies into values on the state tree. The MIDI callback copies each
 * message of a plausible length and posts it to the message thread, where applyIncomingReply picks
 * a form by total length: identity, single value, level or dump. Single values and dumps find
 * their control by parameter number, convert the raw number to display units, make it finite and
 * store it. Storing goes with markRefresh, which sets the refresh flag and clears the sending flag
 * together.
 */
#include "device/ReplyParser.h"

#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/Converters.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/LevelMeter.h"
#include "device/MidiInputHandler.h"
#include "device/ModeDump.h"
#include "device/ViewHooks.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <vector>

namespace NsVexlo
{
namespace
{
constexpr float kAbsentValue = -999.0f;

// Replies and dump values of the controls with a value table carry indexes
// into it; an index outside the table stands for 0.
juce::int64 throughValueTable(int id, juce::int64 v)
{
    if (const auto table = valueTableFor(id))
        return v >= 0 && v < table.size ? table.entries[v] : 0;
    return v;
}

int readInt(const juce::ValueTree& node, const juce::Identifier& name, int absent)
{
    return static_cast<int>(node.getProperty(name, absent));
}

float readFloat(const juce::ValueTree& node, const juce::Identifier& name, float absent)
{
    return static_cast<float>(node.getProperty(name, absent));
}

bool readBool(const juce::ValueTree& node, const juce::Identifier& name, bool absent)
{
    return static_cast<bool>(node.getProperty(name, absent));
}

// The card-to-display line of a control, with its display ends scaled by iunit.
float linearMap(const juce::ValueTree& control, juce::int64 v, int iunit)
{
    // With start -12, end 12, st 0, ed 24 and iunit 1, a v of 6 gives -12 + 6 * 24 / 24 = -6. With
    // iunit 10 the same v gives -60, and the caller divides by iunit again. A v outside st..ed is
    // extended along the line, not clamped.
    const auto start = readFloat(control, idStart, 0.0f) * static_cast<float>(iunit);
    const auto end = readFloat(control, idEnd, 1.0f) * static_cast<float>(iunit);
    const juce::int64 st = readInt(control, idSt, 0);
    const juce::int64 ed = readInt(control, idEd, 1);
    const juce::int64 span = ed == st ? 1 : ed - st;
    return start + static_cast<float>(v - st) * (end - start) / static_cast<float>(span);
}

// kToDisplay at a parameter index; null outside the table.
const std::function<float(int)>* displayConverter(int index)
{
    if (index < 0 || index >= kToDisplay.size())
        return nullptr;
    const auto& f = kToDisplay.getReference(index);
    // An empty table entry counts as no converter, so callers never invoke an empty std::function,
    // which would throw.
    return f ? &f : nullptr;
}

float convertWith(const std::function<float(int)>& f, juce::int64 v)
{
    // Converters take an int, so a wider number is clamped to the int range first instead of
    // wrapping in the cast.
    return f(static_cast<int>(juce::jlimit<juce::int64>(std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max(), v)));
}

// What a control holds in place of a value that is not a number.
float finiteOr(const juce::ValueTree& control, float display)
{
    // Falls back to idOff, then to the lower display end, then to 0, taking the first that is
    // finite. This also catches the result of dividing by an iunit of 0.
    if (std::isfinite(display))
        return display;
    if (control.hasProperty(idOff))
    {
        const auto off = readFloat(control, idOff, 0.0f);
        if (std::isfinite(off))
            return off;
    }
    const auto low = juce::jmin(readFloat(control, idStart, 0.0f), readFloat(control, idEnd, 1.0f));
    return std::isfinite(low) ? low : 0.0f;
}

void storeValue(juce::ValueTree control, float display)
{
    // A ValueTree is a handle, so writing to this by-value copy changes the shared node. The null
    // undo manager keeps card replies out of any undo history.
    if (control.isValid())
        control.setProperty(idValue, static_cast<double>(display), nullptr);
}

void markRefresh()
{
    gUiRefreshPending = true;
    gSendEnabled = false;
}

// Handles into the state tree for the current card. A node that is not found is an invalid tree,
// and searching it gives another invalid tree, so the code below need only test the control it
// ends up with.
struct Nodes
{
    juce::ValueTree slot, section, mode;
};

Nodes findNodes(const juce::ValueTree& root)
{
    Nodes n;
    n.slot = root.getChildWithProperty(idId, stateSlotForModel(gDeviceProductId));
    n.section = n.slot.getChildWithProperty(idId, 0);
    n.mode = n.slot.getChildWithProperty(idId, static_cast<int>(gCurrentMode));
    return n;
}

//==============================================================================
void applyIdentity(const juce::uint8* b)
{
    static constexpr juce::uint8 header[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x02, 0x4E };
    for (int i = 1; i < 8; ++i)
        if (b[i] != header[i])
            return;
    // An identity reply carries the product id in bytes 10 and 11, not 4 and 5 as the other
    // replies do, so it is checked here rather than in applyIncomingReply.
    if (b[10] != productIdHigh(gDeviceProductId) || b[11] != productIdLow(gDeviceProductId))
        return;

    // Four characters, as printf's %c would give them: a zero ends the text.
    juce::String version;
    for (int i = 12; i < 16 && b[i] != 0; ++i)
        version += juce::String::charToString(static_cast<juce::juce_wchar>(b[i]));

    gFirmwareVersion = version;
    if (auto& show = viewHooks().showFirmwareVersion)
        show(version);
}

void applyOneByteValue(const Nodes& n, const juce::uint8* b, int number, int slot, bool reset)
{
    juce::int64 v = b[8];
    auto control = (reset ? n.section : n.mode).getChildWithProperty(idNrpn, number);
    if (! control.isValid())
        return;

    const bool linear = readBool(control, idLinear, true);
    const bool round = readBool(control, idRound, true);
    // Slots count from 1 and the converter table from 0. A slot of 0 becomes index -1, which has
    // no converter, and a non-linear control then ignores the reply.
    const auto* converter = linear ? nullptr : displayConverter(slot - 1);
    if (! linear && converter == nullptr)
        return;

    const int id = readInt(control, idId, 0);
    v = throughValueTable(id, v);

    float display = linear ? linearMap(control, v, 1) : convertWith(*converter, v);
    // A control with idRound false is rounded down, so 2.7 is stored as 2; with true the fraction
    // stays.
    if (! round)
        display = std::floor(display);
    display = finiteOr(control, display);

    if (id == kModeSelectId)
    {
        const int m = truncateToInt(display);
        // Codes 0 to 2 stand as they are; from 3 up the low two bits are cleared, so 6 becomes 4
        // and 9 becomes 8.
        const int code = m < 3 ? m : (m & 12);
        display = static_cast<float>(code);
        // Set outside the change test below, so a repeated code still brings gCurrentMode into
        // line.
        gCurrentMode = modeNumberForCode(code);
    }
    else if ((id == kPadOnId || id == kPadOffId) && v < kPadCount)
    {
        if (auto& setPad = viewHooks().setPadButton)
            setPad(static_cast<int>(v), id == kPadOnId);
    }

    // Exact comparison works because the stored double came from a float and converts back to the
    // same one.
    if (readFloat(control, idValue, kAbsentValue) != display)
    {
        // The flags come first because setProperty calls the tree's listeners at once, and they
        // then already see sending disabled.
        markRefresh();
        storeValue(control, display);
    }
}

// The two- and four-byte forms: always the mode node, stored whether changed or not.
void applyWideValue(const Nodes& n, juce::int64 v, int number, int slot, bool scaled)
{
    auto control = n.mode.getChildWithProperty(idNrpn, number);
    if (! control.isValid())
        return;

    const bool linear = readBool(control, idLinear, true);
    const auto* converter = linear ? nullptr : displayConverter(slot - 1);
    if (! linear && converter == nullptr)
        return;

    // For a linear control the factor cancels out again. For a converter it scales the result: 250
    // with an iunit of 10 is stored as 25.
    const int iunit = scaled ? readInt(control, idIunit, 1) : 1;
    float display = linear ? linearMap(control, v, iunit) : convertWith(*converter, v);
    if (scaled)
        display /= static_cast<float>(iunit);

    storeValue(control, finiteOr(control, display));
    markRefresh();
}

void applyLevel(const juce::uint8* b)
{
    if (b[1] != 0x00 || b[2] != 0x02 || b[3] != 0x4E)
        return;
    // The two bytes hold seven bits each: 32 and 19 give 32 * 128 + 19 = 4115.
    if (b[4] * 128 + b[5] != gWantedProductId)
        return;

    // A byte of 0 becomes -48, 1 becomes -45 and 46 becomes 0.
    const int level = b[18] < 1 ? -48 : b[18] - 46;
    gLevelMeter.pendingLevel = static_cast<float>(level);
    gLevelMeter.pendingMark = true;
}

void applyDump(const Nodes& n, const juce::uint8* b, int size, bool currentState)
{
    // Nine bytes precede the payload and one ends the message, so a 61-byte dump holds at most 51,
    // the 0x33 that writeModeSettingsDump puts in byte 8. The smaller number wins if the declared
    // count is too large.
    const int count = juce::jmin(static_cast<int>(b[8]), size - 10);
    const int modeByte = b[9];
    const int mode = modeNumberForCode(modeByte);

    if (currentState)
    {
        gCurrentMode = mode;
        gAwaitingModeDumps = true;
    }

    // Looked up afresh because a dump names its own mode, which need not be the current one held
    // in n.mode.
    auto modeNode = n.slot.getChildWithProperty(idId, mode);
    if (modeNode.isValid() && (mode == 4 || mode == 5))
    {
        // The low two bits, cleared when the mode number is worked out, carry the base mode: a
        // byte of 6 gives (6 & 3) + 1 = 3.
        const int basedOn = (modeByte & 3) + 1;
        modeNode.setProperty(idBasedOnId, basedOn, nullptr);

        if (! currentState)
            for (int id : kLockedOnChatIds)
            {
                auto control = modeNode.getChildWithProperty(idId, id);
                if (control.isValid())
                    control.setProperty(idEnaQ, basedOn == 1 ? 0.0 : 1.0, nullptr);
            }
    }

    const auto& map = currentState ? kDumpParamMapA : kDumpParamMapB;
    // Offset 0 is byte 9, the mode code itself. kDumpParamMapB therefore starts with two
    // placeholders, for the code and the argument, and its first value is at byte 11.
    int offset = 0;
    for (int entry : map)
    {
        const int number = (entry >= 1 && entry <= kParamNumbers.size()) ? kParamNumbers[entry - 1] : -1;
        if (number < 0 || number > 0x7F7F)
        {
            // A placeholder takes one byte, as in the dumps the card is sent.
            offset += 1;
            continue;
        }

        juce::ValueTree control;
        if (currentState || isSharedParamNumber(static_cast<juce::uint16>(number)))
            control = n.section.getChildWithProperty(idNrpn, number);
        else
            control = modeNode.getChildWithProperty(idNrpn, number);

        const int type = readInt(control, idType, 0);
        // Types above 10 encode their width: 12 is two bytes and 14 is four. A control that is not
        // found reads as type 0 and still takes one byte, which keeps later entries aligned.
        const int width = type < 11 ? 1 : type - 10;

        if (width >= 1 && width <= 4)
        {
            if (offset > count)
                break;

            const int pos = 9 + offset;
            if (pos + width > size)
                break;

            juce::uint32 value = 0;
            bool ended = false;
            for (int i = 0; i < width; ++i)
            {
                const auto byte = b[pos + i];
                // An end marker inside a value ends the whole dump, and the half-read value is
                // discarded.
                if (byte >= 0xF7)
                {
                    ended = true;
                    break;
                }
                // Seven bits per byte, highest first: 02 10 (hex) gives 2 * 128 + 16 = 272.
                value = (value << 7) | byte;
            }
            if (ended)
                break;

            if (control.isValid())
                storeValue(control, controlDeviceToDisplay(control, value));
        }
        // A width beyond 4 bytes is stepped over; a negative one moves nothing.
        offset += juce::jmax(0, width);
    }

    // Byte 26 must lie inside the payload, so count has to be at least 18. Given the lengths
    // accepted below, only a 28-byte message reaches this.
    if (currentState && 9 + count > 26)
    {
        const int switches = b[26];
        // The masked bit itself is stored, without conversion: a byte of 6 stores 4, 2 and 0 for
        // the three controls.
        auto put = [&n, switches](int id, int bit) {
            auto control = n.section.getChildWithProperty(idNrpn, static_cast<int>(kParamNumbers[id - 1]));
            if (control.isValid())
                control.setProperty(idValue, static_cast<double>(switches & bit), nullptr);
        };
        put(kLanguageId, 4);
        put(kMicMuteId, 2);
        put(kMicMonitorId, 1);
    }

    if (! currentState)
        gModeAcked[static_cast<std::size_t>(mode)] = true;

    markRefresh();
}
} // namespace

//==============================================================================
int modeNumberForCode(int modeByte)
{
    const int code = modeByte < 3 ? modeByte : (modeByte & 12);
    // The mode number is the code's position in kModeCodes plus 1. An unknown code gives 2, so the
    // result is never below 1.
    const int index = kModeCodes.indexOf(code);
    return (index < 0 ? 1 : index) + 1;
}

float controlDeviceToDisplay(juce::ValueTree control, unsigned int value)
{
    const bool linear = readBool(control, idLinear, true);
    const bool round = readBool(control, idRound, true);
    const int iunit = readInt(control, idIunit, 1);
    const int id = readInt(control, idId, 0);

    if (id < 1)
        return 0.0f;

    const auto v = throughValueTable(id, static_cast<juce::int64>(value));
    float r = 0.0f;
    if (linear)
        r = linearMap(control, v, iunit);
    else if (const auto* converter = displayConverter(id - 1))
        r = convertWith(*converter, v);

    // Rounding down comes before the division, so it works in steps of 1 / iunit: 257.6 with an
    // iunit of 10 becomes 257 and then 25.7.
    if (! round)
        r = std::floor(r);
    return finiteOr(control, r / static_cast<float>(iunit));
}

void applyIncomingReply(const juce::uint8* data, int size)
{
    // Tested on delivery, since the host may have gone after the message was posted.
    if (gHost != nullptr)
        applyIncomingReply(gHost->getState(), data, size);
}

void applyIncomingReply(juce::ValueTree root, const juce::uint8* b, int size)
{
    if (b == nullptr || size < 10)
        return;

    if (size == 17)
    {
        applyIdentity(b);
        return;
    }

    const auto nodes = findNodes(root);
    const int number = b[6] * 256 + b[7];
    const int slot = indexOfParamNumber(number) + 1;
    const bool reset = isSharedParamNumber(static_cast<juce::uint16>(number));

    if (b[4] != productIdHigh(gDeviceProductId) || b[5] != productIdLow(gDeviceProductId))
        return;

    // A pitch shift reply is ignored while its switch is 0 or has no value.
    if (slot == kBgmPitchShiftId && readInt(nodes.section.getChildWithProperty(idId, kBgmPitchSwitchId), idValue, 0) == 0)
        return;

    switch (size)
    {
        case 10:
            applyOneByteValue(nodes, b, number, slot, reset);
            return;
        case 12:
            applyWideValue(nodes, b[9] * 128 + b[10], number, slot, false);
            return;
        case 14:
            // Four groups of seven bits: 00 01 00 05 gives 16384 + 5 = 16389.
            applyWideValue(nodes,
                           (static_cast<juce::int64>(b[9]) << 21) + (b[10] << 14) + (b[11] << 7) + b[12],
                           number, slot, true);
            return;
        case 21:
            applyLevel(b);
            return;
        default:
            break;
    }

    if (b[6] == 0x7C && b[7] == 0x02 && size >= 22 && size <= 28)
        applyDump(nodes, b, size, true);
    else if (b[6] == 0x7C && b[7] == 0x01 && size >= 29)
        applyDump(nodes, b, size, false);
}

//==============================================================================
// Runs on the MIDI thread: only the first checks happen here; the rest is
// applied on the message thread, in arrival order (posted messages are
// delivered first in, first out).
void Host::MidiInputHandler::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    if (isSuspended())
        return;

    // Nothing the parser applies is longer than a mode dump: a longer message
    // is dropped here, before it is copied for the hand-over.
    const int size = message.getRawDataSize();
    if (size < 10 || size > kModeDumpSize)
        return;

    // The message is valid only during this callback, so the posted function owns a copy of the
    // bytes. It does not capture the handler, which may be destroyed before delivery.
    std::vector<juce::uint8> bytes(message.getRawData(), message.getRawData() + size);
    juce::MessageManager::callAsync(
        [bytes = std::move(bytes)] { applyIncomingReply(bytes.data(), static_cast<int>(bytes.size())); });
}

} // namespace NsVexlo
