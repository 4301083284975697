#include "device/JingleImport.h"

#include "device/ViewHooks.h"

#include <cstring>

namespace NsVexlo
{
namespace
{
void tell(const juce::String& message) { tellUser(message); }

bool fail(const juce::String& what)
{
    tell("Error: " + what);
    return false;
}

// The staging folder is wiped on every import, so it has to lie below a real
// root of ours and never be the root, the file system's root or a relative path.
bool isSafeStagingFolder(const JingleFolders& folders)
{
    const auto rootPath = folders.root.getFullPathName();
    return rootPath.isNotEmpty() && juce::File::isAbsolutePath(rootPath)
           && folders.root.getParentDirectory() != folders.root
           && folders.staging.isAChildOf(folders.root);
}

bool appendFill(const juce::File& file, juce::int64 count)
{
    if (count <= 0)
        return true;

    juce::FileOutputStream out(file); // positioned at the end of the file
    if (! out.openedOk())
        return false;

    juce::HeapBlock<char> fill(static_cast<size_t>(count));
    std::memset(fill.get(), kJingleFillByte, static_cast<size_t>(count));
    const bool written = out.write(fill.get(), static_cast<size_t>(count));
    out.flush();
    return written && ! out.getStatus().failed();
}

juce::Result stage(const juce::File& file, const JingleFolders& folders, juce::int64 padded,
                   juce::File& staged)
{
    if (! isSafeStagingFolder(folders))
        return juce::Result::fail("The staging folder " + folders.staging.getFullPathName()
                                  + " does not lie inside " + folders.root.getFullPathName() + ".");

    // A link in its place or inside it goes, never what it points to.
    const auto& staging = folders.staging;
    if (! deleteInside(staging, folders.root))
        return juce::Result::fail("Cannot clear the folder " + staging.getFullPathName() + ".");
    if (! staging.createDirectory())
        return juce::Result::fail("Cannot create the folder " + staging.getFullPathName() + ".");

    staged = childNamed(staging, file.getFileName());
    if (staged == juce::File() || ! file.copyFileTo(staged) || ! appendFill(staged, padded - file.getSize())
        || staged.getSize() != padded)
        return juce::Result::fail("Cannot copy " + file.getFullPathName() + " to "
                                  + staging.getFullPathName() + ".");
    return juce::Result::ok();
}
} // namespace

bool importJingleFile(int slot, const juce::File& file)
{
    return importJingleFile(slot, file, currentJingleFolders());
}

bool importJingleFile(int slot, const juce::File& file, const JingleFolders& folders)
{
    // A path that is not a file has no size to read: it is "Invalid file!" below.
    const juce::int64 size = file.existsAsFile() ? file.getSize() : 0;
    const auto name = file.getFileNameWithoutExtension();

    if (! file.getFileExtension().equalsIgnoreCase(".mp3"))
    {
        tell("WARNING: MP3 file please!");
        return false;
    }

    if (slot < 1 || slot > kJingleSlotCount)
        return fail("There is no jingle slot " + juce::String(slot) + ".");

    juce::int64 used = 0;
    for (int i = 0; i < kJingleSlotCount; ++i)
        if (i != slot - 1)
            used += gJingleSizes[static_cast<size_t>(i)];
    const juce::int64 left = kJingleMemoryBytes - used;

    if (size > left)
    {
        tell("INFO: Memory left: " + juce::String(left / 1024) + "K");
        return false;
    }
    if (size < 1)
    {
        tell("WARNING: Invalid file!");
        return false;
    }
    if (! isPlainJingleName(name))
    {
        tell(invalidJingleNameMessage(name));
        return false;
    }

    const juce::int64 padded = (size + kJingleBlockBytes - 1) / kJingleBlockBytes * kJingleBlockBytes;
    const auto fillCount = static_cast<size_t>(padded - size);

    juce::File staged;
    const auto staging = stage(file, folders, padded, staged);
    if (staging.failed())
        return fail(staging.getErrorMessage());

    // Both numbers come from the staged bytes, which are the file's own bytes
    // followed by the fill: one read instead of two.
    juce::MemoryBlock content;
    if (! staged.loadFileAsData(content) || static_cast<juce::int64>(content.getSize()) != padded)
        return fail("Cannot read " + staged.getFullPathName() + ".");
    const auto* bytes = static_cast<const juce::uint8*>(content.getData());
    const int fingerprint = fingerprintBytes(bytes, static_cast<size_t>(size), 3, 0.0);
    // Without fill bytes there is nothing to continue over: the file's own fingerprint names it.
    const int number = fillCount > 0
                           ? fingerprintBytes(bytes + size, fillCount, 3, static_cast<double>(fingerprint))
                           : fingerprint;

    // A link in the slot's place or under the jingle's name is the user's: the
    // link goes, and the jingle gets a folder of its own.
    const auto slotFolder = folders.working.getChildFile(juce::String(slot));
    const auto removeLink = [&](const juce::File& entry) {
        return ! isLink(entry) || (deleteInside(entry, folders.working) && ! isLink(entry));
    };
    if (folders.working.getFullPathName().isEmpty() || ! removeLink(slotFolder)
        || (! slotFolder.isDirectory() && ! slotFolder.createDirectory()))
        return fail("Cannot create the folder " + slotFolder.getFullPathName() + ".");

    const auto jingleFolder = childNamed(slotFolder, name);
    if (! jingleFolder.isAChildOf(folders.working) || ! removeLink(jingleFolder))
        return fail("Cannot create the folder " + slotFolder.getFullPathName() + "/" + name + ".");
    const bool newFolder = ! jingleFolder.exists();
    if (! newFolder && ! jingleFolder.isDirectory())
        return fail("A file is in the way of the folder " + jingleFolder.getFullPathName() + ".");
    if (newFolder && ! jingleFolder.createDirectory())
        return fail("Cannot create the folder " + jingleFolder.getFullPathName() + ".");
    // Written only where the working folder really is.
    const auto target = jingleFolder.getChildFile(juce::String(number) + ".mp3");
    if (reachedInside(target, folders.working) == juce::File())
    {
        if (newFolder)
            deleteInside(jingleFolder, folders.working);
        return fail("The folder " + jingleFolder.getFullPathName() + " does not lie inside "
                    + folders.working.getFullPathName() + ".");
    }

    // The new jingle is written beside the old one; the old jingle goes only
    // after that, and the new one takes its final name last. The final name can
    // be an old file's: fill bytes drive the fingerprint to a few values.
    const auto part = jingleFolder.getNonexistentChildFile(juce::String(number), ".part", false);
    const auto undo = [&] {
        part.deleteFile();
        if (newFolder)
            deleteInside(jingleFolder, folders.working);
    };
    const auto cannotStore = [&] {
        undo();
        return fail("Cannot store the jingle in " + jingleFolder.getFullPathName() + ".");
    };

    if (! staged.copyFileTo(part) || part.getSize() != padded)
        return cannotStore();

    for (const auto& old : slotFolder.findChildFiles(juce::File::findDirectories, false, "*"))
    {
        if (old != jingleFolder && ! deleteInside(old, folders.working))
        {
            undo();
            return fail("Cannot remove the previous jingle " + old.getFullPathName() + ".");
        }
    }
    if (! part.replaceFileIn(target))
        return cannotStore();

    if (! newFolder)
        for (const auto& stale : jingleFolder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            if (stale != target)
                deleteInside(stale, folders.working);

    // The next import into another slot is measured against this one.
    gJingleSizes[static_cast<size_t>(slot - 1)] = static_cast<juce::int32>(target.getSize());
    if (auto& setCaption = viewHooks().setPadCaption)
        setCaption(slot, name);
    return true;
}

} // namespace NsVexlo
