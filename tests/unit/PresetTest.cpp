/*
 * Checks the stored preset against the tables and converters that read it, from its structure
 * through its byte positions in the two dumps to the round trip of its values. The tree is nested
 * as slot, section and control, with the shared parameters in section 0 and the modes in sections
 * 1 to 5. displayToCard and cardToDisplay rebuild the two conversions with their own defaults, and
 * interfaceSteps supplies the display values pushed through them. The tests share no tree, since
 * each one parses the asset again; interfaceSteps is cached and read-only.
 */
#include "device/Constants.h"
#include "device/Converters.h"
#include "device/ReplyParser.h"
#include "device/SendQueue.h"
#include "device/AssetLocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace NsVexlo;

namespace
{
const char* const kPreset = "Vexlo/preset/preset.xml";

juce::ValueTree loadPreset()
{
    // Text that does not parse gives an invalid tree instead of an error. Such a tree has no
    // children, so a loop over it would run zero times, which is what the isValid() assertions in
    // the tests rule out.
    return juce::ValueTree::fromXml(readAssetAsString(kPreset, false));
}

bool isSharedControl(int id)
{
    // Ids count from 1 and the table from 0, so id must lie in 1 to kParamCount.
    return isSharedParamNumber(kParamNumbers[id - 1]);
}

// Every node below a slot: section 0 first, then the modes, as the tree holds them.
std::vector<juce::ValueTree> sectionsOf(const juce::ValueTree& slot)
{
    // The vector holds handles to the same nodes, not copies. Returning it by value keeps the
    // nodes alive in a range-for even when the slot passed in is a temporary, as it is in
    // forEachControl.
    std::vector<juce::ValueTree> out;
    for (int i = 0; i < slot.getNumChildren(); ++i)
        out.push_back(slot.getChild(i));
    return out;
}

// Hands fn the two parents along with the control, because the control alone does not tell its
// mode. A return or a failed ASSERT inside fn ends that one call; the walk then goes on with the
// next control.
template <typename Fn>
void forEachControl(const juce::ValueTree& root, Fn&& fn)
{
    for (int s = 0; s < root.getNumChildren(); ++s)
        for (const auto& section : sectionsOf(root.getChild(s)))
            for (int c = 0; c < section.getNumChildren(); ++c)
                fn(root.getChild(s), section, section.getChild(c));
}

juce::String where(const juce::ValueTree& slot, const juce::ValueTree& section, const juce::ValueTree& control)
{
    // The same control id recurs across modes and slots, so it takes all three ids to point at one
    // node.
    return "slot " + slot[idId].toString() + " section " + section[idId].toString() + " control "
           + control[idId].toString();
}

// Value width in the mode dump and the dumps the card sends.
int widthOf(const juce::ValueTree& control)
{
    const int type = control.getProperty(idType, 0);
    // Type 10 gives 1 byte, type 12 gives 2 and type 14 gives 4. A control without a type counts
    // as type 0 and takes one byte.
    return type < 11 ? 1 : type - 10;
}

// Parameter slots of the outgoing and incoming mode dump, in value order.
const int kModeDumpMap[40] = { 0,  0,  18, 14, 15, 43, 44, 16, 17, 20, 21, 22, 23, 24,
                               25, 26, 28, 27, 29, 30, 32, 34, 33, 31, 45, 39, 40, 41,
                               47, 48, 46, 0,  0,  0,  0,  0,  0,  0,  0,  38 };

juce::ValueTree childWithNrpn(const juce::ValueTree& node, int nrpn)
{
    // Gives an invalid tree when no child carries the number, so callers assert isValid() before
    // they read a width from it. Dump maps hold parameter slots, which callers first turn into
    // numbers with kParamNumbers[p - 1].
    return node.getChildWithProperty(idNrpn, nrpn);
}

//==============================================================================
// Card value of a display value on its way out: the control's converter,
// undone 7-bit grouping, then the index snapping of the gain and level knobs.
int displayToCard(const juce::ValueTree& control, float display)
{
    const int g = controlDisplayToDevice(control, display);
    // The converter's result keeps one 7-bit group in each byte; this closes the gaps. A value of
    // 300 is 0x022C in grouped form: 0x2C is 44, the next group is 2, and 44 + 2 * 128 gives 300
    // again.
    int card = (g & 0x7F) | (((g >> 8) & 0x7F) << 7) | (((g >> 16) & 0x7F) << 14) | (((g >> 24) & 0x7F) << 21);
    // For a control with a value table the card number is an index, not the value itself. A gain
    // of 30 goes out as 17 in SendQueueTest, the same position that 30 has in the gain list of
    // interfaceSteps.
    if (const auto table = valueTableFor(control[idId]))
        card = nearestTableIndex(card, table.entries, table.size, -1);
    return card;
}

// Display value of a card value as a reply stores it. A reading that is not
// finite (a level of 0) stands for the control's off value.
float cardToDisplay(const juce::ValueTree& control, int card)
{
    const int id = control[idId];
    int v = card;
    // The clamp makes a card value past the end read the last entry, and a negative one the first,
    // instead of memory outside the table.
    if (const auto table = valueTableFor(id))
        v = table.entries[juce::jlimit(0, table.size - 1, card)];

    const bool linear = control.getProperty(idLinear, true);
    const int iunit = control.getProperty(idIunit, 1);
    // A linear control is scaled from its own range properties; the others use the function stored
    // for their id, so id must be at least 1 here.
    float r = linear ? stepToRange(control)(v) : kToDisplay[id - 1](v);
    // The floor comes before the division by iunit, and the order matters: 12.7 with an iunit of
    // 10 becomes 12 and then 1.2, while dividing first would leave 1.
    if (! static_cast<bool>(control.getProperty(idRound, true)))
        r = std::floor(r);
    r /= static_cast<float>(iunit);
    // Floor and division both keep an infinity or a NaN as it is, so one test at the end covers
    // the whole calculation.
    return std::isfinite(r) ? r : static_cast<float>(control.getProperty(idOff, 0.0f));
}

//==============================================================================
// The display values each control takes from the interface: the knobs' ranges
// and intervals (with their snapping below the thresholds), the values that
// switches, buttons and popups write, and the requests' codes.
struct Steps
{
    std::vector<float> values;
    // Half of this is the error the round-trip test accepts: 1.5 for the gains, 0.05 for a knob
    // with steps of 0.1.
    float step = 1.0f;
    bool cardGrid = false; // the knob stores only values the card can hold
    // Read only when cardGrid is set. values starts out empty then, and the round-trip test fills
    // it with the displays of card values 0 to 127 that lie between these two limits, both
    // included.
    float gridLow = 0.0f, gridHigh = 0.0f;
};

std::vector<float> range(float low, float high, float step)
{
    std::vector<float> out;
    // Rounding the count keeps the last step: 9 / 0.1f may come out slightly under 90, and
    // truncation would then drop the 10. Computing low + k * step also avoids the error that
    // repeated adding would build up.
    const int n = juce::roundToInt((high - low) / step);
    for (int k = 0; k <= n; ++k)
        out.push_back(low + static_cast<float>(k) * step);
    return out;
}

std::vector<float> join(std::vector<float> a, const std::vector<float>& b)
{
    for (float v : b)
        a.push_back(v);
    return a;
}

Steps of(std::vector<float> values, float step = 1.0f)
{
    return { std::move(values), step };
}

Steps grid(float low, float high)
{
    Steps s;
    s.cardGrid = true;
    s.gridLow = low;
    s.gridHigh = high;
    return s;
}

const std::map<int, Steps>& interfaceSteps()
{
    // Built on the first call and shared afterwards. The keys are control ids and run from 1 to 58
    // without a gap; a control whose id has no row fails the round-trip test.
    static const std::map<int, Steps> steps = [] {
        const auto onOff = of({ 0, 127 });
        const auto flag = of({ 0, 1 });
        // 28 values: -30, then -18 to 60 in threes. Nothing lies between -30 and -18, so that jump
        // is wider than the step of 3 given for the tolerance.
        const auto gain = of(join({ -30 }, range(-18, 60, 3)), 3);
        // Coarse steps of 3 up to -21, then single steps from -18. The step stays at the default
        // 1, so the tolerance is 0.5 in the coarse part too.
        const auto level = of(join(range(-30, -21, 3), range(-18, 6, 1)));
        // Two runs of 13 values; 13, 14 and 15 are left out.
        const auto key = of(join(range(0, 12, 1), range(16, 28, 1)));
        const auto eq = of(range(-15, 15, 1));
        const auto percent = of(range(0, 100, 1));
        std::map<int, Steps> m {
            { 1, gain },        { 2, gain },         { 3, level },
            { 4, of({ 0, 1, 4 }) },                  { 5, level },
            { 6, of({ 64, 1, 2, 4, 16, 32, 8 }) },   { 7, level },
            { 8, of({ 0, 1, 2, 4, 5, 6, 8, 9, 10 }) },
            { 9, flag },        { 10, of({ -48, -18 }) },
            { 11, flag },       { 12, of(range(0, 127, 1)) },
            { 13, of(range(-46, 12, 1)) },
            { 14, of(range(1, 10, 0.1f), 0.1f) }, { 15, of(range(-24, 0, 1)) },
            { 16, of(range(20, 1000, 1)) },       { 17, of(range(8, 20, 0.1f), 0.1f) },
            { 18, onOff },      { 19, of({ 50, 99 }) }, { 20, onOff },
            { 21, eq },         { 22, eq },          { 23, eq },
            { 24, onOff },      { 25, percent },     { 26, onOff },
            { 27, grid(1, 11) },                     { 28, of(range(-128, -1, 1)) },
            { 29, of(range(0, 18, 1)) },             { 30, onOff },
            { 31, percent },    { 32, percent },     { 33, of(range(0, 1000, 1)) },
            { 34, of(range(480, 14000, 1)) },        { 35, of(range(-6, 6, 1)) },
            { 36, flag },       { 37, of(range(0, 127, 1)) },
            { 38, percent },    { 39, flag },        { 40, key },
            { 41, of(range(1, 5, 1)) },              { 42, onOff },
            { 43, onOff },      { 44, onOff },       { 45, flag },
            { 46, percent },    { 47, of(range(1, 5, 1)) }, { 48, key },
            { 49, of(range(0, 9, 1)) },              { 50, onOff },
            { 51, grid(100, 500) },                  { 52, grid(100, 2000) },
            { 53, of(join(range(-30, -6, 1), { -33, -36, -39, -42, -48 })) },
            { 54, of({ 0, 1, 2 }) },                 { 55, of({ 0 }) },
            { 56, of(range(0, 8, 1)) },              { 57, of(range(0, 8, 1)) },
            { 58, of(range(0, 9, 1)) },
        };
        return m;
    }();
    return steps;
}

} // namespace

