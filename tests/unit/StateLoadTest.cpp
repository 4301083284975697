/*
 * Tests how the host's state is made from the preset and a stored tree, and how it goes back to
 * the settings file. Some tests build small trees of slots, modes and controls and hand them
 * straight to mergeStoredState. Others go through AppSettings and Host in a temporary folder,
 * where the store has to be written before a Host reads it. The mode lives in the global
 * gCurrentMode, so the tests that check it set it first and put it back to 1.
 */
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/ViewHooks.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

namespace
{
// Slots 1..3, each with section 0 and one mode 1 holding the given controls.
juce::ValueTree makeTree(const juce::String& ver, std::initializer_list<juce::NamedValueSet> modeControls,
                         int slots = 3)
{
    juce::ValueTree root("state");
    if (ver.isNotEmpty())
        root.setProperty("ver", ver, nullptr);
    for (int s = 1; s <= slots; ++s)
    {
        juce::ValueTree slot("device");
        slot.setProperty(idId, s, nullptr);
        juce::ValueTree section("section");
        section.setProperty(idId, 0, nullptr);
        slot.appendChild(section, nullptr);
        juce::ValueTree mode("mode");
        mode.setProperty(idId, 1, nullptr);
        for (const auto& props : modeControls)
        {
            juce::ValueTree control("control");
            for (const auto& p : props)
                control.setProperty(p.name, p.value, nullptr);
            mode.appendChild(control, nullptr);
        }
        slot.appendChild(mode, nullptr);
        root.appendChild(slot, nullptr);
    }
    return root;
}

juce::NamedValueSet control(int id, float value)
{
    juce::NamedValueSet s;
    s.set(idId, id);
    s.set(idValue, value);
    return s;
}

// Takes the set by value and returns the changed copy, so calls can be put inside one another and
// the argument stays as it was.
juce::NamedValueSet with(juce::NamedValueSet s, const juce::Identifier& name, const juce::var& v)
{
    s.set(name, v);
    return s;
}

// A step that finds nothing gives an invalid tree, and that gives a void value at the end. So a
// missing slot, mode, control or value all read as void, and as 0 once cast to a number.
juce::var valueOf(const juce::ValueTree& state, int slot, int mode, int id)
{
    return state.getChildWithProperty(idId, slot)
        .getChildWithProperty(idId, mode)
        .getChildWithProperty(idId, id)
        .getProperty(idValue);
}
} // namespace

TEST(StateLoad, MergeRules)
{
    const juce::String now = kPresetVersion;
    // Made anew for each row, because the merge can return the preset's own nodes and change them.
    // It has no version, yet the result is expected to carry the current one.
    const auto preset = [&] {
        return makeTree("", { with(control(10, 1.0f), idKeep, 1), control(11, 2.0f),
                              with(control(12, 3.0f), idKeep, 1), with(control(13, 4.0f), idKeep, 1) });
    };

    struct Row
    {
        const char* name;
        bool presetValid;
        std::function<juce::ValueTree()> saved; // invalid tree: nothing stored
        // slot 1, mode 1: expected values of controls 10..14 (NaN: absent)
        std::array<float, 5> expected;
        juce::String expectedVer;
    };

    const float none = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        { "nothing stored: the preset", true, [] { return juce::ValueTree(); }, { 1, 2, 3, 4, none }, now },
        { "same version: stored values, defaults for unkept controls", true,
          [&] {
              // Control 12 is marked as not kept and has a default, so 9 becomes 12. Control 13 is
              // not kept either but has no default and stays at 6. Control 11 has no mark and
              // counts as kept, and 14 stays though the preset lacks it.
              return makeTree(now, { with(control(10, 7.0f), idKeep, 1), control(11, 8.0f),
                                     with(with(control(12, 9.0f), idKeep, 0), idDefa, 12.0f),
                                     with(control(13, 6.0f), idKeep, 0), control(14, 5.0f) });
          },
          { 7, 8, 12, 6, 5 }, now },
        { "other version: preset, kept controls carry over", true,
          [] {
              // The preset's marks decide here, not the stored ones: 10 is kept and takes 7, while
              // 11 has no mark and stays at the preset's 2. The stored -99999 does not replace 3,
              // nothing is stored for 13, and 14 is left out because the preset has no such
              // control.
              return makeTree("2019.0101", { control(10, 7.0f), control(11, 8.0f), control(12, -99999.0f),
                                             control(14, 5.0f) });
          },
          { 7, 2, 3, 4, none }, now },
        { "stored tree with two children is ignored", true,
          [&] { return makeTree(now, { control(10, 7.0f) }, 2); }, { 1, 2, 3, 4, none }, now },
        { "other version and no usable preset: stored tree as it is", false,
          [] { return makeTree("2019.0101", { control(10, 7.0f) }); }, { 7, none, none, none, none },
          "2019.0101" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto presetTree = row.presetValid ? preset() : juce::ValueTree();
        const auto saved = row.saved();
        const auto xml = saved.isValid() ? saved.createXml() : nullptr;

        const auto state = mergeStoredState(presetTree, xml.get());
        ASSERT_TRUE(state.isValid());
        EXPECT_EQ(state.getProperty("ver").toString(), row.expectedVer);
        for (int i = 0; i < 5; ++i)
        {
            const auto v = valueOf(state, 1, 1, 10 + i);
            if (std::isnan(row.expected[(size_t) i]))
                EXPECT_TRUE(v.isVoid()) << "control " << 10 + i;
            else
                EXPECT_FLOAT_EQ(static_cast<float>(v), row.expected[(size_t) i]) << "control " << 10 + i;
        }
    }
}

