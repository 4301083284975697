/*
 * Checks the helper functions and lookup tables of the device layer against fixed values, then the
 * global device state. The state test compares a snapshot taken during static initialisation with
 * one taken after resetDeviceState(), so a fresh process and a reset must give the same values.
 */
#include "device/Constants.h"
#include "device/DeviceState.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

TEST(Constants, SharedHelpers)
{
    EXPECT_EQ(stateSlotForModel(4142), 1);
    EXPECT_EQ(stateSlotForModel(4115), 2);
    EXPECT_EQ(stateSlotForModel(4141), 3);
    // Models without a slot of their own, 0 included, share slot 1 with 4142.
    EXPECT_EQ(stateSlotForModel(2000), 1);
    EXPECT_EQ(stateSlotForModel(0), 1);

    // Both bytes must stay at or below 0x7F: 0x7F80 fails on its low byte 0x80, and a negative
    // number is refused.
    EXPECT_TRUE(isSevenBitPair(0x7F7F));
    EXPECT_FALSE(isSevenBitPair(0x7F80));
    EXPECT_FALSE(isSevenBitPair(-1));

    EXPECT_TRUE(isSharedParamNumber(0x7F00));
    EXPECT_TRUE(isSharedParamNumber(0x0601));
    EXPECT_FALSE(isSharedParamNumber(0x7B1D));

    // 1..252 maps to 0..251; the neighbours 0 and 253 give -1 and are not clamped.
    EXPECT_EQ(indexFromOneBased252(1), 0);
    EXPECT_EQ(indexFromOneBased252(252), 251);
    EXPECT_EQ(indexFromOneBased252(0), -1);
    EXPECT_EQ(indexFromOneBased252(253), -1);

    EXPECT_FALSE(isInRange1to5(0));
    EXPECT_TRUE(isInRange1to5(5));
    EXPECT_FALSE(isInRange1to5(6));

    struct RoundCase
    {
        float in;
        int out;
    };
    // Halves go away from zero, values too large for int stop at its limits, and NaN gives 0.
    const RoundCase rounds[] = { { 2.5f, 3 }, { -2.5f, -3 }, { 2.49f, 2 }, { 0.0f, 0 },
                                 { 1e20f, std::numeric_limits<int>::max() },
                                 { -1e20f, std::numeric_limits<int>::min() },
                                 { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& c : rounds)
        EXPECT_EQ(roundToNearest(c.in), c.out) << c.in;
    EXPECT_EQ(truncateToInt(-2.9), -2);
    // Infinity gives 0 here but the largest int from saturatingInt, so the two are not
    // interchangeable.
    EXPECT_EQ(truncateToInt(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(saturatingInt(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());

    // Mode, based on, code: the user modes carry what they are built on.
    const int codes[][3] = { { 1, 1, 0 }, { 2, 1, 1 }, { 3, 1, 2 }, { 4, 2, 5 }, { 5, 3, 10 }, { 6, 1, 0 }, { 0, 2, 1 } };
    // Mode 4 built on 2 gives 4 + (2 - 1) = 5, and mode 5 built on 3 gives 8 + (3 - 1) = 10.
    for (const auto& c : codes)
        EXPECT_EQ(modeCode(c[0], c[1]), c[2]) << c[0] << " " << c[1];

    // An unsupported model also gets index 0, so the index alone does not prove support.
    EXPECT_EQ(supportedModelIndex(4141), 2);
    EXPECT_EQ(supportedModelIndex(2000), 0);
    EXPECT_TRUE(isBrisaModel(4141));
    EXPECT_FALSE(isSupportedModel(2000));
}

TEST(Constants, TablesHaveTheirShape)
{
    EXPECT_EQ(kParamNumbers.size(), kParamCount);
    EXPECT_EQ(kResetParamNumbers.size(), 27);
    EXPECT_EQ(kDumpParamMapA.size(), 18);
    EXPECT_EQ(kParamNumbers[12], 0x7F00);
    EXPECT_EQ(kParamNumbers[54], 0x0601);
    // Every shared parameter is a parameter of the card.
    for (auto n : kResetParamNumbers)
        EXPECT_TRUE(kParamNumbers.contains(n)) << n;

    EXPECT_EQ(kCanvasHeight, 691);
    EXPECT_EQ(gSectionCanvasWidth, 1069);
    // The outer edges over all sections: the rightmost must meet the canvas width, while the
    // lowest, 632, ends 59 above the canvas height of 691.
    int right = 0, bottom = 0;
    for (const auto& s : kSectionLayout)
    {
        right = std::max(right, s.x + s.width);
        bottom = std::max(bottom, s.y + s.height);
        EXPECT_EQ(s.titleHeight, kSectionTitleHeight);
    }
    EXPECT_EQ(kSectionLayout.back().x + kSectionLayout.back().width, 1069);
    EXPECT_EQ(right, 1069);
    EXPECT_EQ(bottom, 632);
}

namespace
{
// The values as the process starts, before any test has touched them (plain
// ints and bools are set before any code of the program runs).
struct DeviceStateSnapshot
{
    // The initialisers read the globals whenever an object is made, so each new snapshot holds the
    // values of that moment.
    int wanted = gWantedProductId, device = gDeviceProductId, mode = gCurrentMode;
    bool alive = gMainCompAlive, sendEnabled = gSendEnabled, synced = gDeviceSynced, ready = gMixerReady;
};
const DeviceStateSnapshot kAtStart;
} // namespace

TEST(DeviceState, StartValues)
{
    // Moves three globals off their start values, so that the reset has something to undo.
    gCurrentMode = 4;
    gWantedProductId = 4115;
    gMainCompAlive = false;
    resetDeviceState();
    for (const auto& s : { kAtStart, DeviceStateSnapshot() })
    {
        EXPECT_EQ(s.wanted, 4142);
        EXPECT_EQ(s.device, 0);
        EXPECT_EQ(s.mode, 1);
        EXPECT_TRUE(s.alive);
        EXPECT_FALSE(s.sendEnabled);
        EXPECT_FALSE(s.synced);
        EXPECT_FALSE(s.ready);
    }
    EXPECT_EQ(gModeAcked.size(), 6u); // mode numbers 1..5 index it directly
    // The id splits into two seven-bit halves: 32 * 128 + 46 = 4142.
    EXPECT_EQ(productIdHigh(4142), 32);
    EXPECT_EQ(productIdLow(4142), 46);
}
