#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace NsVexlo
{
// The application settings store in which the state tree survives restarts.
class AppSettings : public juce::ApplicationProperties
{
public:
    AppSettings();

    // Tests point the store at a folder of their own so a real user's file is
    // never touched; an empty file returns to the normal location.
    static void setFolderOverride(const juce::File& folder);
    static juce::File getFolderOverride();

    // The store every read and write goes through. Before it is first opened,
    // store files that cannot be read are kept aside (the user is told where)
    // and temporaries left by an interrupted save are removed, so that the
    // store starts empty instead of crashing or overwriting the user's file.
    juce::PropertiesFile* store();

private:
    void prepareStoreFiles();
    static bool saveAsRead(juce::PropertiesFile& file);
    bool prepared = false;
    int commonWritable = 0; // 0 not known yet, 1 the common store, -1 the user's
};

struct SlotsRef
{
    juce::Identifier type { "slots" };
    juce::ValueTree tree;
};

// The process-wide device link: owns the state tree, the settings store,
// the chosen MIDI device name and the MIDI input handler.
class Host
{
public:
    class Impl;
    class MidiInputHandler;

    Host();
    virtual ~Host();

    void loadState();
    void saveState();

    juce::ValueTree& getState();
    SlotsRef getSlots() const;

    juce::Result sendQueuedChanges(int productId);
    juce::Result saveMapping(const juce::File& file);
    juce::Result loadMapping(const juce::File& file);

    void setDeviceName(const juce::String& name);
    juce::String getDeviceName() const;

    AppSettings& getSettings();

    std::unique_ptr<Impl> impl;
    std::unique_ptr<MidiInputHandler> midiInputHandler;

    JUCE_DECLARE_NON_COPYABLE(Host)
};

class Host::Impl
{
public:
    void loadState();
    // loadState without setting the current mode: safe off the message thread,
    // given the system's language (read on the message thread).
    void readState(bool systemIsChinese);
    void saveState();

    AppSettings settings;
    juce::ValueTree state;
    juce::String deviceName;
};

// The rules by which a stored tree and the preset become the live state; kept
// apart from the store so they can be checked on trees of one's own.
// savedXml is what the store holds under "state", or null when it holds none.
juce::ValueTree mergeStoredState(const juce::ValueTree& preset, const juce::XmlElement* savedXml);
// The same with the stored tree already read; stored false when there is none.
juce::ValueTree mergeStoredState(const juce::ValueTree& preset, const juce::ValueTree& saved, bool stored);

// The shipped preset's tree; invalid when it is missing or cannot be read.
juce::ValueTree readPresetTree();

// Reads the store and the preset on a thread of their own while the framework
// starts; the next Host made claims the result instead of reading them again.
// Call it before anything else opens the store; an unclaimed read is dropped
// by dropUnclaimedStateRead, on the message thread, before the framework ends.
void startReadingState();
void dropUnclaimedStateRead();

// Sets gCurrentMode from the root's "mode" when it names a mode.
void takeModeFromState(const juce::ValueTree& state);

// The live state's node of the shown card model (gDeviceProductId), and its
// node of the current mode; invalid without a link or when missing.
juce::ValueTree shownModelNode();
juce::ValueTree shownModeNode();

} // namespace NsVexlo