TEST(StateLoad, NothingUsableLeavesStateInvalid)
{
    EXPECT_FALSE(mergeStoredState({}, nullptr).isValid());
    const auto twoSlots = makeTree("", {}, 2);
    EXPECT_FALSE(mergeStoredState(twoSlots, nullptr).isValid());
}

TEST(StateLoad, TakingThePresetSharesItsNodes)
{
    const auto preset = makeTree("", { control(10, 1.0f) });
    auto state = mergeStoredState(preset, nullptr);
    // For trees == asks whether both refer to the same node, not whether they look alike. A later
    // change to the state is therefore a change to the preset passed in; a caller who needs it
    // unchanged has to pass a copy.
    EXPECT_TRUE(state == preset);
}

TEST(StateLoad, ModeFromRoot)
{
    struct Row
    {
        juce::var mode;
        int expected;
    };
    // The modes 1, 3 and 5 are taken. For 0, 6 and a missing property the mode stays at the 2 set
    // before each row, a number no accepted row uses, so unchanged and taken cannot be confused.
    const Row rows[] = { { juce::var(), 2 }, { 0, 2 }, { 6, 2 }, { 3, 3 }, { 5, 5 }, { 1, 1 } };
    for (const auto& row : rows)
    {
        gCurrentMode = 2;
        juce::ValueTree root("state");
        if (! row.mode.isVoid())
            root.setProperty(idMode, row.mode, nullptr);
        takeModeFromState(root);
        EXPECT_EQ(gCurrentMode, row.expected) << row.mode.toString();
    }
    gCurrentMode = 1;
}

TEST(StateLoad, HostStoresAndRestoresThroughTheSettingsFile)
{
    vexlo::test::TemporarySettingsFolder folder;
    // Carries the current version, so the Host takes it as stored instead of moving values into
    // the preset.
    const auto stored = makeTree(kPresetVersion, { with(control(10, 42.0f), idKeep, 1) });
    {
        AppSettings settings;
        auto xml = stored.createXml();
        settings.store()->setValue("state", xml.get());
        settings.store()->saveIfNeeded();
    }

    Host host;
    EXPECT_TRUE(host.getState().isEquivalentTo(stored));

    host.getState().getChildWithProperty(idId, 1).getChildWithProperty(idId, 1)
        .getChildWithProperty(idId, 10).setProperty(idValue, 43.0f, nullptr);
    host.saveState();

    // Looks in the subfolders too: one match means that no second store or temporary was left
    // behind.
    const auto files = folder.folder().findChildFiles(juce::File::findFiles, true, "*.conf");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].getFileName(), "Vexlo.conf");
    EXPECT_NE(juce::parseXML(files[0]), nullptr) << "the store is written as XML";

    // Opened while the first Host still exists, so 43 can only have come from the file written by
    // saveState.
    Host again;
    EXPECT_FLOAT_EQ(static_cast<float>(valueOf(again.getState(), 1, 1, 10)), 43.0f);
}

