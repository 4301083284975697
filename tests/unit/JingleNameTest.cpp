/*
 * Feeds awkward jingle names, such as "~", "..", names with slashes and names too long for the
 * file system, through import, rename and factory refill. Each name must either become exactly one
 * folder inside its slot or be refused with the slot left as it should be. The fixture points HOME
 * and the current folder at temporary folders and compares them with their first snapshots after
 * each name, so a path that escapes is noticed. Messages and pad captions are caught through the
 * global view hooks. A last test checks childNamed on bare paths.
 */
#include "device/JingleImport.h"
#include "device/JingleLibrary.h"
#include "device/ViewHooks.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <stdlib.h>

using namespace NsVexlo;
using vexlo::test::snapshot;

namespace
{
// Joined as text: getChildFile would read a leading "~" as a home folder.
juce::File under(const juce::File& folder, const juce::String& name)
{
    return juce::File(folder.getFullPathName() + "/" + name);
}

// Written in place: replaceWithText goes through a longer temporary name.
bool write(const juce::File& file, const char* text)
{
    // Returns a result instead of asserting, so the caller can stop its own test with ASSERT_TRUE.
    if (! file.getParentDirectory().createDirectory() || ! file.create())
        return false;
    juce::FileOutputStream out(file);
    // The stream opens an existing file at its end, so it is rewound and cut to zero length before
    // writing. The text goes out as it is, without a byte order mark or changed line ends.
    return out.openedOk() && out.setPosition(0) && out.truncate().wasOk() && out.writeText(text, false, false, nullptr);
}

void fill(const juce::File& folder)
{
    folder.getChildFile("keep.txt").replaceWithText("must survive");
    folder.getChildFile(".hidden").createDirectory();
    folder.getChildFile(".hidden/keep").replaceWithText("must survive too");
}

// A name that the file system would read as a home folder must never reach
// the real one: HOME and the current folder are folders of the test's own.
class JingleNameFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
        previousCurrent = juce::File::getCurrentWorkingDirectory();
        fill(home);
        fill(current);
        ASSERT_EQ(::setenv("HOME", home.getFullPathName().toRawUTF8(), 1), 0);
        ASSERT_TRUE(current.setAsCurrentWorkingDirectory());
        // Proves that JUCE follows the changed HOME. If it did not, this fatal failure in SetUp
        // would keep the test body from running against the real home folder.
        ASSERT_EQ(juce::File::getSpecialLocation(juce::File::userHomeDirectory), home);
        // Taken after both folders are filled; each later comparison refers to these two
        // snapshots.
        homeBefore = snapshot(home);
        currentBefore = snapshot(current);

        folders = jingleFoldersUnder(tmp.child("Korvel"), tmp.child("factory"));
        gJingleSizes.fill(0);
        // Both hooks capture this fixture, so TearDown must clear them before it is destroyed.
        viewHooks().showMessage = [this](const juce::String&, const juce::String& m) { messages.add(m); };
        viewHooks().setPadCaption = [this](int slot, const juce::String& name) { captions.set(slot, name); };
    }

    void TearDown() override
    {
        viewHooks() = {};
        gJingleSizes.fill(0);
        // Leaves the temporary folder before tmp is destroyed along with the fixture.
        previousCurrent.setAsCurrentWorkingDirectory();
        ::setenv("HOME", previousHome.toRawUTF8(), 1);
    }

    juce::File slot(int n) const { return folders.working.getChildFile(juce::String(n)); }

    juce::StringArray jingleFoldersOf(int n) const
    {
        juce::StringArray names;
        for (const auto& f : slot(n).findChildFiles(juce::File::findDirectories, false, "*"))
            names.add(f.getFileName());
        return names;
    }

    vexlo::test::TemporaryFolder tmp;
    juce::File home = tmp.child("home"), current = tmp.child("current");
    juce::String previousHome;
    juce::File previousCurrent;
    juce::StringArray homeBefore, currentBefore;
    JingleFolders folders;
    juce::StringArray messages;
    juce::HashMap<int, juce::String> captions;
};
} // namespace

