#include "device/Host.h"

#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/MidiInputHandler.h"
#include "device/AssetLocation.h"
#include "device/StateFile.h"
#include "device/ViewHooks.h"

#include <juce_events/juce_events.h>

#include "device/Pending.h"

namespace NsVexlo
{
namespace
{
juce::File& folderOverride()
{
    static juce::File folder;
    return folder;
}

// Marks a missing number. A float holds -99999 exactly, so comparing with == and != is reliable.
constexpr float kNoValue = -99999.0f;
const char* const kPresetResource = "Vexlo/preset/preset.xml";
const char* const kStateKey = "state";

template <typename Visit>
void forEachControl(const juce::ValueTree& root, Visit&& visit)
{
    for (auto slot : root)
        for (auto section : slot)
            for (auto control : section)
                visit(control);
}

// Keeps the first slot of each "id" and adds a copy of every preset slot
// whose "id" is missing, so that a damaged store heals at the next start.
void repairSlotsFromPreset(juce::ValueTree state, const juce::ValueTree& preset)
{
    juce::Array<juce::var> seen;
    for (int i = 0; i < state.getNumChildren();)
    {
        const auto id = state.getChild(i).getProperty(idId);
        if (id.isVoid() || ! seen.contains(id))
        {
            seen.add(id);
            ++i;
        }
        else
        {
            state.removeChild(i, nullptr);
        }
    }

    for (const auto& presetSlot : preset)
    {
        const auto id = presetSlot.getProperty(idId);
        if (! id.isVoid() && ! state.getChildWithProperty(idId, id).isValid())
            state.appendChild(presetSlot.createCopy(), nullptr);
    }
}

// The preset's language is nobody's choice: a state that starts from it
// speaks the system's language, held as the Setting menu holds a choice.
void takeSystemLanguage(const juce::ValueTree& preset, bool chinese)
{
    for (const auto& slot : preset)
    {
        auto language = slot.getChildWithProperty(idId, 0).getChildWithProperty(idId, kLanguageId);
        // Read as the device-view update reads it.
        if (language.isValid() && (static_cast<int>(language.getProperty(idValue, 0)) != 0) != chinese)
            language.setProperty(idValue, chinese, nullptr);
    }
}

// The default a control of the store goes back to when its value is not a
// number a control can hold: its own "defa", else the preset's, else the
// preset's value, else 0.
juce::var defaultFor(const juce::ValueTree& control, const juce::ValueTree& presetControl)
{
    for (const auto& [node, id] : { std::pair(control, idDefa), std::pair(presetControl, idDefa),
                                    std::pair(presetControl, idValue) })
    {
        const auto v = node.getProperty(id);
        if (! v.isVoid() && isControlNumber(v) && static_cast<double>(v) != static_cast<double>(kNoValue))
            return v;
    }
    return 0.0;
}

// The other numbers a control is set to (its default, off value and value
// before switching off) come from the preset, or are dropped.
void resetValuesThatAreNotNumbers(const juce::ValueTree& state, const juce::ValueTree& preset)
{
    const auto isNumberIn = [](const juce::ValueTree& control, const juce::Identifier& id) {
        return ! control.hasProperty(id) || isControlNumber(control.getProperty(id));
    };
    for (auto slot : state)
        for (auto section : slot)
            for (auto control : section)
            {
                const auto presetControl = [&] {
                    return preset.getChildWithProperty(idId, slot.getProperty(idId, 1))
                        .getChildWithProperty(idId, section.getProperty(idId))
                        .getChildWithProperty(idId, control.getProperty(idId));
                };
                if (! isNumberIn(control, idValue))
                    control.setProperty(idValue, defaultFor(control, presetControl()), nullptr);
                for (const auto& id : { idDefa, idOff, idLast })
                {
                    if (isNumberIn(control, id))
                        continue;
                    const auto fromPreset = presetControl();
                    if (fromPreset.hasProperty(id) && isNumberIn(fromPreset, id))
                        control.setProperty(id, fromPreset.getProperty(id), nullptr);
                    else
                        control.removeProperty(id, nullptr);
                }
            }
}
} // namespace

//==============================================================================
AppSettings::AppSettings()
{
    juce::PropertiesFile::Options o;
    o.applicationName = kProductFolder;
    o.filenameSuffix = ".conf";
    o.folderName = "Korvel/" + kProductFolder;
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = true;
    o.storageFormat = juce::PropertiesFile::storeAsXML;

    // An absolute folder name replaces the platform's root (see getDefaultFile).
    if (folderOverride() != juce::File())
        o.folderName = folderOverride().getFullPathName();

    setStorageParameters(o);
}

juce::PropertiesFile* AppSettings::store()
{
    if (! prepared)
    {
        prepared = true;
        prepareStoreFiles();
    }
    // What the framework's getCommonSettings(true) decides, by a cheaper save.
    auto* common = getCommonSettings(false);
    if (commonWritable == 0)
        commonWritable = common != nullptr && saveAsRead(*common) ? 1 : -1;
    return commonWritable > 0 ? common : getUserSettings();
}

bool AppSettings::saveAsRead(juce::PropertiesFile& file)
{
    // The framework finds out whether the common store can be written by
    // saving it, which re-encodes the whole state. A file it read whole and
    // that nothing has changed since holds what it would write: rewriting its
    // own bytes takes the same steps (temporary beside it, flushed, moved over
    // it), so it fails where that save fails. Anything else is saved as usual.
    const auto& target = file.getFile();
    juce::MemoryBlock bytes;
    if (! file.isValidFile() || file.needsToBeSaved() || ! target.existsAsFile() || ! target.loadFileAsData(bytes))
        return file.save();

    const juce::ScopedLock lock(file.getLock());
    const juce::TemporaryFile temporary(target);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (! out.openedOk())
            return false;
        out.write(bytes.getData(), bytes.getSize());
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

void AppSettings::prepareStoreFiles()
{
    auto locations = getStorageParameters();
    juce::Array<juce::File> files;
    for (const bool common : { true, false })
    {
        locations.commonToAllUsers = common;
        files.addIfNotAlreadyThere(locations.getDefaultFile());
    }

    juce::StringArray kept;
    const auto keep = [&kept](const juce::File& file) {
        const auto where = keepUnreadableStore(file);
        if (where != juce::File())
            kept.add(where.getFullPathName());
    };

    // The framework reads both files as it opens them.
    for (const auto& file : files)
    {
        removeStaleStoreTemporaries(file);
        if (file.existsAsFile() && ! isStoreSafeToOpen(file))
            keep(file);
    }

    // A file the framework could not read would be overwritten by the first
    // save, and opening the common store for writing saves it at once: both
    // are looked at as they were read, before that.
    juce::Array<juce::File> seen;
    for (auto* p : { getCommonSettings(false), getUserSettings() })
    {
        if (p == nullptr || seen.contains(p->getFile()))
            continue;
        seen.add(p->getFile());
        if (! p->isValidFile() && p->getFile().existsAsFile())
            keep(p->getFile());
    }

    if (! kept.isEmpty())
    {
        const auto message = "WARNING: The stored settings could not be read, so they start again from the defaults. "
                             "The old file was kept as "
                             + kept.joinIntoString(" and ") + ".";
        // Told once the message loop runs, when the view can show it.
        juce::MessageManager::callAsync([message] { tellUser(message); });
    }
}

void AppSettings::setFolderOverride(const juce::File& folder) { folderOverride() = folder; }
juce::File AppSettings::getFolderOverride() { return folderOverride(); }

//==============================================================================
juce::ValueTree mergeStoredState(const juce::ValueTree& preset, const juce::XmlElement* savedXml)
{
    if (savedXml == nullptr)
        return mergeStoredState(preset, juce::ValueTree(), false);
    return mergeStoredState(preset, juce::ValueTree::fromXml(*savedXml), true);
}

juce::ValueTree mergeStoredState(const juce::ValueTree& preset, const juce::ValueTree& saved, bool stored)
{
    const bool presetUsable = preset.isValid() && preset.getNumChildren() >= 3;
    bool writeVersion = false;
    juce::ValueTree state;

    if (! stored)
    {
        if (presetUsable)
        {
            state = preset;
            writeVersion = true;
        }
    }
    else
    {
        if (! saved.isValid() || saved.getNumChildren() < 3)
        {
            state = preset;
            writeVersion = true;
        }
        else if (saved.getProperty("ver").toString() == kPresetVersion)
        {
            state = saved;
            if (presetUsable)
                repairSlotsFromPreset(state, preset);
            forEachControl(state, [](juce::ValueTree control) {
                const int keep = control.getProperty(idKeep, 1);
                if (keep <= 0)
                {
                    const float defa = control.getProperty(idDefa, kNoValue);
                    if (defa != kNoValue)
                        control.setProperty(idValue, defa, nullptr);
                }
            });
            resetValuesThatAreNotNumbers(state, preset);
        }
        else if (presetUsable)
        {
            state = preset;
            writeVersion = true;

            for (auto presetSlot : state)
            {
                const auto savedSlot = saved.getChildWithProperty(idId, presetSlot.getProperty(idId, 1));
                if (! savedSlot.isValid())
                    continue;

                for (auto presetMode : presetSlot)
                {
                    const auto savedMode = savedSlot.getChildWithProperty(idId, presetMode.getProperty(idId));
                    if (! savedMode.isValid())
                        continue;

                    for (auto presetControl : presetMode)
                    {
                        const int keep = presetControl.getProperty(idKeep, 0);
                        if (keep < 1)
                            continue;
                        const auto savedControl =
                            savedMode.getChildWithProperty(idId, presetControl.getProperty(idId));
                        if (! savedControl.isValid())
                            continue;
                        const auto value = savedControl.getProperty(idValue, kNoValue);
                        if (isControlNumber(value) && static_cast<float>(value) != kNoValue)
                            presetControl.setProperty(idValue, value, nullptr);
                    }
                }
            }
        }
        else
        {
            state = saved;
            resetValuesThatAreNotNumbers(state, preset);
        }
    }

    if (writeVersion)
        state.setProperty("ver", kPresetVersion, nullptr);

    return state;
}

juce::ValueTree readPresetTree() { return readTreeFromXml(readAssetAsString(kPresetResource, false)); }

void takeModeFromState(const juce::ValueTree& state)
{
    // A missing mode reads as -99999; gCurrentMode changes only when the check accepts the value.
    const int mode = state.getProperty(idMode, -99999);
    if (isInRange1to5(mode))
        gCurrentMode = mode;
}

//==============================================================================
namespace
{
std::future<std::unique_ptr<Host::Impl>>& stateRead()
{
    static std::future<std::unique_ptr<Host::Impl>> read;
    return read;
}

std::unique_ptr<Host::Impl> takeStateRead() { return takePending(stateRead()); }
} // namespace

void startReadingState()
{
    auto& read = stateRead();
    if (read.valid())
        return;
    // Nothing here touches the view or the device globals: the mode is taken
    // from the tree by the Host that claims it, on the message thread. The
    // language is read here: reading it switches the process's locale.
    read = std::async(std::launch::async, [chinese = gSystemIsChinese()] {
        auto impl = std::make_unique<Host::Impl>();
        impl->readState(chinese);
        return impl;
    });
}

void dropUnclaimedStateRead() { takeStateRead().reset(); }

//==============================================================================
void Host::Impl::loadState()
{
    readState(gSystemIsChinese());
    takeModeFromState(state);
}

void Host::Impl::readState(bool systemIsChinese)
{
    auto* store = settings.store();

    // Both read straight into trees; what the framework's parser would make of them.
    const auto preset = readPresetTree();
    // Every part of the state the preset fills (all of it, a slot the store
    // lacks, the controls another version's store does not carry over).
    takeSystemLanguage(preset, systemIsChinese);
    const auto saved = store != nullptr ? readTreeFromXml(store->getValue(kStateKey)) : juce::ValueTree();

    // A stored value that is not XML counts as nothing stored, as getXmlValue has it.
    state = mergeStoredState(preset, saved, saved.isValid());
}

void Host::Impl::saveState()
{
    auto* store = settings.store();
    if (store == nullptr)
        return;

    // createXml gives null for an invalid tree, so such a state does not replace the stored one.
    if (auto xml = state.createXml())
    {
        store->setValue(kStateKey, xml.get());
        store->saveIfNeeded();
    }
}

//==============================================================================
Host::Host()
{
    if (auto read = takeStateRead())
    {
        impl = std::move(read);
        takeModeFromState(impl->state);
        return;
    }
    impl = std::make_unique<Impl>();
    loadState();
}

Host::~Host()
{
    // Explicit resets fix the order: impl goes while midiInputHandler still exists, however the
    // two are declared.
    impl.reset();
    midiInputHandler.reset();
}

void Host::loadState() { impl->loadState(); }
void Host::saveState() { impl->saveState(); }
// loadState assigns another tree, so copies taken through this reference before it keep the old
// data.
juce::ValueTree& Host::getState() { return impl->state; }
SlotsRef Host::getSlots() const { return { juce::Identifier("slots"), impl->state }; }
void Host::setDeviceName(const juce::String& name) { impl->deviceName = name; }
juce::String Host::getDeviceName() const { return impl->deviceName; }
AppSettings& Host::getSettings() { return impl->settings; }

juce::ValueTree shownModelNode()
{
    if (gHost == nullptr)
        return {};
    return gHost->getState().getChildWithProperty(idId, stateSlotForModel(gDeviceProductId));
}

juce::ValueTree shownModeNode() { return shownModelNode().getChildWithProperty(idId, gCurrentMode); }

} // namespace NsVexlo
