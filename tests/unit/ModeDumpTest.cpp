#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/ModeDump.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

namespace
{
// A mode node with one plain control per mapped parameter; the control at
// map position k holds the value k and the given "type".
juce::ValueTree modeWithAllControls(int id, int basedOnId, int type)
{
    juce::ValueTree mode("mode");
    mode.setProperty(idId, id, nullptr);
    mode.setProperty(idBasedOnId, basedOnId, nullptr);
    for (int k = 0; k < kDumpParamMapB.size(); ++k)
    {
        const int p = kDumpParamMapB[k];
        if (p < 1)
            continue;
        juce::ValueTree c("ctl");
        c.setProperty(idId, p, nullptr);
        c.setProperty(idNrpn, static_cast<int>(kParamNumbers[p - 1]), nullptr);
        c.setProperty(idType, type, nullptr);
        c.setProperty(idValue, k, nullptr);
        mode.appendChild(c, nullptr);
    }
    return mode;
}

juce::ValueTree controlOf(const juce::ValueTree& mode, int mapPosition)
{
    return mode.getChildWithProperty(idNrpn, static_cast<int>(kParamNumbers[kDumpParamMapB[mapPosition] - 1]));
}
} // namespace

TEST(ModeDump, OneByteControlsFillBytes11To48)
{
    ModeDumpBytes out;
    writeModeSettingsDump(modeWithAllControls(5, 3, 10), 1, 4142, out);

    const juce::uint8 header[] = { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7C, 0x01, 0x33, 0x0A, 0x01 };
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)], header[i]) << "byte " << i;

    for (int k = 2; k < kDumpParamMapB.size(); ++k)
    {
        const int expected = kDumpParamMapB[k] == 0 ? 0 : k;
        EXPECT_EQ(out[static_cast<size_t>(9 + k)], expected) << "byte " << 9 + k;
    }
    for (int i = 49; i < 60; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)], 0) << "byte " << i;
    EXPECT_EQ(out[60], 0xF7);

    const auto message = buildModeSettingsDump(modeWithAllControls(1, 1, 10), 5);
    ASSERT_EQ(message.getRawDataSize(), 61);
    EXPECT_EQ(message.getRawData()[9], 0x00);
    EXPECT_EQ(message.getRawData()[10], 0x05);
    EXPECT_EQ(message.getRawData()[60], 0xF7);
}

TEST(ModeDump, WidthsAndModeCodes)
{
    auto mode = modeWithAllControls(4, 2, 10);
    controlOf(mode, 2).setProperty(idType, 12, nullptr).setProperty(idValue, 300, nullptr);
    controlOf(mode, 3).setProperty(idType, 13, nullptr);
    controlOf(mode, 4).setProperty(idType, 14, nullptr).setProperty(idValue, 16383, nullptr);

    ModeDumpBytes out;
    writeModeSettingsDump(mode, 1, 4115, out);
    EXPECT_EQ(out[5], 0x13);
    EXPECT_EQ(out[9], 0x05); // "USER 1" built on "KTV"
    const std::vector<juce::uint8> values(out.begin() + 11, out.begin() + 22);
    // 300 in two bytes, three reserved zeros, 16383 in four, then position 5 (one byte).
    EXPECT_EQ(values, (std::vector<juce::uint8> { 0x02, 0x2C, 0, 0, 0, 0, 0, 0x7F, 0x7F, 5, 6 }));

    struct Case { int id; int basedOnId; juce::uint8 code; };
    const Case cases[] = { { 1, 1, 0x00 }, { 2, 1, 0x01 }, { 3, 1, 0x02 }, { 4, 3, 0x06 }, { 5, 1, 0x08 },
                           { 9, 2, 0x01 }, { 1, 0, 0x7F } };
    for (const auto& c : cases)
    {
        writeModeSettingsDump(modeWithAllControls(c.id, c.basedOnId, 10), 1, 4142, out);
        EXPECT_EQ(out[9], c.code) << c.id << " " << c.basedOnId;
    }

    // No mode node at all: code 00 and no values.
    writeModeSettingsDump(juce::ValueTree(), 1, 4142, out);
    EXPECT_EQ(out[9], 0);
    for (int i = 11; i < 60; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)], 0) << "byte " << i;
}

TEST(ModeDump, WideTypesNeverReachTheEndMarker)
{
    // Four bytes per value overflows the 49 value bytes long before the map ends.
    for (int type : { 14, 13, 12, 200 })
    {
        auto mode = modeWithAllControls(1, 1, type);
        for (auto c : mode)
            c.setProperty(idValue, 0x0FFFFFFF, nullptr);
        ModeDumpBytes out;
        out.fill(0xAA);
        writeModeSettingsDump(mode, 1, 4142, out);
        EXPECT_EQ(out[60], 0xF7) << type;
        for (int i = 1; i < 60; ++i)
            EXPECT_LT(out[static_cast<size_t>(i)], 0x80) << "type " << type << " byte " << i;
    }

    // With type 14 the twelfth value (map position 13, bytes 55-58) is the
    // last that fits; the next would cross byte 60 and ends the dump.
    auto mode = modeWithAllControls(1, 1, 14);
    ModeDumpBytes out;
    writeModeSettingsDump(mode, 1, 4142, out);
    EXPECT_EQ(out[58], 13);
    EXPECT_EQ(out[59], 0);
}

TEST(ModeDump, LayoutNumbersAtTheEndsOfIntStayInTheMessage)
{
    // Any number a file holds, at both ends of int, in every number the dump reads.
    for (const juce::var& n : { juce::var(2147483647), juce::var(-2147483647 - 1), juce::var("99999999999999999999") })
    {
        SCOPED_TRACE(n.toString().toStdString());
        for (const auto& property : { idType, idId3, idSt, idEd, idIunit, idBasedOnId })
        {
            SCOPED_TRACE(property.toString().toStdString());
            auto mode = modeWithAllControls(1, 1, 10);
            mode.setProperty(idBasedOnId, property == idBasedOnId ? n : juce::var(1), nullptr);
            for (auto c : mode)
            {
                c.setProperty(idKind, "knob", nullptr);
                if (property != idType)
                    c.setProperty(property, n, nullptr);
            }
            // A type only on the first value: an ordinary control follows it.
            if (property == idType)
                mode.getChild(0).setProperty(idType, n, nullptr);
            ModeDumpBytes out;
            out.fill(0xAA);
            writeModeSettingsDump(mode, 1, 4142, out);
            EXPECT_EQ(out[60], 0xF7);
            for (int i = 1; i < 60; ++i)
                EXPECT_LT(out[static_cast<size_t>(i)], 0x80) << "byte " << i;
        }
    }
}