TEST_F(JingleNameFolders, NamesOnlyEverNameAChildOfTheirFolder)
{
    // "~x" must name no user of this machine: with one, the unguarded lookup
    // would reach that user's real home folder.
    ASSERT_EQ(::getpwnam("x"), nullptr) << "a user named x exists; pick another name";

    struct Case
    {
        juce::String name;
        // True when the name is accepted as a jingle folder's name; import and rename must then
        // return true and show no message.
        bool plain;
        // No file is called "a/b"; one called ".mp3" carries the name ".mp3", not "".
        bool canBeAFileName;
    };
    // The limit counts bytes, not characters. 250 letters plus ".mp3" make 254 bytes, which still
    // fits a file name. 85 of the three-byte characters make exactly 255, a valid folder name, but
    // 259 with ".mp3", so that name is tried by rename alone; 86 make 258 and are refused.
    const Case cases[] = {
        { "~", true, true },   { "~x", true, true },     { "", false, false },  { ".", false, true },
        { "..", false, true }, { "a/b", false, false },  { "a\\b", false, true },
        { juce::String::repeatedString("n", 250), true, true },
        // The folder listing skips names made only of dots.
        { "...", false, true }, { ". .", false, true }, { "  ", false, true },
        // A folder name has at most 255 bytes.
        { juce::String::repeatedString("n", 256), false, false },
        { juce::String::repeatedString(juce::String::fromUTF8("歌"), 85), true, false },
        { juce::String::repeatedString(juce::String::fromUTF8("歌"), 86), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE("name '" + c.name + "'");
        ASSERT_EQ(juce::File::getSpecialLocation(juce::File::userHomeDirectory), home);
        // A refusal shows this one message and nothing else, as the whole list is compared.
        const auto refused = juce::StringArray { invalidJingleNameMessage(c.name) };

        // Import into slot 1.
        messages.clear();
        captions.clear();
        if (c.canBeAFileName)
        {
            const auto source = under(tmp.child("in"), c.name + ".mp3");
            ASSERT_TRUE(write(source, "mp3 bytes"));
            // Slot 1 is not emptied between names, so a refused import must keep the jingle of an
            // earlier round.
            const auto slotBefore = snapshot(slot(1));
            EXPECT_EQ(importJingleFile(1, source, folders), c.plain);
            EXPECT_EQ(messages, c.plain ? juce::StringArray() : refused);
            if (! c.plain)
                EXPECT_EQ(snapshot(slot(1)), slotBefore);
            else
            {
                // The new jingle replaces the one before: after "~" and then "~x", the slot holds
                // "~x" alone.
                EXPECT_EQ(jingleFoldersOf(1), juce::StringArray { c.name });
                EXPECT_EQ(captions[1], c.name);
                EXPECT_EQ(snapshot(folders.staging), juce::StringArray { c.name + ".mp3 4096" });
            }
            source.deleteFile();
        }

        // Rename of slot 2's jingle.
        messages.clear();
        // An accepted rename changes the folder's name, so each round starts again from "Old".
        slot(2).deleteRecursively();
        ASSERT_TRUE(write(slot(2).getChildFile("Old/1.mp3"), "x"));
        EXPECT_EQ(renameJingle(2, c.name, folders), c.plain);
        EXPECT_EQ(messages, c.plain ? juce::StringArray() : refused);
        EXPECT_EQ(jingleFoldersOf(2), juce::StringArray { c.plain ? c.name : "Old" });

        // Refill of the empty slot 3 from a factory jingle of that name.
        if (c.canBeAFileName)
        {
            messages.clear();
            captions.clear();
            // Clears the jingle shipped in the round before, and the next line empties slot 3,
            // because a refill happens only for an empty slot.
            folders.factory.deleteRecursively();
            slot(3).deleteRecursively();
            const auto shipped = under(folders.factory.getChildFile("3"), c.name + ".mp3");
            ASSERT_TRUE(write(shipped, "abc"));
            ASSERT_TRUE(scanJingleLibrary(false, folders));
            // Unlike import and rename, the scan refuses a name silently: it still succeeds, but
            // the slot stays empty and gets no caption.
            EXPECT_TRUE(messages.isEmpty());
            if (c.plain)
            {
                EXPECT_EQ(captions[3], c.name);
                EXPECT_TRUE(under(under(slot(3), c.name), "4495801.mp3").existsAsFile());
            }
            else
            {
                EXPECT_TRUE(jingleFoldersOf(3).isEmpty());
                EXPECT_FALSE(captions.contains(3));
            }
        }

        // Checked after all three operations. The home folder would show a name expanded from "~",
        // the current folder one taken as a relative path.
        EXPECT_EQ(snapshot(home), homeBefore);
        EXPECT_EQ(snapshot(current), currentBefore);
    }
}

// Works on paths alone, so /base/folder need not exist.
TEST(JingleNames, ChildNamedIsADirectChildOrNothing)
{
    const juce::File folder("/base/folder");
    // A leading "~" or dot is part of the name here, and dots inside a name, as in "a..b", do no
    // harm.
    for (const auto* name : { "~", "~root", "~x", "song", ".hidden", "a..b" })
    {
        const auto child = childNamed(folder, name);
        EXPECT_EQ(child.getParentDirectory(), folder) << name;
        EXPECT_EQ(child.getFileName(), name) << name;
    }
    // Refusal is reported as an empty juce::File, so a caller has to test for that before using
    // the result. The backslash is refused although the file system allows it in a name.
    for (const auto* name : { "", ".", "..", "...", "a/b", "/abs", "../x", "a\\b" })
        EXPECT_EQ(childNamed(folder, name), juce::File()) << name;
    // With no folder to start from there is no child either, even for a good name.
    EXPECT_EQ(childNamed(juce::File(), "song"), juce::File());
}
