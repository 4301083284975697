/*
 * Checks the jingle library on disk: the fingerprint that names a stored file, the rules for
 * jingle names, and the scan that brings the slots into order. A scan settles on one jingle for a
 * slot, renames its file to the fingerprint, fills empty slots from the factory folder and reports
 * through the size table and the caption hook. The fixture gives each slot a factory file as many
 * bytes long as the slot's number, so a recorded size hints at where a jingle came from.
 */
#include "device/JingleLibrary.h"
#include "device/ViewHooks.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

using namespace NsVexlo;

namespace
{
juce::MemoryBlock bytesOf(const char* text) { return { text, std::strlen(text) }; }

void writeFile(const juce::File& f, const juce::MemoryBlock& content)
{
    // In a helper, ASSERT_TRUE returns from the helper alone: the test is marked failed but goes
    // on.
    ASSERT_TRUE(f.getParentDirectory().createDirectory());
    ASSERT_TRUE(f.replaceWithData(content.getData(), content.getSize()));
}

void writeFile(const juce::File& f, const char* text) { writeFile(f, bytesOf(text)); }

// The fingerprint written out the slow, obvious way.
int referenceFingerprint(const juce::MemoryBlock& bytes, int multiplier, double start)
{
    double acc = start;
    // Each byte is taken as unsigned, 0 to 255, since a signed char would turn 0xFF into -1 and
    // change the sine.
    for (size_t i = 0; i < bytes.getSize(); ++i)
        acc = std::sin(multiplier * (acc + std::sin(static_cast<double>(static_cast<juce::uint8>(bytes[i])))));
    // After one byte or more acc lies between -1 and 1, so the result is at most 10000000 and fits
    // an int. With no bytes it would be the scaled start value, so this needs some content.
    return static_cast<int>(std::fabs(10000000.0 * acc));
}

juce::StringArray namesIn(const juce::File& folder, int what)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(what, false, "*"))
        names.add(f.getFileName());
    names.sort(false);
    return names;
}

class JingleScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folders = jingleFoldersUnder(tmp.child("Korvel"), tmp.child("factory"));
        // The table is shared by the process; zeroed here, a size seen later was written during
        // this test.
        gJingleSizes.fill(0);
        // One distinct factory jingle per slot.
        for (int n = 1; n <= kJingleSlotCount; ++n)
            writeFile(factorySlot(n).getChildFile("Tone " + juce::String(n) + ".mp3"),
                      juce::String::repeatedString("f", n).toRawUTF8());
    }

    void TearDown() override { viewHooks() = {}; }

    bool scan(bool reset)
    {
        // captions is not cleared between scans: a slot that a later scan does not report keeps
        // the name from the earlier one, which the reset test uses.
        viewHooks().setPadCaption = [this](int slot, const juce::String& name) { captions[slot] = name; };
        return scanJingleLibrary(reset, folders);
    }

    juce::File factorySlot(int n) const { return folders.factory.getChildFile(juce::String(n)); }
    juce::File slot(int n) const { return folders.working.getChildFile(juce::String(n)); }

    vexlo::test::TemporaryFolder tmp;
    JingleFolders folders;
    std::map<int, juce::String> captions;
};
} // namespace

//==============================================================================
TEST(JingleFingerprint, FixedInputs)
{
    // For a, b and c the running value is roughly 0.908, 0.844 and -0.450; the last, without its
    // sign and times ten million, gives 4495801.
    EXPECT_EQ(fingerprintBytes(bytesOf("abc"), 3, 0.0), 4495801);
    // A single zero byte: sin(3 * (0 + sin(0))) is 0.
    EXPECT_EQ(fingerprintBytes(juce::MemoryBlock(1, true), 3, 0.0), 0);
    EXPECT_EQ(fingerprintBytes(juce::MemoryBlock(), 3, 0.0), 0);
    // An empty sequence returns its start scaled: saturates instead of overflowing.
    EXPECT_EQ(fingerprintBytes(juce::MemoryBlock(), 3, 5000000.0), std::numeric_limits<int>::max());
    // Converting a NaN to int is undefined in C++, so a fixed 0 is expected instead.
    EXPECT_EQ(fingerprintBytes(juce::MemoryBlock(), 3, std::nan("")), 0);
}

TEST(JingleFingerprint, MatchesTheDirectFormulaOnRandomBytes)
{
    std::mt19937 random(7);
    juce::MemoryBlock bytes(20000);
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = static_cast<char>(random() & 0xFF);

    // 4495801.0 covers carrying on from an earlier fingerprint, as is done for the fill bytes of
    // an imported file.
    for (const auto& [multiplier, start] : std::vector<std::pair<int, double>> { { 3, 0.0 }, { 3, 0.25 },
                                                                                 { 3, 4495801.0 }, { 5, -1.0 } })
        EXPECT_EQ(fingerprintBytes(bytes, multiplier, start), referenceFingerprint(bytes, multiplier, start))
            << multiplier << " " << start;
}

