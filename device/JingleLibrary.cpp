#include "device/JingleLibrary.h"

#include "device/Constants.h"
#include "device/AssetLocation.h"
#include "device/Pending.h"
#include "device/ViewHooks.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

// The fingerprint names files that already exist on users' disks: it must be
// computed in plain IEEE double arithmetic, never with relaxed float rules.
#if defined(__FAST_MATH__)
#error "The jingle fingerprint must not be built with fast-math"
#endif

namespace NsVexlo
{
// All zeros until a scan has recorded a slot, so before that the import counts every other slot as
// taking no memory.
std::array<juce::int32, kJingleSlotCount> gJingleSizes {};

namespace
{
// The static lives inside the function so that it is built on first use, whatever order the
// program's globals are constructed in.
std::optional<JingleFolders>& foldersOverride()
{
    static std::optional<JingleFolders> folders;
    return folders;
}

// The sine of each possible byte value, computed once. The fingerprint loop then needs one sine
// per byte instead of two, and a byte index cannot leave the table.
const std::array<double, 256>& byteSines()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t {};
        for (size_t b = 0; b < t.size(); ++b)
            t[b] = std::sin(static_cast<double>(b));
        return t;
    }();
    return table;
}

int fingerprintResult(double acc) { return saturatingInt(std::trunc(std::fabs(10000000.0 * acc))); }

// Returns the raw accumulator, not the finished number, so a file can be fed in pieces with the
// same result as in one pass. Each step depends on the one before, so the pieces must come in file
// order.
double continueFingerprint(double acc, const juce::uint8* bytes, size_t numBytes, int multiplier)
{
    const auto& sines = byteSines();
    const double m = static_cast<double>(multiplier);
    for (size_t i = 0; i < numBytes; ++i)
        acc = std::sin(m * (acc + sines[bytes[i]]));
    return acc;
}

juce::int32 clampedSize(juce::int64 size)
{
    return static_cast<juce::int32>(juce::jlimit<juce::int64>(0, std::numeric_limits<juce::int32>::max(), size));
}

juce::Array<juce::File> subfolders(const juce::File& folder, const juce::String& pattern)
{
    return folder.findChildFiles(juce::File::findDirectories, false, pattern);
}

// The listing follows links: a link to a folder lists as a folder.
juce::Array<juce::File> jingleFoldersIn(const juce::File& slotFolder)
{
    auto found = subfolders(slotFolder, "?*");
    found.removeIf([](const juce::File& f) { return isLink(f); });
    return found;
}

// A link in a slot folder is the user's, not a jingle: it goes, what it points
// to stays.
void removeLinksIn(const juce::File& slotFolder, const juce::File& working)
{
    for (const auto& entry : slotFolder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        if (isLink(entry))
            deleteInside(entry, working);
}

// Links in a slot's place go; false when one is still there.
bool slotFolderIsReal(const juce::File& slotFolder, const juce::File& working)
{
    return ! isLink(slotFolder) || (deleteInside(slotFolder, working) && ! isLink(slotFolder));
}

juce::File realFolder(const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return {};
    // The framework resolves one link only, and not those on the way.
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(folder.getFullPathName().toRawUTF8(), nullptr),
                                                         &::free);
    return real != nullptr ? juce::File(juce::String::fromUTF8(real.get())) : juce::File();
}

juce::Array<juce::File> mp3Files(const juce::File& folder)
{
    // The pattern asks for at least one character before the extension, and the search does not go
    // into subfolders.
    return folder.findChildFiles(juce::File::findFiles, false, "?*.mp3");
}

// Fingerprints worked out ahead of a scan, by file; a file whose size or
// modification time no longer match is fingerprinted again.
struct KnownFingerprint
{
    juce::int64 size = 0;
    juce::Time modified;
    int fingerprint = 0;
};
using KnownFingerprints = std::map<juce::String, KnownFingerprint>;

std::future<KnownFingerprints>& fingerprintsAhead()
{
    static std::future<KnownFingerprints> ahead;
    return ahead;
}

// Only while a scan runs, on the message thread.
KnownFingerprints& knownFingerprints()
{
    static KnownFingerprints known;
    return known;
}

