/*
 * Drives the import of an MP3 into one of the numbered slots and checks what ends up on disk, in
 * the size table, on the pad and in the messages. An import runs its checks, pads a copy in the
 * staging folder and stores it in the slot under a number computed from its bytes, replacing the
 * slot's old jingle. The fixture redirects the folders to a temporary tree and hooks messages and
 * captions. Several refused or failed imports are judged by folder snapshots taken before and
 * after.
 */
#include "device/JingleImport.h"
#include "device/ViewHooks.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace NsVexlo;
using vexlo::test::snapshot;

namespace
{
juce::MemoryBlock patterned(size_t size)
{
    juce::MemoryBlock bytes(size);
    // Byte i is (7i + 3) mod 256: 3, 10, 17 and so on. A shorter pattern is a prefix of a longer
    // one, so contents differ in length, not in their common part.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

struct FakePad
{
    juce::String caption;
};

class JingleImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousFolders = currentJingleFolders();
        folders = jingleFoldersUnder(tmp.child("Korvel"), tmp.child("factory"));
        setJingleFoldersOverride(folders);
        gJingleSizes.fill(0);
        viewHooks().showMessage = [this](const juce::String&, const juce::String& m) { messages.add(m); };
        // The slot number is dropped: caption is the last name set on whichever pad.
        viewHooks().setPadCaption = [this](int, const juce::String& name) { pad.caption = name; };
    }

    void TearDown() override
    {
        // The hooks hold a pointer to this fixture and must not outlive it.
        viewHooks() = {};
        setJingleFoldersOverride(previousFolders);
        gJingleSizes.fill(0);
    }

    juce::File source(const juce::String& name, const juce::MemoryBlock& content)
    {
        const auto f = tmp.child("in").getChildFile(name);
        f.getParentDirectory().createDirectory();
        f.replaceWithData(content.getData(), content.getSize());
        return f;
    }

    bool import(int slot, const juce::File& file)
    {
        return importJingleFile(slot, file);
    }

    juce::File slot(int n) const { return folders.working.getChildFile(juce::String(n)); }

    // Expected name number: the file's fingerprint continued over the fill bytes.
    static int nameNumber(const juce::MemoryBlock& content, size_t padded)
    {
        const int fp = fingerprintBytes(content, 3, 0.0);
        // Needed, not a shortcut: the fingerprint of no bytes is its start value scaled up, not
        // the start value itself.
        if (padded == content.getSize())
            return fp;
        // Size 1 padded to 4096 gives 4095 fill bytes; padded must not be below the content size,
        // or the subtraction wraps around.
        juce::MemoryBlock fill(padded - content.getSize());
        fill.fillWith(0x55);
        return fingerprintBytes(fill, 3, static_cast<double>(fp));
    }

    vexlo::test::TemporaryFolder tmp;
    JingleFolders folders, previousFolders;
    juce::StringArray messages;
    FakePad pad;
};
} // namespace

TEST_F(JingleImport, StoresThePaddedCopyUnderTheJinglesName)
{
    struct Case
    {
        size_t size, padded;
    };
    // Sizes round up to the next multiple of 4096, and an exact 4096 gains nothing. All rows go to
    // slot 5 as the same song, so each one after the first also replaces its predecessor.
    for (const auto c : { Case { 1, 4096 }, Case { 4095, 4096 }, Case { 4096, 4096 }, Case { 4097, 8192 } })
    {
        SCOPED_TRACE(c.size);
        const auto content = patterned(c.size);
        ASSERT_TRUE(import(5, source("song.MP3", content)));
        EXPECT_TRUE(messages.isEmpty()) << messages.joinIntoString("|");
        EXPECT_EQ(pad.caption, "song");

        const auto stored = slot(5).getChildFile("song").getChildFile(juce::String(nameNumber(content, c.padded)) + ".mp3");
        EXPECT_EQ(snapshot(slot(5)), (juce::StringArray { "song/", "song/" + stored.getFileName() + " " + juce::String(c.padded) }));

        juce::MemoryBlock data;
        ASSERT_TRUE(stored.loadFileAsData(data));
        EXPECT_EQ(0, std::memcmp(data.getData(), content.getData(), c.size));
        for (size_t i = c.size; i < c.padded; ++i)
            ASSERT_EQ(static_cast<juce::uint8>(data[i]), 0x55) << i;

        // The staging copy stays until the next import.
        EXPECT_EQ(snapshot(folders.staging), juce::StringArray { "song.MP3 " + juce::String(c.padded) });
    }
}