//==============================================================================
TEST(Preset, HasThreeSlotsWithSectionAndFiveModes)
{
    const auto root = loadPreset();
    ASSERT_TRUE(root.isValid());
    ASSERT_GE(root.getNumChildren(), 3);
    EXPECT_EQ(root["ver"].toString(), kPresetVersion);
    // The default lies outside 1 to 5, so a missing mode property fails just like a wrong one.
    EXPECT_TRUE(isInRange1to5(root.getProperty(idMode, -99999)));

    // A multiset keeps duplicates, so ids 1, 2, 2, 3 fail where a set would accept them. Together
    // with the comparison below it also limits the slots to exactly three.
    std::multiset<int> slotIds;
    for (int s = 0; s < root.getNumChildren(); ++s)
        slotIds.insert(root.getChild(s).getProperty(idId, -1));
    EXPECT_EQ(slotIds, (std::multiset<int> { 1, 2, 3 }));

    for (int slotId = 1; slotId <= 3; ++slotId)
    {
        const auto slot = root.getChildWithProperty(idId, slotId);
        std::multiset<int> sectionIds;
        for (const auto& section : sectionsOf(slot))
            sectionIds.insert(section.getProperty(idId, -1));
        EXPECT_EQ(sectionIds, (std::multiset<int> { 0, 1, 2, 3, 4, 5 })) << "slot " << slotId;

        for (int m = 1; m <= 5; ++m)
        {
            const auto mode = slot.getChildWithProperty(idId, m);
            // Modes 4 and 5 may name any base from 1 to 3, while the first three must name
            // themselves. The default -1 makes a missing property fail.
            const int basedOn = mode.getProperty(idBasedOnId, -1);
            EXPECT_TRUE(isWithin(basedOn, 1, 3)) << "slot " << slotId << " mode " << m;
            if (m <= 3)
            {
                EXPECT_EQ(basedOn, m) << "a factory mode is built on itself";
            }
            EXPECT_EQ(mode[idName].toString(), kModeNames[m - 1]);
            EXPECT_TRUE(mode.hasProperty(idComment)) << "slot " << slotId << " mode " << m;
        }
    }
}

