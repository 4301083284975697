#pragma once

#include "device/Constants.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

// Conversions between the display units of the state tree and the card's
// parameter values. Everything here runs on each knob movement and reply, so
// it is plain arithmetic with no allocation.
namespace NsVexlo
{
//==============================================================================
// The common rounding rule: at or below 0 gives 0; mode > 0 rounds up,
// mode < 0 down, mode 0 to nearest with halves away from zero. A value that
// is not a number gives 0 and one beyond int saturates, since both can come
// from a damaged file.
template <typename T>
int toInt(int mode, T value) noexcept
{
    if constexpr (std::is_integral_v<T>)
    {
        return value <= 0 ? 0 : static_cast<int>(value);
    }
    else
    {
        if (! (value > T(0)))
            return 0;
        const double v = static_cast<double>(value);
        return saturatingInt(mode > 0 ? std::ceil(v) : (mode < 0 ? std::floor(v) : std::round(v)));
    }
}

//==============================================================================
// Card value to display value, one per parameter index.
inline const auto gainStepToDecibels = [](int v) -> float {
    return v <= 0 ? -30.0f : -19.0f + static_cast<float>(v) * 79.0f / 79.0f;
};
inline const auto levelToDecibels = [](int v) -> float {
    return 20.0f * std::log10(static_cast<float>(v) / 64.0f);
};
inline const auto identityToDisplay = [](int v) -> float { return static_cast<float>(v); };
inline const auto stepToRatio = [](int v) -> float { return 128.0f / static_cast<float>(128 - v); };
// 256000 is (32767 - 7167) x 10; 7167 is the only offset these are used with.
inline const auto stepToReciprocalA = [](int v) -> float {
    return 256000.0f / static_cast<float>(2544 - 16 * v);
};
inline const auto stepToReciprocalB = [](int v) -> float {
    return 256000.0f / static_cast<float>(2160 - 16 * v);
};
inline const auto attenuationToDecibels = [](int v) -> float {
    if (v >= 127)
        return -119.0f;
    const float r = std::round(20.0f * std::log10(static_cast<float>(127 - v) / 256.0f));
    return r <= -54.0f ? -119.0f : r;
};
inline const auto noDisplayValue = [](int) -> float { return 0.0f; };

//==============================================================================
// Display value to card value, one per parameter index.
inline const auto decibelsToGainStep = [](float v) { return toInt(0, v + 19.0f); };
inline const auto decibelsToLevel = [](float v) {
    return toInt(0, 64.0 * std::pow(10.0, static_cast<double>(v) / 20.0));
};
inline const auto offsetDecibelsToWord = [](float v) { return toInt(0, (v - 12.0f) * 128.0f + 16383.0f); };
inline const auto decibelsToWord = [](float v) { return toInt(0, 128.0f * v + 16383.0f); };
inline const auto thresholdToStep = [](float v) { return v <= -46.0f ? 0 : toInt(0, v - 12.0f + 58.0f); };
inline const auto plainToDevice = [](float v) { return toInt(0, v); };
inline const auto negatedDoubleToDevice = [](float v) { return toInt(0, -2.0f * v); };
inline const auto halfStepsToCentered = [](float v) { return toInt(0, 2.0f * v + 64.0f); };
inline const auto percentTo127 = [](float v) { return toInt(0, 127.0f * v / 100.0f); };
inline const auto percentToWord = [](float v) { return toInt(0, 16383.0f * v / 100.0f); };
inline const auto ratioToStep = [](float v) {
    const float w = v >= 11.0f ? 128.0f : v;
    return toInt(0, 128.0f - 128.0f / w);
};
inline const auto eighteenthsToWord = [](float v) { return toInt(0, 16383.0f * v / 18.0f); };
inline const auto twoHundredthsToWord = [](float v) { return toInt(0, 16383.0f * v / 200.0f); };
inline const auto thousandthsToWord = [](float v) { return toInt(0, 16383.0f * v / 1000.0f); };
// 480 to 14000 Hz onto 0 to 16383.
inline const auto frequencyToWord = [](float v) { return toInt(0, (v - 480.0f) * 16383.0f / 13520.0f); };
inline const auto signedToCentered64 = [](float v) { return toInt(0, v + 64.0f); };
inline const auto fiveHundredthsToWord = [](float v) { return toInt(0, 16383.0f * v / 500.0f); };
inline const auto percentToWordB = [](float v) { return toInt(0, 16383.0f * v / 100.0f); };
inline const auto percentTo127Double = [](float v) { return toInt(0, static_cast<double>(v) * 1.27); };
inline const auto indexToOneBased = [](float v) { return toInt(0, v + 1.0f); };
inline const auto reciprocalAToStep = [](float v) { return toInt(0, (2544.0f - 256000.0f / v) / 16.0f); };
inline const auto reciprocalBToStep = [](float v) { return toInt(0, (2160.0f - 256000.0f / v) / 16.0f); };
inline const auto decibelsToAttenuation = [](float v) {
    const double w = v <= -54.0f ? -119.0 : static_cast<double>(v);
    return toInt(0, 127.0 - 256.0 * std::pow(10.0, w / 20.0));
};
inline const auto zeroToDevice = [](float) { return 0; };
inline const auto roundToDevice = [](float v) { return toInt(0, v); };

//==============================================================================
// Indexed by parameter index ("id" - 1); operator[] outside 0..57 gives an
// empty function, so callers check the index first.
extern const juce::Array<std::function<float(int)>> kToDisplay;
extern const juce::Array<std::function<int(float)>> kToDevice;

// The values that the card's gain steps and curve positions stand for (see
// valueTableFor).
inline constexpr std::array<juce::uint8, 28> kStepValues28 { 0,  1,  4,  7,  10, 13, 16, 19, 22, 25,
                                                             28, 31, 34, 37, 40, 43, 46, 49, 52, 55,
                                                             58, 61, 64, 67, 70, 73, 76, 79 };
inline constexpr std::array<juce::uint8, 30> kCurveValues30 { 0,  2,  3,  4,  6,  8,  9,  10, 11, 13,
                                                              14, 16, 18, 20, 23, 25, 29, 32, 36, 40,
                                                              45, 51, 57, 64, 72, 81, 90, 101, 114, 127 };

// The table whose indexes a control sends and receives in place of its card
// values: MIC1 and MIC2 step through kStepValues28, HP, OTG and BGM through
// kCurveValues30. Every other control has none (no entries, size 0).
struct ValueTable
{
    const juce::uint8* entries = nullptr;
    int size = 0;
    explicit operator bool() const noexcept { return entries != nullptr; }
};
ValueTable valueTableFor(int controlId) noexcept;

//==============================================================================
// Byte k of the result holds bits 7k..7k+6 of v (at most four groups).
inline int spreadTo7BitGroups(int v) noexcept
{
    const auto u = static_cast<juce::uint32>(v);
    return static_cast<int>((u & 0x7Fu) | (((u >> 7) & 0x7Fu) << 8) | (((u >> 14) & 0x7Fu) << 16)
                            | (((u >> 21) & 0x7Fu) << 24));
}

// Index of the table entry nearest to the low byte of value; direction -1
// picks ascending or descending from the table's ends, 0 descending,
// 1 ascending. A value at a midpoint goes to the larger entry.
juce::uint8 nearestTableIndex(int value, const juce::uint8* table, int size, int direction) noexcept;

template <std::size_t N>
juce::uint8 nearestTableIndex(int value, const std::array<juce::uint8, N>& table, int direction) noexcept
{
    return nearestTableIndex(value, table.data(), static_cast<int>(N), direction);
}

// Display to card, linear; a zero display span divides by 1.
inline float mapToRange(int cardLow, int cardHigh, float value, float displayLow, float displayHigh) noexcept
{
    float span = displayHigh - displayLow;
    if (span == 0.0f)
        span = 1.0f;
    // The card span in a wider type: a file may hold any two ints.
    const auto cardSpan = static_cast<float>(static_cast<juce::int64>(cardHigh) - cardLow);
    return static_cast<float>(cardLow) + (value - displayLow) * cardSpan / span;
}

// Card to display, linear; a zero card span divides by 1.
inline float mapRange(int card, int cardLow, int cardHigh, float displayLow, float displayHigh) noexcept
{
    auto span = static_cast<juce::int64>(cardHigh) - cardLow;
    if (span == 0)
        span = 1;
    return displayLow
           + static_cast<float>(static_cast<juce::int64>(card) - cardLow) * (displayHigh - displayLow)
                 / static_cast<float>(span);
}

// The card-to-display map of a linear control, from its "st", "ed", "start",
// "end" and "iunit" (read as int).
std::function<float(int)> stepToRange(const juce::ValueTree& control);

// The value itself when keep is set, else its floor.
std::function<float(float)> keepOrFloor(bool keep);

// Card value of one control, packed into 7-bit groups. Pass -999 to convert
// the node's own "value". A node without a usable "id" converts to 0.
int controlDisplayToDevice(juce::ValueTree control, float value);

// Position of a parameter number in kParamNumbers, or -1.
int indexOfParamNumber(int number) noexcept;

// True for the kinds whose values go through a converter.
bool isConvertedKind(const juce::var& kind) noexcept;

} // namespace NsVexlo