TEST(JingleFingerprint, Files)
{
    vexlo::test::TemporaryFolder tmp;
    writeFile(tmp.child("abc.mp3"), "abc");
    writeFile(tmp.child("empty.mp3"), "");
    tmp.child("folder.mp3").createDirectory();

    // An empty file, a folder with an .mp3 name and a missing file all give 0, so 0 does not tell
    // them apart.
    EXPECT_EQ(fingerprintFile(tmp.child("abc.mp3")), 4495801);
    EXPECT_EQ(fingerprintFile(tmp.child("empty.mp3")), 0);
    EXPECT_EQ(fingerprintFile(tmp.child("folder.mp3")), 0);
    EXPECT_EQ(fingerprintFile(tmp.child("missing.mp3")), 0);

    // Larger than one read buffer: the streamed result equals the whole-block one.
    juce::MemoryBlock big(200000);
    for (size_t i = 0; i < big.getSize(); ++i)
        big[i] = static_cast<char>((i * 31) & 0xFF);
    writeFile(tmp.child("big.mp3"), big);
    EXPECT_EQ(fingerprintFile(tmp.child("big.mp3")), fingerprintBytes(big, 3, 0.0));
}

TEST(JingleNames, OnlyPlainPathComponents)
{
    // This character takes three bytes in UTF-8: 85 of them make 255 and pass, 86 make 258 and do
    // not. The limit counts bytes, not characters.
    const auto han = [](int count) { return juce::String::repeatedString(juce::String::fromUTF8("歌"), count); };
    const auto latin = [](int count) { return juce::String::repeatedString("n", count); };
    for (const auto& good : { juce::String("Song"), juce::String("my song (2)"), juce::String(".hidden"),
                              juce::String("a..b"), juce::String(". a"), juce::String::fromUTF8("歌"),
                              latin(255), han(85) })
        EXPECT_TRUE(isPlainJingleName(good)) << good;
    // The folder listing skips names made only of dots; a folder name has at
    // most 255 bytes.
    for (const auto& bad : { juce::String(""), juce::String("."), juce::String(".."), juce::String("a/b"),
                             juce::String("/abs"), juce::String("..\\up"), juce::String("a\\b"),
                             juce::String("../x"), juce::String("..."), juce::String("...."), juce::String(" "),
                             juce::String(" . "), juce::String(". ."), latin(256), han(86) })
        EXPECT_FALSE(isPlainJingleName(bad)) << bad;

    // The message says what is wrong with the name.
    EXPECT_TRUE(invalidJingleNameMessage("...").contains("only of dots and spaces"));
    EXPECT_TRUE(invalidJingleNameMessage(han(86)).contains("too long"));
    EXPECT_TRUE(invalidJingleNameMessage(han(86)).contains("85 Chinese characters"));
}

TEST(JingleFolders, LinuxRootIsTheUsersApplicationDataFolder)
{
    const auto data = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    const auto f = platformJingleFolders();
#if JUCE_LINUX
    EXPECT_EQ(f.root, data.getChildFile("Korvel"));
    EXPECT_EQ(f.working, data.getChildFile("Korvel/Vexlo/jingles/using"));
    EXPECT_EQ(f.staging, data.getChildFile("Korvel/temp"));
#endif
    // An import refuses a staging folder that is not below the root, so this has to hold on every
    // platform.
    EXPECT_TRUE(f.staging.isAChildOf(f.root));
    EXPECT_TRUE(f.factory.getFullPathName().endsWith("Vexlo/jingles/origin"));

    // The tests run redirected, never in the user's own folder.
    EXPECT_FALSE(currentJingleFolders().working.isAChildOf(data));
}

//==============================================================================
TEST_F(JingleScan, FillsEverySlotFromTheFactoryAndNamesFilesByFingerprint)
{
    ASSERT_TRUE(scan(false));
    for (int n = 1; n <= kJingleSlotCount; ++n)
    {
        const auto content = juce::String::repeatedString("f", n);
        const auto stored = slot(n).getChildFile("Tone " + juce::String(n))
                                .getChildFile(juce::String(fingerprintBytes(bytesOf(content.toRawUTF8()), 3, 0.0)) + ".mp3");
        EXPECT_TRUE(stored.existsAsFile()) << stored.getFullPathName();
        EXPECT_EQ(gJingleSizes[static_cast<size_t>(n - 1)], n);
        EXPECT_EQ(captions[n], "Tone " + juce::String(n));
    }
    // The factory library is only read.
    EXPECT_TRUE(factorySlot(1).getChildFile("Tone 1.mp3").existsAsFile());
}