TEST(Preset, EveryControlLivesWhereItIsLookedUp)
{
    const auto root = loadPreset();
    ASSERT_TRUE(root.isValid());
    for (int s = 0; s < root.getNumChildren(); ++s)
    {
        for (const auto& section : sectionsOf(root.getChild(s)))
        {
            const bool shared = static_cast<int>(section[idId]) == 0;
            std::multiset<int> ids, expected;
            for (int c = 0; c < section.getNumChildren(); ++c)
                ids.insert(section.getChild(c).getProperty(idId3, -1));
            // Splits the ids in two: section 0 must hold exactly the shared ones and each mode
            // exactly the rest. A control in the wrong section shows up as one id too many there
            // and one too few where it belongs.
            for (int id = 1; id <= kParamCount; ++id)
                if (isSharedControl(id) == shared)
                    expected.insert(id);
            EXPECT_EQ(ids, expected) << "slot " << root.getChild(s)[idId].toString() << " section "
                                     << section[idId].toString();
        }
    }
}

TEST(Preset, ControlsStateEveryPropertyTheReadersDefaultDifferently)
{
    // Parsed to XML first because the test needs the attribute text as written; the tree built
    // from the same XML serves the property checks further down.
    const auto xml = juce::parseXML(readAssetAsString(kPreset, false));
    ASSERT_NE(xml, nullptr);
    const auto root = juce::ValueTree::fromXml(*xml);

    // The raw text of "nrpn" must be plain decimal: "0x7B71" would read as 0.
    int checked = 0;
    for (auto* slot : xml->getChildIterator())
        for (auto* section : slot->getChildIterator())
            for (auto* control : section->getChildIterator())
            {
                const int id = control->getIntAttribute("id", -1);
                // Must stop the test, since the next line uses id - 1 as a table index.
                ASSERT_TRUE(isWithin(id, 1, kParamCount)) << control->getTagName();
                EXPECT_EQ(control->getStringAttribute("nrpn"), juce::String(kParamNumbers[id - 1]))
                    << "control " << id;
                ++checked;
            }
    // 27 shared controls and 31 in each of five modes make 182 per slot, 546 in all. The count
    // also proves that the loops above really visited the controls.
    EXPECT_EQ(checked, 3 * (27 + 5 * 31));

    // buildControlMessage produces no bytes for types 11 and 13, so a control with one of those
    // could not be sent.
    const std::set<int> types { 6, 9, 10, 12, 14 };
    const std::set<juce::String> kinds { "knob", "fader", "button", "request" };
    forEachControl(root, [&](const juce::ValueTree& slot, const juce::ValueTree& section, const juce::ValueTree& c) {
        const auto at = where(slot, section, c);
        for (const auto& name : { idKind, idType, idLinear, idStart, idEnd, idSt, idEd, idIunit, idRound, idValue,
                                  idDefa, idKeep })
            EXPECT_TRUE(c.hasProperty(name)) << at << " lacks " << name.toString();

        EXPECT_TRUE(types.count(c[idType]) == 1) << at;
        EXPECT_TRUE(kinds.count(c[idKind].toString()) == 1) << at;

        // The send path reads "iunit" as a float, the converters as an int.
        const double iunit = c[idIunit];
        EXPECT_EQ(iunit, std::floor(iunit)) << at;
        EXPECT_GE(iunit, 1.0) << at;

        // Two- and four-byte replies are looked up in the mode node only.
        if (static_cast<int>(section[idId]) == 0)
        {
            EXPECT_LE(static_cast<int>(c[idType]), 10) << at;
        }
        // A control with keep above 0 is exempt from needing a default. The value -99999 stands
        // for "no default" and so may not be stored as one.
        if (static_cast<int>(c.getProperty(idKeep, 0)) <= 0)
        {
            EXPECT_NE(static_cast<float>(c.getProperty(idDefa, -99999.0f)), -99999.0f) << at << " resets to nothing";
        }
    });

    const auto identity = root.getChild(0).getChildWithProperty(idId, 0).getChildWithProperty(idId3, 55);
    EXPECT_EQ(static_cast<int>(identity[idType]), 6) << "the identity request is the universal message";
}