TEST(StateLoad, StateReadAheadIsTheOneTheNextHostTakes)
{
    vexlo::test::TemporarySettingsFolder folder;
    auto stored = makeTree(kPresetVersion, { with(control(10, 42.0f), idKeep, 1) });
    stored.setProperty(idMode, 3, nullptr);
    {
        AppSettings settings;
        auto xml = stored.createXml();
        settings.store()->setValue("state", xml.get());
        settings.store()->saveIfNeeded();
    }
    const auto file = folder.folder().getChildFile("Vexlo.conf");
    const auto bytes = file.loadFileAsString();

    // Dropped unclaimed: nothing changes, and the next Host reads for itself.
    startReadingState();
    dropUnclaimedStateRead();
    EXPECT_EQ(file.loadFileAsString(), bytes);

    gCurrentMode = 1;
    startReadingState();
    {
        Host host;
        EXPECT_TRUE(host.getState().isEquivalentTo(stored));
        EXPECT_EQ(gCurrentMode, 3) << "the mode is taken when the read is claimed";

        // It writes where it read.
        host.getState().getChildWithProperty(idId, 2).getChildWithProperty(idId, 1)
            .getChildWithProperty(idId, 10).setProperty(idValue, 7.0f, nullptr);
        host.saveState();
    }
    gCurrentMode = 1;

    Host again; // no read pending: reads now
    EXPECT_FLOAT_EQ(static_cast<float>(valueOf(again.getState(), 2, 1, 10)), 7.0f);
    EXPECT_EQ(gCurrentMode, 3);
    gCurrentMode = 1;
}

TEST(StateLoad, InvalidStateStoresNothing)
{
    vexlo::test::TemporarySettingsFolder folder;
    Host host;
    // Replaces the Host's state itself. Saving must then leave the key out, so that the next start
    // takes the preset.
    host.getState() = juce::ValueTree();
    host.saveState();
    AppSettings settings;
    EXPECT_EQ(settings.store()->getXmlValue("state"), nullptr);
}

TEST(StateLoad, OtherVersionCarriesValuesBySlotModeAndControlIdNotPosition)
{
    // Preset: slots 1..3 (the first without "id", which reads as 1), each with
    // nodes 0, 1 and 2 holding kept controls 20 and 21.
    const auto makeSlotTree = [](const juce::String& ver, const std::vector<int>& slotOrder,
                                 const std::vector<int>& nodeOrder, const std::vector<int>& controlOrder,
                                 bool stored) {
        juce::ValueTree root("state");
        if (ver.isNotEmpty())
            root.setProperty("ver", ver, nullptr);
        for (int s : slotOrder)
        {
            juce::ValueTree slot("device");
            if (stored || s != 1)
                slot.setProperty(idId, s, nullptr);
            for (int n : nodeOrder)
            {
                juce::ValueTree node("node");
                node.setProperty(idId, n, nullptr);
                for (int c : controlOrder)
                {
                    juce::ValueTree control("control");
                    control.setProperty(idId, c, nullptr);
                    control.setProperty(idKeep, 1, nullptr);
                    // The value spells out where it belongs: slot 3, node 2, control 21 gives 300
                    // + 20 + 21 = 341. No two places share a number, and the preset's -1 shows
                    // wherever nothing was carried over.
                    control.setProperty(idValue, stored ? s * 100 + n * 10 + c : -1, nullptr);
                    node.appendChild(control, nullptr);
                }
                slot.appendChild(node, nullptr);
            }
            root.appendChild(slot, nullptr);
        }
        return root;
    };

    const auto preset = makeSlotTree("", { 1, 2, 3 }, { 0, 1, 2 }, { 20, 21 }, false);
    // All three levels are in another order than in the preset. Matched by position, the first
    // control would get 341 instead of 120.
    const auto saved = makeSlotTree("2019.0101", { 3, 1, 2 }, { 2, 0, 1 }, { 21, 20 }, true);
    const auto xml = saved.createXml();
    const auto state = mergeStoredState(preset, xml.get());

    ASSERT_TRUE(state == preset);
    for (int s = 0; s < 3; ++s)
        for (int n = 0; n < 3; ++n)
            for (int c = 0; c < 2; ++c)
            {
                const auto control = state.getChild(s).getChild(n).getChild(c);
                const int expected = (s + 1) * 100 + n * 10 + 20 + c;
                EXPECT_EQ(static_cast<int>(control[idValue]), expected) << "slot " << s + 1 << " node " << n;
            }
}