TEST_F(JingleScan, StoredJingleIsRenamedToItsFingerprintAndKept)
{
    // 7 is not the fingerprint of abc, so the scan has something to rename; 4495801 is the right
    // number.
    writeFile(slot(1).getChildFile("Song/7.mp3"), "abc");
    writeFile(folders.working.getChildFile("loose.mp3"), "x");
    writeFile(folders.working.getChildFile("notes.txt"), "x");

    ASSERT_TRUE(scan(false));
    EXPECT_EQ(namesIn(slot(1), juce::File::findFilesAndDirectories), juce::StringArray { "Song" });
    EXPECT_EQ(namesIn(slot(1).getChildFile("Song"), juce::File::findFiles), juce::StringArray { "4495801.mp3" });
    EXPECT_EQ(gJingleSizes[0], 3);
    EXPECT_EQ(captions[1], "Song");
    EXPECT_FALSE(folders.working.getChildFile("loose.mp3").exists());
    EXPECT_TRUE(folders.working.getChildFile("notes.txt").exists());

    // A second scan finds the name already right and leaves the file alone.
    ASSERT_TRUE(scan(false));
    EXPECT_TRUE(slot(1).getChildFile("Song/4495801.mp3").existsAsFile());
}

TEST_F(JingleScan, FingerprintsWorkedOutAheadNameTheFilesAsTheScanFindsThem)
{
    writeFile(slot(1).getChildFile("Song/7.mp3"), "abc");
    writeFile(slot(2).getChildFile("Other/8.mp3"), "abc");
    startFingerprintingJingles(folders);
    // The work goes on in the background; without this wait the file below could be changed before
    // it was read.
    ASSERT_TRUE(vexlo::test::runLoopUntil([] { return jingleFingerprintsAheadReady(); }, vexlo::test::waitLimitMs()));
    // Changed after its fingerprint was worked out: its new content names it.
    writeFile(slot(2).getChildFile("Other/8.mp3"), "abcd");
    // Set by hand, because a rewrite right after the first write could carry the same time stamp.
    // Months count from 0, so this is January.
    ASSERT_TRUE(slot(2).getChildFile("Other/8.mp3").setLastModificationTime(juce::Time(2020, 0, 1, 0, 0)));

    ASSERT_TRUE(scan(false));
    EXPECT_EQ(namesIn(slot(1).getChildFile("Song"), juce::File::findFiles), juce::StringArray { "4495801.mp3" });
    const auto second = namesIn(slot(2).getChildFile("Other"), juce::File::findFiles);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0], juce::String(fingerprintBytes(bytesOf("abcd"), 3, 0.0)) + ".mp3");
    EXPECT_EQ(gJingleSizes[1], 4);

    // Unclaimed, they are dropped and the next scan works them out itself.
    startFingerprintingJingles(folders);
    // Dropped without waiting for the results; the scan must not depend on them.
    dropUnclaimedJingleFingerprints();
    ASSERT_TRUE(scan(false));
    EXPECT_TRUE(slot(1).getChildFile("Song/4495801.mp3").existsAsFile());
}

TEST_F(JingleScan, KeepsOnlyTheFirstJingleFolderAndTheFirstFile)
{
    writeFile(slot(2).getChildFile("A/1.mp3"), "a");
    writeFile(slot(2).getChildFile("A/2.mp3"), "b");
    writeFile(slot(2).getChildFile("B/3.mp3"), "c");
    // Listing order is up to the file system, so the expected survivors are looked up first
    // instead of assuming A and 1.mp3.
    const auto firstFolder = slot(2).findChildFiles(juce::File::findDirectories, false, "?*")[0];
    const auto firstFile = firstFolder.findChildFiles(juce::File::findFiles, false, "?*.mp3")[0];
    const auto firstContent = firstFile.loadFileAsString();

    ASSERT_TRUE(scan(false));
    EXPECT_EQ(namesIn(slot(2), juce::File::findDirectories), juce::StringArray { firstFolder.getFileName() });
    const auto left = firstFolder.findChildFiles(juce::File::findFiles, false, "*");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].loadFileAsString(), firstContent);
    EXPECT_EQ(captions[2], firstFolder.getFileName());
}

TEST_F(JingleScan, JingleFolderWithoutMp3IsRefilledBesideIt)
{
    writeFile(slot(3).getChildFile("Empty/readme.txt"), "no jingle");

    ASSERT_TRUE(scan(false));
    // A folder without an MP3 does not count as a jingle but is not deleted either; the factory
    // jingle goes next to it.
    EXPECT_EQ(namesIn(slot(3), juce::File::findDirectories), (juce::StringArray { "Empty", "Tone 3" }));
    EXPECT_EQ(captions[3], "Tone 3");
    EXPECT_EQ(gJingleSizes[2], 3);
}