TEST(Preset, EffectsOfModesBuiltOnChatAreLockedAsTheCardReportsThem)
{
    // A mode dump of a user mode sets "enaQ" on these from its base mode.
    const std::set<int> locked { 30, 31, 32, 33, 34, 38, 39, 40, 41, 45, 46, 47, 48 };
    const auto root = loadPreset();
    for (int s = 0; s < root.getNumChildren(); ++s)
        for (int m = 1; m <= 5; ++m)
        {
            const auto mode = root.getChild(s).getChildWithProperty(idId, m);
            // A mode without a base counts as built on mode 1, hence as locked.
            const bool enabled = static_cast<int>(mode.getProperty(idBasedOnId, 1)) != 1;
            for (int i = 0; i < mode.getNumChildren(); ++i)
            {
                const auto c = mode.getChild(i);
                const int id = c[idId3];
                if (locked.count(id) == 0)
                    continue;
                // A missing enaQ reads as enabled, so a mode built on mode 1 has to state it as
                // false on these controls.
                EXPECT_EQ(static_cast<bool>(c.getProperty(idEnaQ, true)), enabled) << "mode " << m << " control " << id;
                // A locked switch cannot be on.
                if (! enabled && (id == 30 || id == 39 || id == 45))
                {
                    EXPECT_EQ(static_cast<int>(c[idValue]), 0) << "mode " << m << " control " << id;
                }
            }
        }
}

