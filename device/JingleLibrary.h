#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <optional>

// The nine jingle slots of the card, kept as one MP3 file per slot in a
// working folder: <working>/<slot>/<jingle name>/<fingerprint>.mp3.
namespace NsVexlo
{
constexpr int kJingleSlotCount = 9;

// Size in bytes of the jingle stored for each slot (index = slot - 1), as the
// last library scan or import stored it. The import reads it for the memory check.
extern std::array<juce::int32, kJingleSlotCount> gJingleSizes;

//==============================================================================
struct JingleFolders
{
    juce::File root;    // the maker's folder; staging is only ever cleared below it
    juce::File working; // <root>/Vexlo/jingles/using
    juce::File staging; // <root>/temp
    juce::File factory; // the shipped library, "Vexlo/jingles/origin" in the resources
};

// The folders under a maker's folder of one's own, with the given factory library.
JingleFolders jingleFoldersUnder(const juce::File& makerRoot, const juce::File& factory);

// The platform's folders: "C:/ProgramData/Korvel/" on Windows,
// "~/Library/Application Support/Korvel/" on macOS, and elsewhere the user's
// application-data folder + "Korvel/"; the factory library from the resources.
JingleFolders platformJingleFolders();

// The folders the scan and the import use: the platform's, unless redirected.
JingleFolders currentJingleFolders();

// Redirects currentJingleFolders() (tests point it at a temporary folder);
// std::nullopt goes back to the platform's folders.
void setJingleFoldersOverride(std::optional<JingleFolders> folders);

//==============================================================================
// Content fingerprint: acc = sin(multiplier * (acc + sin(byte))) over the bytes,
// result |1e7 * acc| truncated to int (saturating). Only ever used as a file name.
int fingerprintBytes(const void* data, size_t numBytes, int multiplier, double start);
int fingerprintBytes(const juce::MemoryBlock& bytes, int multiplier, double start);

// The fingerprint (multiplier 3, start 0) of a whole file; 0 when it is not a
// file or cannot be read to its end.
int fingerprintFile(const juce::File& file);

//==============================================================================
// A jingle name becomes a folder name: it must be a single plain path
// component that the folder listing shows (not made only of dots and spaces)
// and that file systems take (at most kMaxJingleNameBytes in UTF-8).
constexpr int kMaxJingleNameBytes = 255;
bool isPlainJingleName(const juce::String& name);
// Why the name is refused, for the user.
juce::String invalidJingleNameMessage(const juce::String& name);

// The direct child of folder with that name, or an invalid file when the name
// is not a plain path component. Unlike juce::File::getChildFile it never
// reads a leading "~" as a home folder or a name as a path.
juce::File childNamed(const juce::File& folder, const juce::String& name);

// The entry itself is a symbolic link (also one that points nowhere).
bool isLink(const juce::File& entry);

// Item as reached with no link on its way: its folder resolved by realpath,
// when that is the real folder or lies inside it; otherwise an invalid file.
// Links at or above folder itself are followed: those are the user's choice.
juce::File reachedInside(const juce::File& item, const juce::File& folder);

// Deletes item (recursively) only when it lies really inside folder; a link is
// removed itself, never what it points to. True when it is gone.
bool deleteInside(const juce::File& item, const juce::File& folder);

// Brings the working folder into its one-jingle-per-slot shape, refills empty
// slots (or, with resetToFactory, every slot) from the factory library, renames
// each stored file to its fingerprint and records the sizes in gJingleSizes.
// A link in a slot's place or in a slot folder is removed (the link only) and
// never descended into; a slot that was a link is refilled.
// The pads' captions go to the view's setPadCaption hook.
// False only when the working folder cannot be made a folder.
bool scanJingleLibrary(bool resetToFactory);
bool scanJingleLibrary(bool resetToFactory, const JingleFolders& folders);

// Fingerprints, on threads of their own, the files a scan of these folders
// keeps; the next scan takes the results for files unchanged since. An
// unclaimed start is finished by dropUnclaimedJingleFingerprints.
void startFingerprintingJingles();
void startFingerprintingJingles(const JingleFolders& folders);
void dropUnclaimedJingleFingerprints();
// Whether fingerprints started ahead are all worked out and wait for a scan.
bool jingleFingerprintsAheadReady();

// Renames the jingle folder of a slot. A name that is not a plain path
// component is refused with a message; other failures change nothing silently.
// Nothing is renamed through a link.
bool renameJingle(int slot, const juce::String& newName);
bool renameJingle(int slot, const juce::String& newName, const JingleFolders& folders);

} // namespace NsVexlo