TEST_F(JingleScan, ResetReplacesEverySlotAndLeavesSlotsWithoutFactoryJingle)
{
    writeFile(slot(1).getChildFile("Mine/5.mp3"), "mine");
    writeFile(slot(4).getChildFile("Other/6.mp3"), "other one");
    ASSERT_TRUE(scan(false));
    ASSERT_EQ(captions[4], "Other");
    // The stored text is 9 bytes long, while the factory file of slot 4 has 4, so the slot kept
    // its own jingle.
    ASSERT_EQ(gJingleSizes[3], 9);

    // Slot 4 loses its factory jingle; a second factory file in slot 5 must survive.
    factorySlot(4).getChildFile("Tone 4.mp3").deleteFile();
    writeFile(factorySlot(5).getChildFile("Zed.mp3"), "zzz");

    ASSERT_TRUE(scan(true));
    EXPECT_EQ(namesIn(slot(1), juce::File::findDirectories), juce::StringArray { "Tone 1" });
    EXPECT_EQ(captions[1], "Tone 1");
    EXPECT_TRUE(namesIn(slot(4), juce::File::findDirectories).isEmpty());
    // The slot is emptied, yet caption and size still hold the values of the first scan: a slot
    // without a factory jingle is not reported anew.
    EXPECT_EQ(captions[4], "Other");
    EXPECT_EQ(gJingleSizes[3], 9);
    EXPECT_EQ(namesIn(factorySlot(5), juce::File::findFiles), (juce::StringArray { "Tone 5.mp3", "Zed.mp3" }));
}

TEST_F(JingleScan, AFolderNamedOnlyWithDotsIsLeftWhereItIs)
{
    // The folder listing never shows it: the slot counts as empty.
    writeFile(slot(5).getChildFile(".../1.mp3"), "abc");
    // Both modes, as a reset deletes jingle folders and must pass this one over as well.
    for (const bool reset : { false, true })
    {
        ASSERT_TRUE(scan(reset));
        EXPECT_TRUE(slot(5).getChildFile(".../1.mp3").existsAsFile());
        EXPECT_EQ(captions[5], "Tone 5");
    }
}

TEST_F(JingleScan, WorkingFolderThatIsAFileEndsTheScan)
{
    writeFile(folders.working, "not a folder");
    // 42 is a marker: finding it afterwards shows that the scan gave up before touching the table.
    gJingleSizes.fill(42);

    EXPECT_FALSE(scan(false));
    EXPECT_TRUE(captions.empty());
    EXPECT_EQ(gJingleSizes[0], 42);
}

TEST_F(JingleScan, ShippedFactoryJinglesFillAllSlots)
{
    // The files here are the application's own, so just their names and non-zero sizes are
    // checked.
    folders.factory = platformJingleFolders().factory;
    ASSERT_TRUE(scan(false));
    for (int n = 1; n <= kJingleSlotCount; ++n)
    {
        EXPECT_EQ(captions[n], "Jingle " + juce::String(n));
        EXPECT_GT(gJingleSizes[static_cast<size_t>(n - 1)], 0);
    }
}

TEST_F(JingleScan, RenameRefusesUnsafeNamesAndMovesTheFolder)
{
    writeFile(slot(6).getChildFile("Old/1.mp3"), "x");
    juce::StringArray messages;
    viewHooks().showMessage = [&](const juce::String&, const juce::String& m) { messages.add(m); };

    for (const auto* bad : { "", "..", "../escape", "a/b" })
        EXPECT_FALSE(renameJingle(6, bad, folders)) << bad;
    EXPECT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[0].startsWith("WARNING: "));
    EXPECT_EQ(namesIn(slot(6), juce::File::findDirectories), juce::StringArray { "Old" });
    // "../escape" seen from slot 6 would land in the working folder, so nothing but 6 may be
    // there.
    EXPECT_EQ(namesIn(folders.working, juce::File::findDirectories), juce::StringArray { "6" });

    EXPECT_TRUE(renameJingle(6, "New", folders));
    EXPECT_TRUE(slot(6).getChildFile("New/1.mp3").existsAsFile());
    // Fails without a message, so the count stays at the four from the bad names.
    EXPECT_FALSE(renameJingle(7, "Nothing", folders)); // no jingle in that slot
    EXPECT_EQ(messages.size(), 4);
    // The hook refers to the local messages and has to go before it does.
    viewHooks() = {};
}