TEST(Preset, ModeDumpValuesFitBetweenHeaderAndEnd)
{
    const auto root = loadPreset();
    for (int s = 0; s < root.getNumChildren(); ++s)
        for (int m = 1; m <= 5; ++m)
        {
            const auto mode = root.getChild(s).getChildWithProperty(idId, m);
            // Outgoing layout: placeholders and shared parameters take one byte.
            int offset = 0;
            // Starts at 1 because the map opens with two placeholders that have no entry before
            // them.
            int previousWidth = 1;
            int incomingOffset = 0;
            for (int p : kModeDumpMap)
            {
                int w = 1;
                if (p >= 1 && ! isSharedParamNumber(kParamNumbers[p - 1]))
                {
                    const auto c = childWithNrpn(mode, kParamNumbers[p - 1]);
                    ASSERT_TRUE(c.isValid()) << "mode " << m << " lacks parameter slot " << p;
                    w = widthOf(c);
                    EXPECT_TRUE(w == 1 || w == 2 || w == 4) << "control " << p;
                    // Values start at byte 9 and may reach byte 59, which gives 51 bytes. The 40
                    // entries take at least one each, so wide values can add no more than 11 bytes
                    // in total.
                    EXPECT_LE(9 + offset + w - 1, 59) << "control " << p << " runs into the end byte";
                    incomingOffset += w;
                }
                else
                {
                    // The card's dump may step over a placeholder by the width of
                    // the entry before it; the two readings agree only after one byte.
                    EXPECT_EQ(previousWidth, 1) << "placeholder after a wide entry in mode " << m;
                    // Adds what the card may step over, whereas offset below adds the
                    // placeholder's single byte. After a two-byte entry the two sums would differ
                    // by one and later values would be read from the wrong place.
                    incomingOffset += previousWidth;
                }
                previousWidth = w;
                offset += w;
            }
            EXPECT_EQ(incomingOffset, offset);
            EXPECT_LE(9 + offset - 1, 59);
        }
}

TEST(Preset, StateDumpValuesAreOneByteAndLeaveTheSwitchByte)
{
    const auto root = loadPreset();
    for (int s = 0; s < root.getNumChildren(); ++s)
    {
        const auto common = root.getChild(s).getChildWithProperty(idId, 0);
        int offset = 0;
        for (int i = 0; i < kDumpParamMapA.size(); ++i)
        {
            const int p = kDumpParamMapA[i];
            int w = 1;
            if (p >= 1)
            {
                const auto c = childWithNrpn(common, kParamNumbers[p - 1]);
                ASSERT_TRUE(c.isValid()) << "section 0 lacks parameter slot " << p;
                w = widthOf(c);
                EXPECT_EQ(w, 1) << "control " << p;
            }
            if (i == kDumpParamMapA.size() - 1)
            {
                // With one byte per entry the offset equals the index, so byte 26 means index 17,
                // a map of 18 entries. A longer or shorter map moves the switch byte and fails
                // here.
                EXPECT_EQ(9 + offset, 26) << "the last entry is the byte of the three switches";
            }
            offset += w;
        }
        // A current-state dump is at most 28 bytes: payload up to byte 26, F7 at 27.
        EXPECT_LE(9 + offset - 1, 26);
        // The switch byte is looked up by these three parameter slots, so section 0 needs a
        // control for each of them.
        for (int slotOfSwitch : { 4, 54, 11 })
            EXPECT_TRUE(childWithNrpn(common, kParamNumbers[slotOfSwitch - 1]).isValid()) << slotOfSwitch;
    }
}

