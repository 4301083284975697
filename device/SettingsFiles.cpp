#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/MidiInputHandler.h"
#include "device/ModeDump.h"
#include "device/SendQueue.h"
#include "device/StateFile.h"
#include "device/ViewHooks.h"
#include "device/WaitDispatching.h"

namespace NsVexlo
{
namespace
{
const char* const kLoadFailed = "Could not load mapping data!";

template <typename Visit>
void forEachControl(const juce::ValueTree& root, Visit&& visit)
{
    for (auto slot : root)
        for (auto section : slot)
            for (auto control : section)
                visit(slot, section, control);
}

// Every number of a control that a control is set to: a knob shows its value,
// returns to its default, and is switched off to "off" and on to "last".
bool holdsOnlyControlNumbers(const juce::ValueTree& tree)
{
    bool numbers = true;
    forEachControl(tree, [&numbers](const auto&, const auto&, const juce::ValueTree& control) {
        for (const auto& id : { idValue, idDefa, idOff, idLast })
            if (control.hasProperty(id) && ! isControlNumber(control.getProperty(id)))
                numbers = false;
    });
    return numbers;
}

// Brings a value outside the range of the shipped preset's node for the same
// control (its ends and its off value) to the nearer end, so that the tree,
// the screen and the card agree; the file's own range may be wider.
void bringIntoPresetRanges(const juce::ValueTree& tree, const juce::ValueTree& preset)
{
    forEachControl(tree, [&preset](const juce::ValueTree& slot, const juce::ValueTree& section, juce::ValueTree control) {
        const auto presetControl = preset.getChildWithProperty(idId, slot.getProperty(idId, 1))
                                       .getChildWithProperty(idId, section.getProperty(idId))
                                       .getChildWithProperty(idId, control.getProperty(idId));
        bool ranged = false;
        double low = 0.0, high = 0.0;
        for (const auto& id : { idStart, idEnd, idOff })
        {
            const auto end = presetControl.getProperty(id);
            if (end.isVoid() || ! isControlNumber(end))
                continue;
            const auto e = static_cast<double>(end);
            low = ranged ? juce::jmin(low, e) : e;
            high = ranged ? juce::jmax(high, e) : e;
            ranged = true;
        }
        if (! ranged)
            return;
        for (const auto& id : { idValue, idLast })
        {
            if (! control.hasProperty(id))
                continue;
            const auto v = static_cast<double>(control.getProperty(id));
            if (v < low || v > high)
                control.setProperty(id, juce::jlimit(low, high, v), nullptr);
        }
    });
}
} // namespace

juce::Result Host::saveMapping(const juce::File& file)
{
    const auto xml = getState().createXml();
    if (xml == nullptr)
        return juce::Result::fail("Could not save mappings to disk");

    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    // Written through a temporary file, so a failed write keeps the old one.
    if (! xml->writeTo(file, format))
        return juce::Result::fail("Failed to write mapping file");
    return juce::Result::ok();
}

juce::Result Host::loadMapping(const juce::File& file)
{
    const auto xml = parseStateFile(file);
    if (xml == nullptr)
        return juce::Result::fail(kLoadFailed);

    // A document that is not a state tree would replace the whole live state,
    // which is stored over the user's own at exit.
    auto loaded = juce::ValueTree::fromXml(*xml);
    if (! hasStateTreeShape(loaded) || ! holdsOnlyControlNumbers(loaded))
        return juce::Result::fail(kLoadFailed);
    bringIntoPresetRanges(loaded, readPresetTree());

    // The shared section of every slot stays as it is; only the modes come
    // from the file.
    auto& state = getState();
    for (const auto& slot : state)
    {
        auto fileSlot = loaded.getChildWithProperty(idId, slot.getProperty(idId, 1));
        if (! fileSlot.isValid())
            continue;
        const auto fileShared = fileSlot.getChildWithProperty(idId, 0);
        const auto shared = slot.getChildWithProperty(idId, 0);
        if (! fileShared.isValid() || ! shared.isValid())
            continue;
        fileSlot.removeChild(fileShared, nullptr);
        fileSlot.addChild(shared.createCopy(), 0, nullptr);
    }

    state = loaded;

    const int slotId = stateSlotForModel(gDeviceProductId);
    state.setProperty(idCurrent, slotId, nullptr);
    auto slot = state.getChildWithProperty(idId, slotId);
    if (slot.isValid() && gCurrentMode >= 1)
        slot.setProperty(idCurrent, gCurrentMode, nullptr);

    if (gMainComp == nullptr)
        return juce::Result::ok();

    const SendingHeldOff heldOff;
    if (auto& bind = viewHooks().bindControls)
        bind(slotId, gCurrentMode, false);

    if (slot.isValid() && midiInputHandler != nullptr)
    {
        for (int m = 1; m <= kModeCodes.size(); ++m)
        {
            const auto mode = slot.getChildWithProperty(idId, m);
            if (! mode.isValid())
                continue;
            const auto dump = buildModeSettingsDump(mode, 1);
            // Looked up for each dump: the pauses run the message loop.
            if (auto* out = currentOutput(*this))
            {
                out->sendMessageNow(dump);
                waitDispatching(kPauseAfterMessageMs);
            }
        }
    }

    auto modeSelect = slot.getChildWithProperty(idId, 0).getChildWithProperty(idId, kModeSelectId);
    if (modeSelect.isValid())
    {
        // "basedOnId" of the current mode, absent read as 1, whatever the mode.
        const auto mode = slot.getChildWithProperty(idId, gCurrentMode);
        modeSelect.setProperty(idValue, modeCode(gCurrentMode, mode.getProperty(idBasedOnId, 1)), nullptr);
        queueControlChange(modeSelect, true, true);
    }
    return juce::Result::ok();
}

} // namespace NsVexlo
