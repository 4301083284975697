/*
 * Checks the conversions between what a control displays and the number the card takes. The lower
 * layers come first: the rounding rule, the two converter tables, seven-bit spreading, table
 * snapping and the linear maps. The last test runs whole control nodes through
 * controlDisplayToDevice, where these steps combine. Expected values are written out as numbers,
 * so a changed formula or table entry shows up as a failing row.
 */
#include "device/Converters.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

namespace
{
// Builds a bare node holding just the listed properties, so a test can leave one out and see the
// default behaviour.
juce::ValueTree control(std::initializer_list<std::pair<const char*, juce::var>> props)
{
    juce::ValueTree node("ctl");
    for (auto& [name, value] : props)
        node.setProperty(juce::Identifier(name), value, nullptr);
    return node;
}
} // namespace

TEST(Converters, RoundingRule)
{
    // Mode 0 rounds to nearest, 1 rounds up and -1 rounds down. Negative results become 0,
    // oversized ones stop at the int maximum and NaN gives 0.
    struct Case { int mode; double value; int expected; };
    const Case cases[] = {
        { 0, 2.5, 3 }, { 0, 2.4, 2 }, { 1, 2.1, 3 }, { -1, 2.9, 2 }, { 0, -3.7, 0 }, { 0, 0.0, 0 },
        { 1, 2.0, 2 }, { 0, 1e12, std::numeric_limits<int>::max() },
        { 0, std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(toInt(c.mode, c.value), c.expected) << c.mode << " " << c.value;
        // The float overload must agree with the double one on the same rows.
        EXPECT_EQ(toInt(c.mode, static_cast<float>(c.value)), c.expected) << c.mode << " " << c.value;
    }
    EXPECT_EQ(toInt(0, -5), 0);
    EXPECT_EQ(toInt(0, 7), 7);
}

TEST(Converters, DisplayToCardTable)
{
    // The index is the control id less one: index 0 turns 30 into 49 here, as the node with id 1
    // does in ControlNodeToCard. Some converters run downwards, such as index 52, where -60 gives
    // 127 and 0 gives 0. Others level off, such as index 26, which stays at 127 from 11 up to 50.
    struct Case { int index; float display; int expected; };
    const Case cases[] = {
        { 0, -30.0f, 0 },      { 0, 30.0f, 49 },     { 2, 0.0f, 64 },       { 2, 6.0f, 128 },
        { 3, 12.0f, 16383 },   { 9, -1.0f, 16255 },  { 12, -46.0f, 0 },     { 12, -45.0f, 1 },
        { 14, -3.0f, 6 },      { 17, -2.0f, 60 },    { 18, 100.0f, 127 },   { 24, 50.0f, 8192 },
        { 26, 1.0f, 0 },       { 26, 2.0f, 64 },     { 26, 11.0f, 127 },    { 26, 50.0f, 127 },
        { 28, 18.0f, 16383 },  { 33, 480.0f, 0 },    { 33, 14000.0f, 16383 }, { 34, -64.0f, 0 },
        { 40, 100.0f, 127 },   { 41, 2.0f, 3 },      { 50, 256000.0f / 2544.0f, 0 },
        { 52, -60.0f, 127 },   { 52, 0.0f, 0 },      { 54, 123.0f, 0 },     { 55, 3.6f, 4 },
        { 6, -6.0f, 32 },      { 10, 13.0f, 16511 }, { 19, 1.5f, 67 },      { 27, 1.0f, 16511 },
        { 30, 100.0f, 8192 },  { 31, 100.0f, 16383 }, { 32, 500.0f, 8192 }, { 36, 250.0f, 8192 },
        { 37, 50.0f, 8192 },   { 50, 160.0f, 59 },   { 51, 160.0f, 35 },
        // Negative results clamp to 0 through the rounding rule.
        { 3, -200.0f, 0 },     { 26, 0.0f, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kToDevice[c.index](c.display), c.expected) << "index " << c.index << " value " << c.display;
}

TEST(Converters, CardToDisplayTable)
{
    // The two tables are not strict inverses. At index 52 a display value of 0 is sent as 0, but
    // card value 0 shows as -6. Card values past 127 show the same -119 as 127 itself.
    struct Case { int index; int card; float expected; };
    const Case cases[] = {
        { 0, 0, -30.0f },   { 0, 79, 60.0f }, { 1, 49, 30.0f },     { 2, 64, 0.0f },
        { 13, 42, 42.0f },  { 26, 64, 2.0f },    { 50, 0, 256000.0f / 2544.0f },
        { 51, 10, 256000.0f / 2000.0f },         { 52, 127, -119.0f }, { 52, 0, -6.0f },
        { 52, 126, -48.0f }, { 52, 127 + 5, -119.0f }, { 3, 99, 0.0f },   { 57, 99, 0.0f },
        { 6, 640, 20.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(kToDisplay[c.index](c.card), c.expected) << "index " << c.index << " card " << c.card;

    // Card value 0 has no finite display value at this index, so code that shows it must cope with
    // an infinity.
    EXPECT_TRUE(std::isinf(kToDisplay[2](0)));
    EXPECT_EQ(kToDisplay.size(), 58);
    EXPECT_EQ(kToDevice.size(), 58);
    // Valid indexes are 0 to 57. One outside yields an empty function instead of a bad read, so it
    // has to be tested before it is called.
    EXPECT_FALSE(static_cast<bool>(kToDisplay[58]));
    EXPECT_FALSE(static_cast<bool>(kToDevice[-1]));
}

TEST(Converters, SevenBitGroupsAndTables)
{
    EXPECT_EQ(spreadTo7BitGroups(0), 0);
    EXPECT_EQ(spreadTo7BitGroups(127), 0x7F);
    EXPECT_EQ(spreadTo7BitGroups(128), 0x0100);
    // 300 is 2 * 128 + 44, so the groups are 0x02 and 0x2C, one to a byte.
    EXPECT_EQ(spreadTo7BitGroups(300), 0x022C);
    EXPECT_EQ(spreadTo7BitGroups(16383), 0x7F7F);
    // 28 bits fill the four groups that fit in an int.
    EXPECT_EQ(spreadTo7BitGroups((1 << 28) - 1), 0x7F7F7F7F);

    // The result is the index of the nearest entry, not the entry itself. Values beyond the end of
    // a table give its last index, as 200 does with 29 on the curve table.
    struct Case { int value; bool curve; int expected; };
    const Case cases[] = {
        { 50, false, 17 }, { 51, false, 18 }, { 2, false, 1 }, { 3, false, 2 }, { 80, false, 27 },
        { 0, false, 0 },   { 1, true, 1 },    { 200, true, 29 }, { 127, true, 29 },
        // Only the low byte counts: 256 + 2 is 2.
        { 258, false, 1 },
    };
    for (const auto& c : cases)
    {
        const int got = c.curve ? nearestTableIndex(c.value, kCurveValues30, -1)
                                : nearestTableIndex(c.value, kStepValues28, -1);
        EXPECT_EQ(got, c.expected) << c.value << (c.curve ? " curve" : " step");
    }

    // A descending table snaps the same way.
    const std::array<juce::uint8, 4> down { 90, 60, 30, 0 };
    // 70 is 10 away from 60 and 20 from 90, so index 1 wins. 44 is 14 away from 30 and 16 from 60,
    // which gives index 2.
    EXPECT_EQ(nearestTableIndex(70, down, -1), 1);
    EXPECT_EQ(nearestTableIndex(45, down, -1), 1); // midpoint goes to the larger entry
    EXPECT_EQ(nearestTableIndex(44, down, 0), 2);
}

TEST(Converters, LinearMaps)
{
    // mapToRange takes the output range first, then the value and its input range. mapRange takes
    // the value first, then the input range and the output range.
    EXPECT_FLOAT_EQ(mapToRange(0, 16383, 50.0f, 0.0f, 100.0f), 8191.5f);
    EXPECT_FLOAT_EQ(mapToRange(10, 20, 3.0f, 2.0f, 2.0f), 20.0f); // zero span divides by 1
    EXPECT_FLOAT_EQ(mapRange(8192, 0, 16384, 0.0f, 100.0f), 50.0f);
    // The zero input span counts as 1 here too: 1 + (5 - 3) * (2 - 1) is 3.
    EXPECT_FLOAT_EQ(mapRange(5, 3, 3, 1.0f, 2.0f), 3.0f);

    const auto node = control({ { "st", 0 }, { "ed", 100 }, { "start", -10.0f }, { "end", 10.0f }, { "iunit", 2 } });
    EXPECT_FLOAT_EQ(stepToRange(node)(50), 0.0f);
    // Step 100 maps to the end value 10, which iunit then doubles to 20.
    EXPECT_FLOAT_EQ(stepToRange(node)(100), 20.0f);
    EXPECT_FLOAT_EQ(keepOrFloor(true)(2.7f), 2.7f);
    EXPECT_FLOAT_EQ(keepOrFloor(false)(2.7f), 2.0f);

    EXPECT_EQ(indexOfParamNumber(0x7B71), 0);
    EXPECT_EQ(indexOfParamNumber(0x7B18), 57);
    EXPECT_EQ(indexOfParamNumber(0x17B71), 0); // compared as 16 bits
    EXPECT_EQ(indexOfParamNumber(0x1234), -1);
}

TEST(Converters, ControlNodeToCard)
{
    // A value of -999 means that the node's own value property is used; another number takes its
    // place, as the last row shows.
    struct Case { const char* what; juce::ValueTree node; float value; int expected; };
    // The linear knob combines the steps: 50 of 0..100 maps to 8191.5 of 0..16383, rounds to 8192
    // and spreads to 0x4000. With round set to false, 0.01 of 10 maps to 0.1 of 100 and goes up to
    // 1. An iunit of 0.5 is cut to 0 and so wipes out the value. Ids outside the table give 0.
    const Case cases[] = {
        { "no kind rounds", control({ { "id", 20 }, { "value", 3.6f } }), -999.0f, 4 },
        { "linear knob", control({ { "id", 30 }, { "kind", "knob" }, { "start", 0 }, { "end", 100 },
                                   { "st", 0 }, { "ed", 16383 }, { "iunit", 1 }, { "value", 50 } }),
          -999.0f, 0x4000 },
        { "round up", control({ { "id", 30 }, { "kind", "fader" }, { "start", 0 }, { "end", 10 },
                                { "st", 0 }, { "ed", 100 }, { "round", false } }),
          0.01f, 1 },
        { "table converter", control({ { "id", 1 }, { "kind", "knob" }, { "linear", false } }), 30.0f, 49 },
        { "iunit read as int", control({ { "id", 20 }, { "iunit", 0.5 } }), 7.0f, 0 },
        { "iunit scales", control({ { "id", 20 }, { "iunit", 10 } }), 30.0f, spreadTo7BitGroups(300) },
        { "equal start and end", control({ { "id", 30 }, { "kind", "knob" }, { "start", 2 }, { "end", 2 },
                                           { "st", 10 }, { "ed", 20 } }),
          3.0f, 20 },
        { "id below 1", control({ { "id", 0 }, { "value", 50 } }), -999.0f, 0 },
        { "no id", control({ { "value", 50 } }), -999.0f, 0 },
        { "id past the table", control({ { "id", 59 }, { "kind", "knob" }, { "linear", false } }), 30.0f, 0 },
        { "negative id", control({ { "id", -4 }, { "kind", "knob" }, { "linear", false } }), 30.0f, 0 },
        { "explicit value wins", control({ { "id", 20 }, { "value", 9 } }), 2.0f, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(controlDisplayToDevice(c.node, c.value), c.expected) << c.what;

    // An invalid tree is accepted and gives 0.
    EXPECT_EQ(controlDisplayToDevice(juce::ValueTree(), -999.0f), 0);
}