int fingerprintOf(const juce::File& file)
{
    const auto& known = knownFingerprints();
    const auto found = known.find(file.getFullPathName());
    if (found != known.end() && found->second.size == file.getSize()
        && found->second.modified == file.getLastModificationTime())
        return found->second.fingerprint;
    return fingerprintFile(file);
}

// Moves a stored jingle to the name of its content's fingerprint and returns
// where it now lies (its old place when the move failed).
juce::File renameToFingerprint(const juce::File& file, const juce::File& working)
{
    const auto reached = reachedInside(file, working);
    if (reached == juce::File())
        return file;
    const auto target = reached.getSiblingFile(juce::String(fingerprintOf(file)) + file.getFileExtension());
    return reached.moveFileTo(target) ? target : reached;
}

void recordSlot(int slot, const juce::File& stored, const juce::String& name)
{
    gJingleSizes[static_cast<size_t>(slot - 1)] = clampedSize(stored.getSize());
    if (auto& setCaption = viewHooks().setPadCaption)
        setCaption(slot, name);
}

// Copies the slot's factory jingle into the slot folder; true when it did.
bool refillFromFactory(int slot, const juce::File& slotFolder, const juce::File& factory, const juce::File& working)
{
    const auto libraryFolder = factory.getChildFile(juce::String(slot));
    if (! libraryFolder.isDirectory())
        return false;

    // The factory library is read only: its other files stay where they are.
    const auto candidates = mp3Files(libraryFolder);
    if (candidates.isEmpty())
        return false;

    const auto& source = candidates.getReference(0);
    const auto name = source.getFileNameWithoutExtension();
    if (! isPlainJingleName(name))
        return false;

    const auto target = childNamed(childNamed(slotFolder, name), source.getFileName());
    if (target == juce::File() || ! target.getParentDirectory().createDirectory())
        return false;
    // Never written through a link.
    const auto reached = reachedInside(target, working);
    if (reached == juce::File() || isLink(target.getParentDirectory()))
        return false;
    if (! source.copyFileTo(reached))
    {
        deleteInside(reached, slotFolder);
        return false;
    }

    recordSlot(slot, renameToFingerprint(reached, working), name);
    return true;
}
} // namespace

//==============================================================================
JingleFolders jingleFoldersUnder(const juce::File& makerRoot, const juce::File& factory)
{
    return { makerRoot, makerRoot.getChildFile(kProductFolder).getChildFile("jingles/using"),
             makerRoot.getChildFile("temp"), factory };
}

JingleFolders platformJingleFolders()
{
    const auto factory = NsVexlo::getAssetPath("Vexlo/jingles/origin", false);
    // The root is taken as the parent of the temp folder, which places staging below it as the
    // import's folder check demands.
    if (gUseWindowsPaths)
        return { juce::File(kTempFolderWindows).getParentDirectory(), juce::File(kJingleFolderWindows),
                 juce::File(kTempFolderWindows), factory };
#if JUCE_MAC
    return { juce::File(kTempFolderMac).getParentDirectory(), juce::File(kJingleFolderMac),
             juce::File(kTempFolderMac), factory };
#else
    const auto root = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                          .getChildFile("Korvel");
    return jingleFoldersUnder(root, factory);
#endif
}

JingleFolders currentJingleFolders()
{
    if (const auto& redirected = foldersOverride())
        return *redirected;
    return platformJingleFolders();
}

void setJingleFoldersOverride(std::optional<JingleFolders> folders)
{
    foldersOverride() = std::move(folders);
}

//==============================================================================
int fingerprintBytes(const void* data, size_t numBytes, int multiplier, double start)
{
    return fingerprintResult(
        continueFingerprint(start, static_cast<const juce::uint8*>(data), numBytes, multiplier));
}

int fingerprintBytes(const juce::MemoryBlock& bytes, int multiplier, double start)
{
    return fingerprintBytes(bytes.getData(), bytes.getSize(), multiplier, start);
}

