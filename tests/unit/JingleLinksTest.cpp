/*
 * Lays symbolic links into a jingle library and checks that scan, import and rename leave the
 * folder behind them untouched. The fixture builds a factory folder with one tone per slot and an
 * outside folder that plays the user's own files. Each round starts from a library freshly scanned
 * from the factory, puts one kind of link in place, runs one operation and compares the outside
 * folder with a snapshot taken at the start. Jingle sizes and view hooks are global, so the
 * fixture resets them around the test.
 */
#include "device/JingleImport.h"
#include "device/JingleLibrary.h"
#include "device/ViewHooks.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace NsVexlo;
using vexlo::test::snapshot;

namespace
{
// Looks at the path itself without following it, so a link to a folder counts as a link, even when
// its target is gone.
bool isSymlink(const juce::File& f) { return std::filesystem::is_symlink(f.getFullPathName().toStdString()); }

// The path "at" must be free, since symlink fails on an existing entry; a case that replaces
// something deletes it first. The return type is void because ASSERT macros need that.
void link(const juce::File& target, const juce::File& at)
{
    ASSERT_TRUE(at.getParentDirectory().createDirectory());
    ASSERT_EQ(::symlink(target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0)
        << at.getFullPathName();
}

void write(const juce::File& f, const char* text)
{
    ASSERT_TRUE(f.getParentDirectory().createDirectory());
    ASSERT_TRUE(f.replaceWithText(text));
}

// A user's folder that a link in the jingle folders reaches: nothing in it may
// change, whatever the scan, the import or the rename do.
class JingleLinks : public ::testing::Test
{
public: // the table's rows lay out their links through it
    void SetUp() override
    {
        folders = jingleFoldersUnder(tmp.child("Korvel"), tmp.child("factory"));
        // Slots count from 1. Slot 2 gets factory/2/Tone 2.mp3 holding "ff", which a scan of an
        // empty library turns into the jingle folder "Tone 2".
        for (int n = 1; n <= kJingleSlotCount; ++n)
            write(folders.factory.getChildFile(juce::String(n)).getChildFile("Tone " + juce::String(n) + ".mp3"),
                  juce::String::repeatedString("f", n).toRawUTF8());
        makeOutside();
        gJingleSizes.fill(0);
        viewHooks().setPadCaption = [](int, const juce::String&) {};
    }

    // Starts from nothing, so it also undoes whatever a failed round did to the folder.
    void makeOutside()
    {
        outside.deleteRecursively();
        write(outside.getChildFile("A/1.mp3"), "a");
        write(outside.getChildFile("A/2.mp3"), "bb");
        write(outside.getChildFile("B/3.mp3"), "ccc");
        write(outside.getChildFile("c.mp3"), "dddd");
        write(outside.getChildFile("d.mp3"), "eeeee");
        write(outside.getChildFile("notes.txt"), "mine");
    }

    void TearDown() override
    {
        viewHooks() = {};
        gJingleSizes.fill(0);
    }

    juce::File slot(int n) const { return folders.working.getChildFile(juce::String(n)); }

    // The real jingle folders of slot 2, and whether a link is left where the
    // library keeps its slots and jingle folders.
    juce::StringArray jingleFolders() const
    {
        juce::StringArray names;
        // A link to a folder is listed among the directories too, so links have to be sifted out
        // here.
        for (const auto& f : slot(2).findChildFiles(juce::File::findDirectories, false, "*"))
            if (! isSymlink(f))
                names.add(f.getFileName());
        return names;
    }

    bool linkLeft() const
    {
        // Must come first: listing a slot that is itself a link would show the target's entries
        // and miss the link.
        if (isSymlink(slot(2)))
            return true;
        for (const auto& f : slot(2).findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            if (isSymlink(f))
                return true;
        return false;
    }

    vexlo::test::TemporaryFolder tmp;
    // Initialised from tmp, so it has to stay declared after it.
    juce::File outside = tmp.child("outside");
    JingleFolders folders;
};
} // namespace

TEST_F(JingleLinks, NothingReachedThroughALinkChanges)
{
    struct Case
    {
        const char* kind;
        std::function<void(JingleLinks&)> make;
        bool renames; // slot 2 still holds a real jingle folder to rename
    };
    const Case cases[] = {
        { "the slot folder is a link",
          [](JingleLinks& t) {
              // The real folder has to go before a link can take its path. The slot then has no
              // jingle folder of its own, so a rename must fail.
              t.slot(2).deleteRecursively();
              link(t.outside, t.slot(2));
          },
          false },
        { "a link is the slot's only entry",
          [](JingleLinks& t) {
              t.slot(2).deleteRecursively();
              link(t.outside, t.slot(2).getChildFile("x"));
          },
          false },
        { "a link to a folder of old jingles beside the jingle folder",
          [](JingleLinks& t) {
              link(t.outside.getChildFile("A"), t.slot(2).getChildFile("0"));
              // Joined as text: getChildFile would take "~" for the home folder.
              link(t.outside, juce::File(t.slot(2).getFullPathName() + "/~"));
          },
          true },
        { "a link under the imported jingle's name",
          [](JingleLinks& t) { link(t.outside, t.slot(2).getChildFile("song")); },
          true },
        { "links to MP3 files in the jingle folder",
          [](JingleLinks& t) {
              // Empties the real jingle folder first, so that links are all it holds; the folder
              // itself stays and can still be renamed.
              const auto jingle = t.slot(2).getChildFile("Tone 2");
              for (const auto& f : jingle.findChildFiles(juce::File::findFiles, false, "*"))
                  f.deleteFile();
              link(t.outside.getChildFile("c.mp3"), jingle.getChildFile("1.mp3"));
              link(t.outside.getChildFile("d.mp3"), jingle.getChildFile("2.mp3"));
          },
          true },
        { "a loose MP3 link in the working folder",
          [](JingleLinks& t) { link(t.outside.getChildFile("c.mp3"), t.folders.working.getChildFile("loose.mp3")); },
          true },
        { "a link inside the staging folder",
          [](JingleLinks& t) { link(t.outside, t.folders.staging.getChildFile("x")); },
          true },
        { "the staging folder is a link",
          [](JingleLinks& t) { link(t.outside, t.folders.staging); },
          true },
    };

    const auto source = tmp.child("in/song.mp3");
    write(source, "new jingle");
    const auto outsideBefore = snapshot(outside);
    // Folders count as entries: A and B plus six files make 8. This also proves that the snapshot
    // is not empty, which would make the later comparisons meaningless.
    ASSERT_EQ(outsideBefore.size(), 8);

    for (const auto& c : cases)
    {
        // Eight kinds of link times four operations give 32 rounds, each on a library of its own.
        for (const auto* op : { "scan", "scan with reset", "import", "rename" })
        {
            SCOPED_TRACE(juce::String(c.kind) + ", " + op);
            // A fresh library, then the link.
            folders.working.deleteRecursively();
            folders.staging.deleteRecursively(); // a link: the link only
            // Has to run before the link is made: it fills slot 2 with the real "Tone 2" that
            // several cases build on.
            ASSERT_TRUE(scanJingleLibrary(false, folders));
            c.make(*this);

            // A juce::String, because == on two char pointers would compare addresses and not
            // text.
            const juce::String what(op);
            if (what == "scan" || what == "scan with reset")
            {
                EXPECT_TRUE(scanJingleLibrary(what == "scan with reset", folders));
                // Holds for both scans and for each case: a slot left with nothing but a link is
                // refilled from the factory.
                EXPECT_EQ(jingleFolders(), juce::StringArray { "Tone 2" });
                EXPECT_FALSE(linkLeft());
            }
            else if (what == "import")
            {
                EXPECT_TRUE(importJingleFile(2, source, folders));
                // The import replaces the slot's jingle, so "Tone 2" is gone. With a link already
                // named "song", a real folder must take its place, as links are not counted here.
                EXPECT_EQ(jingleFolders(), juce::StringArray { "song" });
                EXPECT_FALSE(linkLeft());
                EXPECT_FALSE(isSymlink(folders.staging));
            }
            else
            {
                // Rename is not asked to clear links away, so linkLeft is not checked in this
                // branch.
                EXPECT_EQ(renameJingle(2, "New", folders), c.renames);
                if (c.renames)
                {
                    EXPECT_EQ(jingleFolders(), juce::StringArray { "New" });
                }
            }
            EXPECT_EQ(snapshot(outside), outsideBefore);
            // Without this, damage done in one round would be reported again in all the later
            // ones.
            makeOutside(); // for the next case
        }
    }
}