TEST(Preset, EveryStepSurvivesTheTripToTheCardAndBack)
{
    const auto root = loadPreset();
    ASSERT_TRUE(root.isValid());
    const auto& steps = interfaceSteps();
    forEachControl(root, [&](const juce::ValueTree& slot, const juce::ValueTree& section, const juce::ValueTree& c) {
        const auto at = where(slot, section, c);
        const int id = c[idId3];
        const auto found = steps.find(id);
        ASSERT_NE(found, steps.end()) << at;
        const auto& row = found->second;

        std::vector<float> values = row.values;
        // Taken from the interface's step, so a value may shift by up to half a step on the trip
        // but not land nearer to its neighbour.
        float tolerance = row.step / 2.0f;
        if (row.cardGrid)
        {
            // Such a knob stores display(card(v)), so its steps are the card's grid.
            for (int card = 0; card <= 127; ++card)
            {
                const float d = cardToDisplay(c, card);
                if (d >= row.gridLow && d <= row.gridHigh)
                    values.push_back(d);
            }
            // These values came out of cardToDisplay, so they should return nearly unchanged; the
            // small margin is for float error.
            tolerance = 0.001f;
            ASSERT_FALSE(values.empty()) << at;
        }

        // Both limits are taken before the stored values join the list; otherwise a value or
        // default outside the range would widen it and pass its own check.
        const float low = *std::min_element(values.begin(), values.end());
        const float high = *std::max_element(values.begin(), values.end());
        for (const auto& name : { idValue, idDefa })
        {
            const float v = c[name];
            EXPECT_TRUE(low - tolerance <= v && v <= high + tolerance) << at << " " << name.toString() << " " << v;
            values.push_back(v);
        }
        // These may lie outside the interface's range, so they are not compared with low and high,
        // but they still have to survive the trip.
        for (const auto& name : { idOff, idLast })
            if (c.hasProperty(name))
                values.push_back(c[name]);
        if (id == 27)
            values.push_back(c[idEnd]); // stored at the fader's top

        const int type = c[idType];
        // Seven bits fit in a byte: two bytes reach 2^14 - 1 = 16383, four reach 2^28 - 1, and one
        // reaches 127.
        const int widthLimit = type == 12 ? 16383 : (type == 14 ? (1 << 28) - 1 : 127);
        // A plain assignment would share the node, and setting the value in the loop would then
        // change the control under test. The deep copy keeps c as loaded.
        auto queued = c.createCopy();
        for (float d : values)
        {
            const int card = displayToCard(c, d);
            const float back = cardToDisplay(c, card);
            // Sending the value just read back must give the same card number; if it did not, a
            // knob would drift a little with each exchange.
            const int again = displayToCard(c, back);
            if (card > widthLimit || again != card || std::abs(back - d) > tolerance)
            {
                ADD_FAILURE() << at << ": " << d << " -> " << card << " -> " << back << " -> " << again;
                return;
            }
            // The send path, the dumps and the replies each have their own
            // defaults; with every property stated they must agree.
            queued.setProperty(idValue, d, nullptr);
            const int sent = controlCardValue(queued);
            const float parsed = controlDeviceToDisplay(c, static_cast<unsigned int>(card));
            // The margin grows with the value: 0.1 at a display of 1000, but never under 0.0001,
            // so results near 0 still have room for float error.
            if (sent != card || std::abs(parsed - back) > 0.0001f * juce::jmax(1.0f, std::abs(back)))
            {
                ADD_FAILURE() << at << ": " << d << " sends " << sent << " against " << card << ", reads back "
                              << parsed << " against " << back;
                return;
            }
        }
    });
}

TEST(Preset, BoostStaysBelowTheGroupedRange)
{
    // The boost fader rounds its value through the card value in 7-bit
    // groups, which equals the plain value only below 128.
    const auto mode = loadPreset().getChild(0).getChildWithProperty(idId, 2);
    const auto boost = mode.getChildWithProperty(idId3, 29);
    ASSERT_TRUE(boost.isValid());
    // At 128 the groups would come out as 0x0100, which is 256 as a plain number; up to 127 both
    // forms are the same.
    for (float d : range(0, 18, 1))
        EXPECT_LT(controlDisplayToDevice(boost, d), 128) << d;
}