int fingerprintFile(const juce::File& file)
{
    if (! file.existsAsFile())
        return 0;

    // Streamed, so that a stray huge file costs time but not its size in memory.
    juce::FileInputStream in(file);
    if (! in.openedOk())
        return 0;

    // The length is noted before reading so that a read that ends early can be told from a
    // complete one.
    const auto expected = in.getTotalLength();
    juce::HeapBlock<juce::uint8> buffer(65536);
    double acc = 0.0;
    juce::int64 total = 0;
    for (;;)
    {
        const int got = in.read(buffer.get(), 65536);
        if (got <= 0)
            break;
        // The accumulator is carried from one buffer to the next, so the buffer size has no
        // influence on the result.
        acc = continueFingerprint(acc, buffer.get(), static_cast<size_t>(got), 3);
        total += got;
    }

    // A number made from only part of the content would be a wrong name, so a short or failed read
    // gives 0. An empty file also ends at 0.
    if (total != expected || in.getStatus().failed())
        return 0;
    return fingerprintResult(acc);
}

//==============================================================================
namespace
{
bool isTooLongForAFolderName(const juce::String& name)
{
    return name.getNumBytesAsUTF8() > static_cast<size_t>(kMaxJingleNameBytes);
}
} // namespace

bool isPlainJingleName(const juce::String& name)
{
    // The folder listing skips names made only of dots; trailing dots and
    // spaces do not survive on every file system.
    return name.isNotEmpty() && ! name.containsOnly(". ") && ! name.containsAnyOf("/\\")
           && ! isTooLongForAFolderName(name);
}

juce::String invalidJingleNameMessage(const juce::String& name)
{
    const juce::String why = isTooLongForAFolderName(name)
                                 ? "It is too long: a name can have at most 255 bytes, which is 255 Latin letters "
                                   "or 85 Chinese characters."
                                 : "A name must not be empty, be made only of dots and spaces, or contain \"/\" "
                                   "or \"\\\".";
    return "WARNING: \"" + name + "\" cannot be a jingle name! " + why;
}

juce::File childNamed(const juce::File& folder, const juce::String& name)
{
    if (! isPlainJingleName(name) || folder == juce::File())
        return {};
    // Joined as text: getChildFile would take "~" or "~user" for a home folder.
    const juce::File child(juce::File::addTrailingSeparator(folder.getFullPathName()) + name);
    return child.getParentDirectory() == folder && child.getFileName() == name ? child : juce::File();
}

bool isLink(const juce::File& entry)
{
    struct stat info {};
    return entry.getFullPathName().isNotEmpty() && ::lstat(entry.getFullPathName().toRawUTF8(), &info) == 0
           && S_ISLNK(info.st_mode);
}

juce::File reachedInside(const juce::File& item, const juce::File& folder)
{
    const auto name = item.getFileName();
    if (item.getFullPathName().isEmpty() || name.isEmpty() || name == "." || name == "..")
        return {};
    const auto realTop = realFolder(folder);
    const auto realParent = realFolder(item.getParentDirectory());
    if (realTop == juce::File() || realParent == juce::File()
        || (realParent != realTop && ! realParent.isAChildOf(realTop)))
        return {};
    // Joined as text: getChildFile would read a leading "~" as a home folder.
    return juce::File(juce::File::addTrailingSeparator(realParent.getFullPathName()) + name);
}

bool deleteInside(const juce::File& item, const juce::File& folder)
{
    // A link that points nowhere does not "exist" for the framework, but is there.
    if (! item.exists() && ! isLink(item))
        return true;
    // deleteRecursively removes a link itself and never descends into one.
    const auto reached = reachedInside(item, folder);
    return reached != juce::File() && reached.deleteRecursively();
}

//==============================================================================
bool scanJingleLibrary(bool resetToFactory)
{
    return scanJingleLibrary(resetToFactory, currentJingleFolders());
}

void startFingerprintingJingles() { startFingerprintingJingles(currentJingleFolders()); }

