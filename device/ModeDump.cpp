#include "device/ModeDump.h"

#include "device/Constants.h"
#include "device/Converters.h"
#include "device/DeviceState.h"
#include "device/SendQueue.h"

namespace NsVexlo
{
// The two leading zeros step over bytes 9 and 10, which hold the mode code and the argument. The
// reply parser reads mode dumps with this same map, so a change here affects both directions.
const juce::Array<int> kDumpParamMapB { 0,  0,  18, 14, 15, 43, 44, 16, 17, 20, 21, 22, 23, 24,
                                        25, 26, 28, 27, 29, 30, 32, 34, 33, 31, 45, 39, 40, 41,
                                        47, 48, 46, 0,  0,  0,  0,  0,  0,  0,  0,  38 };

namespace
{
constexpr int kEndOffset = kModeDumpSize - 1;
constexpr int kFirstValueByte = 9; // value position 0 of the map

// Gives an invalid tree when no child matches; its type then reads as 0, so the entry still takes
// one byte.
juce::ValueTree controlWithParamNumber(const juce::ValueTree& mode, int number) noexcept
{
    for (int i = 0; i < mode.getNumChildren(); ++i)
    {
        auto child = mode.getChild(i);
        if (static_cast<int>(child.getProperty(idNrpn, -1)) == number)
            return child;
    }
    return {};
}

bool isShared(int number) noexcept
{
    // The same test as isSharedParamNumber, without building a filtered copy.
    for (auto n : kResetParamNumbers)
        if (n == number)
            return true;
    return false;
}
} // namespace

void writeModeSettingsDump(const juce::ValueTree& mode, int argument, int productId, ModeDumpBytes& out) noexcept
{
    out.fill(0);
    std::copy_n(kSysExTemplate.begin(), 4, out.begin());
    out[4] = productIdHigh(productId);
    out[5] = productIdLow(productId);
    out[6] = 0x7C;
    out[7] = 0x01;
    out[8] = 0x33;
    out[kEndOffset] = 0xF7;

    // The mode node's own "basedOnId", absent read as 1. Data bytes of a SysEx
    // message stay below 0x80, whatever a file holds.
    out[9] = static_cast<juce::uint8>(modeCode(mode.getProperty(idId, 1), mode.getProperty(idBasedOnId, 1)) & 0x7F);
    out[10] = static_cast<juce::uint8>(argument & 0x7F);

    int offset = 0;
    for (const int p : kDumpParamMapB)
    {
        if (p < 1 || p > kParamNumbers.size())
        {
            offset += 1;
            continue;
        }
        const int number = kParamNumbers.getReference(p - 1);
        if (! isSevenBitPair(number) || isShared(number))
        {
            offset += 1;
            continue;
        }

        const int pos = offset + kFirstValueByte;
        if (pos >= kEndOffset)
            break;

        const auto control = controlWithParamNumber(mode, number);
        const int type = control.getProperty(idType, 0);

        // A value wider than the bytes left ends the dump rather than
        // overwrite the end marker; compared so that no "type" a file holds
        // overflows.
        if (type > 10 && type - 10 > kEndOffset - pos)
            break;
        const int width = type < 11 ? 1 : type - 10;

        if (width == 1 || width == 2 || width == 4)
        {
            const int g = controlDisplayToDevice(control, -999.0f);
            for (int k = 0; k < width; ++k)
                out[static_cast<size_t>(pos + k)] = static_cast<juce::uint8>((g >> (8 * (width - 1 - k))) & 0x7F);
        }
        offset += width; // width 3 keeps its bytes at 0
    }
}

juce::MidiMessage buildModeSettingsDump(juce::ValueTree mode, int argument)
{
    ModeDumpBytes bytes;
    writeModeSettingsDump(mode, argument, gDeviceProductId, bytes);
    return juce::MidiMessage(bytes.data(), kModeDumpSize, 0.0);
}

} // namespace NsVexlo
