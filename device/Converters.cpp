/*
 * Converts control values between what the interface shows and what the device receives. Two
 * tables of functions, indexed by control id - 1, cover the two directions, and
 * controlDisplayToDevice reads the control's node to choose between a plain conversion, a linear
 * mapping and the table. Other functions here find table positions for raw values and parameter
 * numbers.
 */
#include "device/Converters.h"

#include "device/ControlIds.h"

namespace NsVexlo
{
namespace
{
juce::Array<std::function<float(int)>> makeToDisplay()
{
    juce::Array<std::function<float(int)>> t;
    // Filling all places first gives each index a function and lets set replace in position, as
    // JUCE's Array::set appends when the index is past the end. The size is the constexpr
    // kParamCount; kParamNumbers lives in another file and may not be built yet.
    t.insertMultiple(0, noDisplayValue, kParamCount);
    for (int i : { 0, 1 })
        t.set(i, gainStepToDecibels);
    for (int i : { 2, 4, 6 })
        t.set(i, levelToDecibels);
    t.set(13, identityToDisplay);
    t.set(26, stepToRatio);
    t.set(50, stepToReciprocalA);
    t.set(51, stepToReciprocalB);
    t.set(52, attenuationToDecibels);
    return t;
}

juce::Array<std::function<int(float)>> makeToDevice()
{
    juce::Array<std::function<int(float)>> t;
    t.insertMultiple(0, roundToDevice, kParamCount);
    auto put = [&t](std::initializer_list<int> indexes, std::function<int(float)> f) {
        for (int i : indexes)
            t.set(i, f);
    };
    // No index is listed twice, so the order of these lines is free; an index left out, such as 8,
    // keeps roundToDevice.
    put({ 0, 1 }, decibelsToGainStep);
    put({ 2, 4, 6 }, decibelsToLevel);
    put({ 3, 5, 7, 10, 11 }, offsetDecibelsToWord);
    put({ 9, 27 }, decibelsToWord);
    put({ 12 }, thresholdToStep);
    put({ 13, 15, 16 }, plainToDevice);
    put({ 14 }, negatedDoubleToDevice);
    put({ 17, 19, 20, 21, 22 }, halfStepsToCentered);
    put({ 18 }, percentTo127);
    put({ 24, 31 }, percentToWord);
    put({ 26 }, ratioToStep);
    put({ 28 }, eighteenthsToWord);
    put({ 30 }, twoHundredthsToWord);
    put({ 32 }, thousandthsToWord);
    put({ 33 }, frequencyToWord);
    put({ 34 }, signedToCentered64);
    put({ 36 }, fiveHundredthsToWord);
    put({ 37 }, percentToWordB);
    put({ 40 }, percentTo127Double);
    put({ 41 }, indexToOneBased);
    put({ 50 }, reciprocalAToStep);
    put({ 51 }, reciprocalBToStep);
    put({ 52 }, decibelsToAttenuation);
    put({ 54 }, zeroToDevice);
    return t;
}
} // namespace

const juce::Array<std::function<float(int)>> kToDisplay = makeToDisplay();
const juce::Array<std::function<int(float)>> kToDevice = makeToDevice();

//==============================================================================
juce::uint8 nearestTableIndex(int value, const juce::uint8* table, int size, int direction) noexcept
{
    if (table == nullptr || size <= 0)
        return 0;

    // Only the low eight bits count, so 300 is looked up as 44.
    const int v = value & 0xFF;
    int lo = 0;
    int hi = size - 1;
    // 0 means descending, a positive direction ascending, and a negative one compares the two
    // ends; the table must be sorted that way.
    const bool descending = direction == 0 || (direction < 0 && table[hi] < table[lo]);

    // Halves the span until lo and hi are neighbours; their midpoint then picks one, and a tie
    // goes to the larger value. In an ascending 0, 10, 20, 40 the value 15 narrows to 10 and 20,
    // equals their midpoint and gives index 2.
    int mid = (lo + hi) / 2;
    while (lo < mid && mid < hi)
    {
        const int t = table[mid];
        if (descending)
            (v >= t ? hi : lo) = mid;
        else
            (v < t ? hi : lo) = mid;
        mid = (lo + hi) / 2;
    }

    const float m = static_cast<float>(table[lo] + table[hi]) / 2.0f;
    const float fv = static_cast<float>(v);
    const int index = descending ? (fv >= m ? lo : hi) : (m > fv ? lo : hi);
    return static_cast<juce::uint8>(index);
}

ValueTable valueTableFor(int controlId) noexcept
{
    switch (controlId)
    {
        case kMic1Id:
        case kMic2Id:
            return { kStepValues28.data(), static_cast<int>(kStepValues28.size()) };
        case kHeadphonesId:
        case kOtgId:
        case kBgmId:
            return { kCurveValues30.data(), static_cast<int>(kCurveValues30.size()) };
        default:
            return {};
    }
}

// Copies the properties into the returned function, so it has to be made again after the control's
// range changes.
std::function<float(int)> stepToRange(const juce::ValueTree& control)
{
    const int st = control.getProperty(idSt, 0);
    const int ed = control.getProperty(idEd, 1);
    const float start = control.getProperty(idStart, 0.0f);
    const float end = control.getProperty(idEnd, 1.0f);
    const int iunit = control.getProperty(idIunit, 1);
    return [st, ed, start, end, iunit](int card) {
        return mapRange(card, st, ed, start * static_cast<float>(iunit), end * static_cast<float>(iunit));
    };
}

// Floor goes downwards, not toward zero: -2.5 becomes -3.
std::function<float(float)> keepOrFloor(bool keep)
{
    return [keep](float v) { return keep ? v : std::floor(v); };
}

bool isConvertedKind(const juce::var& kind) noexcept
{
    if (! kind.isString())
        return false;
    const auto& text = kind.toString();
    return text == "knob" || text == "fader" || text == "button";
}

int controlDisplayToDevice(juce::ValueTree control, float value)
{
    const bool roundNearest = control.getProperty(idRound, true);
    const int iunit = control.getProperty(idIunit, 1);
    const int id = control.getProperty(idId3, 0);

    if (id < 1)
        return 0;

    // -999 stands for the control's stored value, so it cannot be sent itself. The range ends
    // below carry the same iunit, which keeps the position: 5 in 0..10 with iunit 10 becomes 50 in
    // 0..100.
    const float x = (value == -999.0f ? static_cast<float>(control.getProperty(idValue, 0.0f)) : value)
                    * static_cast<float>(iunit);

    int card = 0;
    if (! isConvertedKind(control.getProperty(idKind)))
    {
        card = toInt(0, x);
    }
    else if (static_cast<bool>(control.getProperty(idLinear, true)))
    {
        const float start = control.getProperty(idStart, 0.0f);
        const float end = control.getProperty(idEnd, 1.0f);
        const int st = control.getProperty(idSt, 0);
        const int ed = control.getProperty(idEd, 1);
        const float fi = static_cast<float>(iunit);
        card = toInt(roundNearest ? 0 : 1, mapToRange(st, ed, x, start * fi, end * fi));
    }
    else if (id <= kParamCount)
    {
        // getReference does not check its index in release builds, so the tests of id above keep
        // it within the table; id 27 uses index 26, ratioToStep.
        card = kToDevice.getReference(id - 1)(x);
    }
    // A converted control with an id past the table (a damaged file or
    // preset) has no converter and goes out as 0.

    return spreadTo7BitGroups(card);
}

// Only the low 16 bits of number are compared, and the table holds no number twice. 0x7B2E gives
// 35, and adding one makes control id 36; -1 means not found.
int indexOfParamNumber(int number) noexcept
{
    const auto wanted = static_cast<juce::uint16>(number);
    for (int i = 0; i < kParamNumbers.size(); ++i)
        if (kParamNumbers.getReference(i) == wanted)
            return i;
    return -1;
}

} // namespace NsVexlo