TEST(StateLoad, SettingsStoreOptions)
{
    // Read the options only: nothing opens a file until the store is used.
    const auto previous = AppSettings::getFolderOverride();
    // The options are wanted as they are without an override. The earlier one is put back before
    // any store is used, or later tests would work in the wrong folder.
    AppSettings::setFolderOverride({});
    const auto options = AppSettings().getStorageParameters();
    AppSettings::setFolderOverride(previous);

    EXPECT_EQ(options.applicationName, "Vexlo");
    EXPECT_EQ(options.filenameSuffix, ".conf");
    EXPECT_EQ(options.folderName, "Korvel/Vexlo");
    EXPECT_EQ(options.osxLibrarySubFolder, "Application Support");
    EXPECT_TRUE(options.commonToAllUsers);
    EXPECT_EQ(options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_TRUE(options.getDefaultFile().getFullPathName().endsWith("Korvel/Vexlo/Vexlo.conf"));
}

TEST(StateLoad, StoredTreeWithAMissingOrRepeatedSlotIsMendedFromThePreset)
{
    const auto preset = makeTree("", { control(10, 1.0f) });
    // Slots 1, 1, 2: the first slot 1 counts, slot 3 comes from the preset.
    auto saved = makeTree(kPresetVersion, { control(10, 7.0f) }, 2);
    auto repeated = makeTree(kPresetVersion, { control(10, 8.0f) }, 1).getChild(0).createCopy();
    // The ids are now 1, 1, 2. The count of three alone would let the tree pass, so the merge has
    // to look at the ids. Slot 1 is expected to hold 7 from the first and not 8 from the copy.
    saved.addChild(repeated, 1, nullptr);
    ASSERT_EQ(saved.getNumChildren(), 3);

    const auto xml = saved.createXml();
    const auto state = mergeStoredState(preset, xml.get());
    ASSERT_EQ(state.getNumChildren(), 3);
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(static_cast<int>(state.getChild(slot - 1)[idId]), slot);
    EXPECT_FLOAT_EQ(static_cast<float>(valueOf(state, 1, 1, 10)), 7.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(valueOf(state, 2, 1, 10)), 7.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(valueOf(state, 3, 1, 10)), 1.0f);
}

TEST(StateLoad, StoredValuesNoControlCanHoldGoBackToTheirDefaultsAndTheRestIsKept)
{
    const auto preset = makeTree("2025.0321", { with(with(control(1, 1.0f), idDefa, 5.0f), idKeep, 1),
                                                with(with(control(2, 2.0f), idDefa, 6.0f), idKeep, 1),
                                                with(control(3, 3.0f), idKeep, 1), with(control(4, 4.0f), idKeep, 1) });
    const auto number = [](int id, const juce::var& value) {
        auto c = control(id, 0.0f);
        c.set(idValue, value);
        return c;
    };
    // None of the bad values is a finite float: 1e39 is finite as a double but above the largest
    // float, about 3.4e38.
    const auto saved = makeTree(kPresetVersion, {
                                                    with(number(1, "nan"), idDefa, 7.0f), // its own default
                                                    with(number(2, "1e39"), idDefa, "inf"), // the preset's default
                                                    number(3, "-inf"),                      // the preset's value
                                                    number(4, 42.0),                        // kept
                                                    number(5, "inf"),                       // nothing to go back to
                                                    with(with(number(6, 1.0), idKeep, 0), idDefa, "nan"),
                                                });
    // The search for a replacement goes from the stored default to the preset's default and then
    // to the preset's value. Control 1 has its own 7; for 2 the own default is infinite, so the
    // preset's 6 is used and not its value 2; 3 has no default anywhere and gets 3. Control 5 is
    // not in the preset, and 6 is not kept and its default is no number, so both are left without
    // a value and read as 0.
    const std::pair<int, double> expected[] = { { 1, 7.0 }, { 2, 6.0 }, { 3, 3.0 }, { 4, 42.0 }, { 5, 0.0 }, { 6, 0.0 } };

    const auto state = mergeStoredState(preset, saved.createCopy(), true);
    for (const auto& [id, value] : expected)
        EXPECT_EQ(static_cast<double>(valueOf(state, 2, 1, id)), value) << id;

    // The other numbers a control is set to come from the preset, or go.
    const auto other = mergeStoredState(preset, makeTree(kPresetVersion, { with(with(number(1, 1.0), idDefa, "nan"), idLast, "inf"),
                                                                           with(number(9, 1.0), idOff, "-inf") }),
                                        true);
    const auto one = other.getChildWithProperty(idId, 1).getChildWithProperty(idId, 1).getChildWithProperty(idId, 1);
    // The stored default is not a number and the preset has one, 5. The preset has no idLast for
    // this control and no control 9 at all, so those two properties are removed instead.
    EXPECT_EQ(static_cast<double>(one[idDefa]), 5.0);
    EXPECT_FALSE(one.hasProperty(idLast));
    EXPECT_FALSE(other.getChildWithProperty(idId, 1).getChildWithProperty(idId, 1).getChildWithProperty(idId, 9).hasProperty(idOff));

    // Without a usable preset the stored tree is taken as it is, its values mended all the same.
    const auto alone = mergeStoredState(juce::ValueTree(), saved.createCopy(), true);
    EXPECT_EQ(static_cast<double>(valueOf(alone, 1, 1, 1)), 7.0);
    EXPECT_EQ(static_cast<double>(valueOf(alone, 1, 1, 3)), 0.0);
    EXPECT_EQ(static_cast<double>(valueOf(alone, 1, 1, 4)), 42.0);

    // Across a version change such a value is not carried over.
    auto older = saved.createCopy();
    older.setProperty("ver", "2019.0101", nullptr);
    const auto carried = mergeStoredState(preset.createCopy(), older, true);
    // The preset's value 1 stays: neither its default 5 nor the stored default 7 is used across
    // versions.
    EXPECT_EQ(static_cast<double>(valueOf(carried, 1, 1, 1)), 1.0);
    EXPECT_EQ(static_cast<double>(valueOf(carried, 1, 1, 2)), 2.0);
    EXPECT_EQ(static_cast<double>(valueOf(carried, 1, 1, 4)), 42.0);
}

namespace
{
// The languages of the three slots as the view reads them (control 4 of
// section 0 not zero: Chinese).
std::array<bool, 3> slotLanguages(const juce::ValueTree& state)
{
    std::array<bool, 3> chinese {};
    // Slots are found by id, so their order does not matter. A missing slot or control gives the
    // default 0 and counts as not Chinese.
    for (int slot = 1; slot <= 3; ++slot)
        chinese[static_cast<size_t>(slot - 1)] = static_cast<int>(state.getChildWithProperty(idId, slot)
                                                                      .getChildWithProperty(idId, 0)
                                                                      .getChildWithProperty(idId, 4)
                                                                      .getProperty(idValue, 0))
                                                 != 0;
    return chinese;
}

// A folder of the two systems' locales, for LOCPATH: the machine need not
// have them installed.
const juce::File& systemLocales()
{
    // Static, so the compiled locales stay until the program ends and are made once, on the first
    // call.
    static const vexlo::test::TemporaryFolder folder;
    static const bool made = [] {
        for (auto* name : { "zh_CN", "en_US" })
        {
            juce::ChildProcess localedef;
            if (! localedef.start(juce::StringArray { "localedef", "-i", name, "-f", "UTF-8",
                                                      folder.child(juce::String(name) + ".UTF-8").getFullPathName() }))
                return false;
            // Waits until the program has closed its output. Left unread, a full pipe could block
            // it, and the exit code belongs to a finished process.
            localedef.readAllProcessOutput();
            if (localedef.getExitCode() != 0)
                return false;
        }
        return true;
    }();
    static const juce::File none;
    return made ? folder.get() : none;
}
} // namespace

// A state that starts from the preset (wholly, or a slot of it) speaks the
// system's language; a language the store holds is kept, on either system.
TEST(StateLoad, LanguageFromThePresetIsTheSystemsAndAStoredOneIsKept)
{
    ASSERT_NE(systemLocales(), juce::File()) << "localedef (Debian's locales) is needed";
    // The preset as a store holds it, with a language chosen; one slot may
    // be the copy of another (a store the start mends from the preset) or
    // missing (fewer than three: the preset wins).
    const auto storedPreset = [](bool chinese, const juce::String& ver, int copiedOver = 0, int missing = 0) {
        auto tree = readPresetTree();
        tree.setProperty("ver", ver, nullptr);
        // Each slot is a handle to the node in the tree, so the setting reaches the tree although
        // the loop variable is a copy.
        for (auto slot : tree)
            slot.getChildWithProperty(idId, 0).getChildWithProperty(idId, 4).setProperty(idValue, chinese ? 1 : 0,
                                                                                        nullptr);
        if (copiedOver > 0)
        {
            const auto gone = tree.getChildWithProperty(idId, copiedOver);
            // The place is taken before the removal. With the slots in order and copiedOver 3 the
            // ids become 1, 2, 1: still three slots, but one repeated and one absent.
            const int at = tree.indexOf(gone);
            tree.removeChild(gone, nullptr);
            tree.addChild(tree.getChildWithProperty(idId, copiedOver == 1 ? 2 : 1).createCopy(), at, nullptr);
        }
        // The usual 0 is the id of no slot, and removing a node that is not there changes nothing.
        tree.removeChild(tree.getChildWithProperty(idId, missing), nullptr);
        return tree.toXmlString();
    };
    const juce::String now = kPresetVersion;
    using Languages = std::array<bool, 3>;
    struct Row
    {
        const char* name;
        const char* locale;
        bool readAhead; // the application's start reads the state on a thread of its own
        std::function<void(const juce::File& store)> makeStore;
        Languages expected;
    };
    // Returns a function instead of writing at once, as the folder that is to hold the store is
    // made only when the row runs. The value is set as text, so it can be something that is no
    // tree at all.
    const auto storedState = [](const juce::String& xml) {
        return [xml](const juce::File&) {
            AppSettings settings;
            settings.store()->setValue("state", xml);
            settings.store()->saveIfNeeded();
        };
    };
    const auto nothing = [](const juce::File&) {};
    // Two stored slots are too few, so the whole preset is used and all three slots follow the
    // system. With slot 3 copied over, the stored ids are 1, 2, 1: slots 1 and 2 keep their
    // English and slot 3, taken from the preset, turns Chinese. Across versions the same holds for
    // slot 2, because the preset's slot finds no stored value to take over.
    const Row rows[] = {
        { "no store, Chinese system", "zh_CN.UTF-8", false, nothing, { true, true, true } },
        { "no store, Chinese system, read ahead", "zh_CN.UTF-8", true, nothing, { true, true, true } },
        { "no store, English system", "en_US.UTF-8", true, nothing, { false, false, false } },
        { "unreadable store file, Chinese system", "zh_CN.UTF-8", true,
          [](const juce::File& store) { store.replaceWithText("not a store"); }, { true, true, true } },
        { "stored state not a tree, Chinese system", "zh_CN.UTF-8", false, storedState("not a tree"), { true, true, true } },
        { "stored English of two slots, Chinese system", "zh_CN.UTF-8", false,
          storedState(storedPreset(false, now, 0, 3)), { true, true, true } },
        { "stored English, Chinese system", "zh_CN.UTF-8", true, storedState(storedPreset(false, now)),
          { false, false, false } },
        { "stored Chinese, English system", "en_US.UTF-8", true, storedState(storedPreset(true, now)),
          { true, true, true } },
        { "stored English with slot 3 missing, Chinese system", "zh_CN.UTF-8", false,
          storedState(storedPreset(false, now, 3)), { false, false, true } },
        { "stored English of another version with slot 2 missing, Chinese system", "zh_CN.UTF-8", false,
          storedState(storedPreset(false, "2024.0101", 2)), { false, true, false } },
        { "stored Chinese of another version, English system", "en_US.UTF-8", false,
          storedState(storedPreset(true, "2024.0101")), { true, true, true } },
    };

    viewHooks() = {};
    viewHooks().showMessage = [](const juce::String&, const juce::String&) {};
    for (const auto& row : rows)
    {
        vexlo::test::TemporarySettingsFolder folder;
        row.makeStore(folder.folder().getChildFile("Vexlo.conf"));

        const vexlo::test::ScopedEnv path("LOCPATH", systemLocales().getFullPathName());
        // LC_ALL outranks the other locale variables, so the machine's own settings play no part.
        // Both variables have to be set before the read ahead starts and last to the end of the
        // row.
        const vexlo::test::ScopedEnv all("LC_ALL", row.locale);
        if (row.readAhead)
            startReadingState();
        Host host;
        EXPECT_EQ(slotLanguages(host.getState()), row.expected) << row.name;
        // The store's warning, if any, arrives before the next row.
        vexlo::test::runLoopUntil([] { return false; }, 50);
    }
    viewHooks() = {};
}