TEST_F(JingleImport, ChecksRunInOrderWithTheirMessages)
{
    struct Case
    {
        const char* name;
        juce::int64 size;
        juce::int32 othersEach; // for each of the eight other slots
        const char* message;    // nullptr: accepted
    };
    // 8 x 1875000 = 15000000 used by the others: 728640 bytes (711K) left.
    const Case cases[] = {
        { "tune.wav", 0, 2000000, "WARNING: MP3 file please!" },
        { "tune.mp3", 1000000, 1875000, "INFO: Memory left: 711K" },
        { "tune.mp3", 728641, 1875000, "INFO: Memory left: 711K" },
        { "tune.mp3", 728640, 1875000, nullptr },
        { "tune.mp3", 0, 2000000, "INFO: Memory left: -265K" }, // over budget already
        { "tune.mp3", 0, 1966330, "INFO: Memory left: -1K" },   // -2000 bytes: truncated toward zero
        { "tune.mp3", 0, 0, "WARNING: Invalid file!" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + " " + juce::String(c.size) + " " + juce::String(c.othersEach));
        // Filled anew for each row, because an accepted import writes its own size into the table.
        gJingleSizes.fill(c.othersEach);
        gJingleSizes[1] = 15728640; // the slot's own jingle is being replaced: it does not count
        messages.clear();

        const bool stored = import(2, source(c.name, patterned(static_cast<size_t>(c.size))));
        EXPECT_EQ(stored, c.message == nullptr);
        EXPECT_EQ(messages, c.message ? juce::StringArray { c.message } : juce::StringArray());
    }
}

TEST_F(JingleImport, MissingFileIsInvalid)
{
    EXPECT_FALSE(import(1, tmp.child("in/gone.mp3")));
    EXPECT_EQ(messages, juce::StringArray { "WARNING: Invalid file!" });
    // Not even the root folder was made: the refusal comes before any writing.
    EXPECT_FALSE(folders.root.exists());
}

TEST_F(JingleImport, SizesAreComparedIn64Bits)
{
    // Sparse: 4 GiB + 10 bytes would read as 10 bytes when cut to 32 bits.
    const auto huge = tmp.child("in/huge.mp3");
    huge.getParentDirectory().createDirectory();
    huge.create();
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), (juce::int64(1) << 32) + 10);

    EXPECT_FALSE(import(1, huge));
    // With all slots at zero the whole budget is left: 15728640 / 1024 = 15360.
    EXPECT_EQ(messages, juce::StringArray { "INFO: Memory left: 15360K" });
    EXPECT_FALSE(folders.root.exists());
}

TEST_F(JingleImport, SecondImportReplacesTheFirstAndStagingHoldsOnlyIt)
{
    ASSERT_TRUE(import(3, source("first.mp3", patterned(10))));
    slot(3).getChildFile("loose.txt").replaceWithText("files directly in the slot folder stay");
    ASSERT_TRUE(import(3, source("second.mp3", patterned(20))));

    const auto n = juce::String(nameNumber(patterned(20), 4096));
    EXPECT_EQ(snapshot(slot(3)), (juce::StringArray { "loose.txt 38", "second/", "second/" + n + ".mp3 4096" }));
    EXPECT_EQ(snapshot(folders.staging), juce::StringArray { "second.mp3 4096" });

    // Same name again with new content: one file in the folder, the new one.
    ASSERT_TRUE(import(3, source("second.mp3", patterned(5000))));
    const auto m = juce::String(nameNumber(patterned(5000), 8192));
    EXPECT_EQ(snapshot(slot(3).getChildFile("second")), juce::StringArray { m + ".mp3 8192" });

    // The size table holds what is stored now.
    EXPECT_EQ(gJingleSizes[2], 8192);
}

TEST_F(JingleImport, SecondSlotIsMeasuredAgainstTheFirstImport)
{
    // Each fits alone; together they exceed the card's memory.
    const auto big = patterned(8 * 1024 * 1024);
    ASSERT_TRUE(import(1, source("first.mp3", big)));
    EXPECT_EQ(gJingleSizes[0], 8 * 1024 * 1024);

    const auto before = snapshot(slot(2));
    EXPECT_FALSE(import(2, source("second.mp3", big)));
    // 8 MiB is already a multiple of 4096, so 15728640 - 8388608 = 7340032 bytes remain, which is
    // 7168K and less than the second file needs.
    EXPECT_EQ(messages, juce::StringArray { "INFO: Memory left: 7168K" });
    EXPECT_EQ(snapshot(slot(2)), before);
    EXPECT_EQ(gJingleSizes[1], 0);
    EXPECT_EQ(pad.caption, "first");
}

