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
    if (! hasStateTreeShape(loaded))
        return juce::Result::fail(kLoadFailed);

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