void startFingerprintingJingles(const JingleFolders& folders)
{
    auto& ahead = fingerprintsAhead();
    if (ahead.valid())
        return;
    ahead = std::async(std::launch::async, [working = folders.working] {
        // The file of each slot that a scan keeps; a large one on a thread of
        // its own: a full library is megabytes, and every byte costs two sines.
        const auto fingerprinted = [](const juce::File& file) {
            // Size and time first: a change during the read then shows as a mismatch.
            KnownFingerprint known { file.getSize(), file.getLastModificationTime(), 0 };
            known.fingerprint = fingerprintFile(file);
            return known;
        };
        constexpr juce::int64 kLargeJingleBytes = 256 * 1024;
        KnownFingerprints known;
        std::vector<std::pair<juce::String, std::future<KnownFingerprint>>> jobs;
        for (int slot = 1; slot <= kJingleSlotCount; ++slot)
        {
            const auto slotFolder = working.getChildFile(juce::String(slot));
            const auto jingleFolders = slotFolder.isDirectory() && ! isLink(slotFolder) ? jingleFoldersIn(slotFolder)
                                                                                         : juce::Array<juce::File>();
            const auto files = jingleFolders.isEmpty() ? juce::Array<juce::File>()
                                                       : mp3Files(jingleFolders.getReference(0));
            if (files.isEmpty())
                continue;
            const auto file = files.getReference(0);
            if (file.getSize() < kLargeJingleBytes)
                known[file.getFullPathName()] = fingerprinted(file);
            else
                jobs.emplace_back(file.getFullPathName(), std::async(std::launch::async, fingerprinted, file));
        }
        for (auto& [path, job] : jobs)
            known[path] = job.get();
        return known;
    });
}

void dropUnclaimedJingleFingerprints() { takePending(fingerprintsAhead()); }

bool jingleFingerprintsAheadReady()
{
    auto& ahead = fingerprintsAhead();
    return ahead.valid() && ahead.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool scanJingleLibrary(bool resetToFactory, const JingleFolders& folders)
{
    knownFingerprints() = takePending(fingerprintsAhead());
    // They describe the files as the scan found them, and nothing later.
    struct Forget
    {
        ~Forget() { knownFingerprints().clear(); }
    } forget;

    const auto& working = folders.working;
    if (working.getFullPathName().isEmpty())
        return false;
    if (! working.exists())
        working.createDirectory();
    if (! working.isDirectory())
        return false;

    for (const auto& loose : mp3Files(working))
        deleteInside(loose, working);

    for (int slot = 1; slot <= kJingleSlotCount; ++slot)
    {
        bool missing = true;
        const auto slotFolder = working.getChildFile(juce::String(slot));
        // A link in the slot's place counts as an empty slot, refilled as a folder of its own.
        if (! slotFolderIsReal(slotFolder, working))
            continue;
        if (slotFolder.isDirectory())
            removeLinksIn(slotFolder, working);

        const auto jingleFolders = slotFolder.isDirectory() ? jingleFoldersIn(slotFolder)
                                                            : juce::Array<juce::File>();
        for (int i = resetToFactory ? 0 : 1; i < jingleFolders.size(); ++i)
            deleteInside(jingleFolders.getReference(i), working);

        if (! resetToFactory && ! jingleFolders.isEmpty())
        {
            const auto& jingleFolder = jingleFolders.getReference(0);
            const auto files = mp3Files(jingleFolder);
            if (! files.isEmpty())
            {
                for (int i = 1; i < files.size(); ++i)
                    deleteInside(files.getReference(i), working);

                recordSlot(slot, renameToFingerprint(files.getReference(0), working), jingleFolder.getFileName());
                missing = false;
            }
        }

        if (missing)
            refillFromFactory(slot, slotFolder, folders.factory, working);
    }

    return true;
}

//==============================================================================
bool renameJingle(int slot, const juce::String& newName)
{
    return renameJingle(slot, newName, currentJingleFolders());
}

bool renameJingle(int slot, const juce::String& newName, const JingleFolders& folders)
{
    if (! isPlainJingleName(newName))
    {
        tellUser(invalidJingleNameMessage(newName));
        return false;
    }
    if (slot < 1 || slot > kJingleSlotCount || folders.working.getFullPathName().isEmpty())
        return false;

    // A link in the slot's place is no jingle (the next scan removes it).
    const auto slotFolder = folders.working.getChildFile(juce::String(slot));
    if (isLink(slotFolder))
        return false;
    const auto current = jingleFoldersIn(slotFolder);
    if (current.isEmpty())
        return false;

    const auto from = reachedInside(current.getReference(0), folders.working);
    const auto to = reachedInside(childNamed(slotFolder, newName), folders.working);
    return from != juce::File() && to != juce::File() && from.moveFileTo(to);
}

} // namespace NsVexlo