TEST_F(JingleImport, UnsafeNamesAreRefusedAndNothingChanges)
{
    ASSERT_TRUE(import(4, source("kept.mp3", patterned(10))));
    const auto before = snapshot(tmp.get());

    // Without .mp3 the first four leave a dot, two dots, three dots and a space; the last holds
    // backslashes, which are ordinary characters in a Linux file name.
    for (const auto* name : { "..mp3", "...mp3", "....mp3", " .mp3", "a\\..\\b.mp3" })
    {
        SCOPED_TRACE(name);
        const auto file = source(name, patterned(10));
        // Taken after the source file is written, and over the whole tree, so an untouched staging
        // folder is part of the check.
        const auto expectedBefore = snapshot(tmp.get());
        messages.clear();
        EXPECT_FALSE(import(4, file));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("WARNING: ")) << messages[0];
        EXPECT_EQ(snapshot(tmp.get()), expectedBefore);
        // Removed again so that the tree can equal the first snapshot at the end.
        file.deleteFile();
    }
    EXPECT_EQ(snapshot(tmp.get()), before);
    EXPECT_EQ(pad.caption, "kept");
}

TEST_F(JingleImport, FailedStoreLeavesTheOldJingleInPlace)
{
    ASSERT_TRUE(import(6, source("old.mp3", patterned(10))));
    const auto before = snapshot(slot(6));

    // A file where the new jingle's folder has to go; this fails even for root.
    slot(6).getChildFile("new").replaceWithText("in the way");
    EXPECT_FALSE(import(6, source("new.mp3", patterned(30))));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error: ")) << messages[0];
    EXPECT_EQ(pad.caption, "old");
    slot(6).getChildFile("new").deleteFile();
    EXPECT_EQ(snapshot(slot(6)), before);
}

TEST_F(JingleImport, ReadOnlySlotFolderLeavesTheOldJingleInPlace)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";

    ASSERT_TRUE(import(7, source("old.mp3", patterned(10))));
    const auto before = snapshot(slot(7));
    // Not recursive: entries can be neither added to nor removed from the slot folder, while the
    // folder of the old jingle stays writable.
    ASSERT_TRUE(slot(7).setReadOnly(true, false));

    EXPECT_FALSE(import(7, source("new.mp3", patterned(30))));
    // Made writable before the assertions, since a failing ASSERT would return and leave a folder
    // that cannot be emptied.
    slot(7).setReadOnly(false, false);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error: ")) << messages[0];
    EXPECT_EQ(snapshot(slot(7)), before);
}

TEST_F(JingleImport, OldJingleThatCannotBeRemovedKeepsTheSlotAsItWas)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";

    // The slot holds a jingle of the new file's name and a second folder that
    // cannot be removed. Both files get the same name number (the fill bytes
    // drive it to the same value), so the old file's bytes are checked too.
    ASSERT_TRUE(import(8, source("same.mp3", patterned(10))));
    const auto locked = slot(8).getChildFile("other/locked");
    ASSERT_TRUE(locked.createDirectory());
    ASSERT_TRUE(locked.getChildFile("f").replaceWithText("x"));
    // Without write permission on its folder, f cannot be deleted, and so neither can the folders
    // above it.
    ASSERT_TRUE(locked.setReadOnly(true, false));
    const auto before = snapshot(slot(8));
    const auto oldFile = slot(8).getChildFile("same").findChildFiles(juce::File::findFiles, false, "*")[0];
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE(oldFile.loadFileAsData(oldBytes));
    messages.clear();

    EXPECT_FALSE(import(8, source("same.mp3", patterned(30))));
    locked.setReadOnly(false, false);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error: ")) << messages[0];
    EXPECT_EQ(snapshot(slot(8)), before);
    juce::MemoryBlock afterBytes;
    ASSERT_TRUE(oldFile.loadFileAsData(afterBytes));
    // The snapshot lists names and sizes, and both may match here. The bytes do differ: at index
    // 10 the old file has the fill 0x55 and the new one 7 * 10 + 3 = 73.
    EXPECT_TRUE(afterBytes == oldBytes);
}

TEST_F(JingleImport, StagingIsClearedOnlyBelowASafeRoot)
{
    const auto outside = tmp.child("outside");
    outside.getChildFile("keep.txt").create();
    const auto file = source("song.mp3", patterned(10));

    for (const auto& [root, staging] : std::vector<std::pair<juce::File, juce::File>> {
             { juce::File(), outside },                  // no root at all
             { juce::File("/"), juce::File("/temp") },    // the file system's root
             { folders.root, outside } })                 // staging not below the root
    {
        // A copy, so the fixture's own folders stay usable for the slot check at the end.
        auto unsafe = folders;
        unsafe.root = root;
        unsafe.staging = staging;
        messages.clear();
        EXPECT_FALSE(importJingleFile(1, file, unsafe));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("Error: ")) << messages[0];
    }
    EXPECT_TRUE(outside.getChildFile("keep.txt").existsAsFile());
    EXPECT_FALSE(slot(1).exists());
}
