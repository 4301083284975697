/*
 * Turns clicks on the mixer's buttons into changes of the device state and messages for the card.
 * buttonClicked branches on the button's kind: modes, pads, keys and microphone buttons act at
 * once, while the pad menus, the vocal remover and the scale button open a popup whose pick comes
 * back later through handlePopupChoice. A new value is written into a node of the state tree,
 * mostly one that bindControlsToState stored in the button, and writeAndQueue then queues it. What
 * a popup ticks or compares with is read back from those nodes, not from the button.
 */
#include "interface/mixer/MixerSection.h"

#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/JingleImport.h"
#include "device/JingleLibrary.h"
#include "device/MidiInputHandler.h"
#include "device/ModeDump.h"
#include "device/SendQueue.h"
#include "device/WaitDispatching.h"
#include "interface/controls/ButtonKinds.h"
#include "interface/controls/ComponentIds.h"
#include "interface/dialogs/Modal.h"
#include "interface/look/Fonts.h"
#include "interface/look/UiScale.h"

#include <array>

namespace NsVexlo
{
namespace
{
// Choice numbers of the popup items.
namespace Choice
{
// The numbers repeat from menu to menu: 1 means load, major or off. Only the kind of the button
// that opened the popup tells them apart, so handlePopupChoice tests the kind before the choice.
constexpr int loadJingle = 1;
constexpr int renameJingle = 4;
constexpr int sendJingle = 5;
constexpr int major = 1;
constexpr int minor = 2;
constexpr int levelOff = 1;
constexpr int level50 = 2;
constexpr int level99 = 3;
} // namespace Choice

constexpr int kFirstUserMode = 4;
constexpr int kKeyCount = 12;
constexpr int kMinorFlag = 16; // a scale value of 16 and above is minor; the low four bits are the key

// The colour of a multi-state button in each state: none, green, orange-red.
const std::array<juce::Colour, 3>& stateColours()
{
    static const std::array<juce::Colour, 3> colours { juce::Colours::transparentBlack, juce::Colours::green,
                                                       juce::Colours::orangered };
    return colours;
}

const std::array<const char*, 3> kLevelCaptions { "0%", "50%", "99%" };
const std::array<double, 2> kLevelValues { 50.0, 99.0 };
// "M" and "m" are made Chinese by the button itself.
const std::array<const char*, 3> kScaleCaptions { "SC", "M", "m" };


juce::ValueTree rootNode() { return gHost != nullptr ? gHost->getState() : juce::ValueTree(); }

// Positions count from 1: 1 is the first bound node, 2 the second. A position that was never bound
// gives an invalid tree, which reads as the default and which writeAndQueue ignores.
juce::ValueTree nodeAt(const MappableButton& button, int position)
{
    return position >= 1 && position <= button.nodes.size() ? button.nodes.getReference(position - 1)
                                                            : juce::ValueTree();
}

// An invalid node gives the caller's default. The key buttons pass -1, which then adds no minor
// flag, because -1 / 16 is 0.
int intValue(const juce::ValueTree& node, int absent)
{
    return truncateToInt(static_cast<double>(node.getProperty(idValue, absent)));
}

float floatValue(const juce::ValueTree& node) { return static_cast<float>(node.getProperty(idValue, 0.0f)); }

// Writes "value" and queues a copy for the card; nothing for a missing node.
void writeAndQueue(juce::ValueTree node, const juce::var& value, bool force = true)
{
    if (! node.isValid())
        return;
    // The node is a handle to shared data, so the write reaches the state tree although the
    // parameter is a copy of the handle. It comes before the queueing, so that the queued copy
    // carries the new value. The null argument means no undo step.
    node.setProperty(idValue, value, nullptr);
    queueControlChange(node, true, force);
}

void setStateColour(MappableButton& button, int state)
{
    // The state must be 0 to 2. The cast would turn -1, the vocal remover's number before its
    // first binding, into a huge index that std::array does not check.
    const auto colour = stateColours()[static_cast<size_t>(state)];
    button.setColour(juce::TextButton::buttonColourId, colour);
    button.setColour(juce::TextButton::buttonOnColourId, colour);
}

// The state and repaint a button gets when it loses the focus to a click.
void refreshAfterPopup(juce::Button& button)
{
    // Button declares focusLost as protected while Component has it public, hence the cast; the
    // call is virtual and still runs the button's own version.
    static_cast<juce::Component&>(button).focusLost(juce::Component::focusChangedByMouseClick);
}

void selectModeButton(MixerSection& section, int mode)
{
    for (int i = 0; i < MixerSection::kModeButtonCount; ++i)
        if (auto& b = section.modeButtons[static_cast<size_t>(i)])
            b->setToggleState(i == mode - 1, juce::dontSendNotification);
}

void queueModeSelect(const juce::ValueTree& model, int mode, int basedOnId)
{
    writeAndQueue(model.getChildWithProperty(idId, 0).getChildWithProperty(idId, kModeSelectId),
                  modeCode(mode, basedOnId));
}

struct PopupItem
{
    juce::String text;
    int choice;
    bool ticked;
};

// Opens a popup of the section at the mouse. A picked item acts on the button
// that opened the popup, and only while the section and the button are there.
void showPopup(MixerSection& section, MappableButton& button, std::initializer_list<PopupItem> items)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&section.popupLook);
    for (const auto& item : items)
    {
        // The choice is captured by value because the item list no longer exists when the user
        // picks. Closing the menu without a pick runs nothing.
        menu.addItem(item.text, true, item.ticked,
                     [safeSection = juce::Component::SafePointer<MixerSection>(&section),
                      safeButton = juce::Component::SafePointer<MappableButton>(&button), choice = item.choice] {
                         if (safeSection != nullptr && safeButton != nullptr)
                             safeSection->handlePopupChoice(choice, safeButton.getComponent());
                     });
    }
    menu.showMenuAsync(juce::PopupMenu::Options());
}

// 0 off, 1 at 50 %, 2 at 99 %.
int levelState(const MappableButton& button)
{
    // The first node is the on flag, the second the level. With the flag set, 99.0 gives 2 and
    // anything else, such as 60 or an absent level node, gives 1, so the popup ticks "50%".
    if (intValue(nodeAt(button, 1), 0) == 0)
        return 0;
    return roundToNearest(floatValue(nodeAt(button, 2))) == 99 ? 2 : 1;
}

// 1 major, 2 minor.
int scaleState(const MappableButton& button)
{
    // 19 / 16 is 1, so minor with key 3; 7 / 16 is 0, so major with key 7. An absent node reads 0
    // and counts as major.
    return truncateToInt(floatValue(nodeAt(button, 1))) / kMinorFlag > 0 ? Choice::minor : Choice::major;
}
} // namespace

//==============================================================================
void MixerSection::buttonClicked(juce::Button* clicked)
{
    auto* button = dynamic_cast<MappableButton*>(clicked);
    if (button == nullptr)
        return;

    popupButton = button;
    const int kind = button->getKind();
    const int id = button->getComponentID().getIntValue();
    const int index = button->getIndex();
    const int slot = stateSlotForModel(gDeviceProductId);
    auto model = shownModelNode();
    auto common = model.getChildWithProperty(idId, 0);

    switch (kind)
    {
        case ButtonKind::mode:
        {
            if (index < 1 || index > kModeButtonCount)
                return;
            // Read before selectModeButton changes it. When the button is already lit,
            // gCurrentMode is stored but nothing is queued or bound. The section's constructor
            // takes this path: it switches the button on with a notification, so its click arrives
            // here with the button lit.
            const bool wasOn = button->getToggleState();
            gCurrentMode = index;
            if (wasOn)
                return;

            selectModeButton(*this, index);
            if (auto root = rootNode(); root.isValid())
                root.setProperty(idMode, index, nullptr);

            int basedOnId = 1;
            if (index >= kFirstUserMode)
                basedOnId = model.getChildWithProperty(idId, index).getProperty(idBasedOnId, 1);
            // Queued before the hold-off below starts. Binding offers button nodes to the queue,
            // and the hold-off keeps these values from going out along with the mode select.
            queueModeSelect(model, index, basedOnId);

            const SendingHeldOff heldOff;
            bindControlsToState(slot, index, true);
            return;
        }

        case ButtonKind::userModeSave:
        {
            const int user = index;
            auto source = model.getChildWithProperty(idId, gCurrentMode);
            // Without a mode to copy, the user mode stays as it is.
            if (user >= kFirstUserMode && user <= kModeButtonCount && user != gCurrentMode && source.isValid())
            {
                auto copy = source.createCopy();
                // If the user mode has no node yet, old is invalid: name and comment come out
                // empty, the place is -1, removing does nothing and addChild appends the copy at
                // the end.
                const auto old = model.getChildWithProperty(idId, user);
                const juce::String name = old.getProperty(idName, juce::String());
                const juce::String comment = old.getProperty(idComment, juce::String());
                // The copy takes the old node's place, so the slot keeps its order.
                const int place = model.indexOf(old);
                model.removeChild(old, nullptr);
                // Without its own id the copy would keep the source's, and getChildWithProperty,
                // which returns the first match, would find only one of the two.
                copy.setProperty(idId, user, nullptr);
                copy.setProperty(idName, name, nullptr);
                copy.setProperty(idComment, comment, nullptr);
                model.addChild(copy, place, nullptr);

                selectModeButton(*this, user);
                const int basedOnId = copy.getProperty(idBasedOnId, 1);
                gCurrentMode = user;

                const auto dump = buildModeSettingsDump(copy, 5);
                if (auto* out = currentOutput())
                {
                    out->sendMessageNow(dump);
                    // The wait dispatches messages, so the section can be destroyed meanwhile; no
                    // member may be touched before the pointer is checked. Without an output there
                    // is neither dump nor wait, and the copy is still bound and selected.
                    const juce::Component::SafePointer<MixerSection> safe(this);
                    waitDispatching(kPauseAfterMessageMs);
                    if (safe == nullptr)
                        return;
                }

                // A mode chosen during the pause is the one the card and the
                // controls are on now.
                if (gCurrentMode == user)
                {
                    {
                        // The card has the mode from the dump: showing it sends nothing back.
                        const SendingHeldOff heldOff;
                        bindControlsToState(slot, user, true);
                    }
                    queueModeSelect(model, user, basedOnId);
                }

                showMessageBox(juce::MessageBoxIconType::NoIcon, {},
                               juce::translate("Preset") + " \"" + juce::translate(kModeNames[user - 1]) + "\" "
                                   + juce::translate("duplicated") + "!",
                               {});
            }
            refreshAfterPopup(*button);
            return;
        }

        case ButtonKind::jinglePad:
            // A lit pad gets stopped, a dark one played. Both nodes belong to the shared section
            // and take the pad number as value: a click on lit pad 3 writes 3 to the stop node.
            writeAndQueue(common.getChildWithProperty(idId, button->getToggleState() ? kJingleStopId : kJinglePlayId),
                          index, false);
            return;

        case ButtonKind::padMenu:
            showPopup(*this, *button,
                      { { juce::translate("Load jingle") + gMsgSuffix, Choice::loadJingle, false },
                        { juce::translate("Rename") + gMsgSuffix, Choice::renameJingle, false },
                        { juce::translate("Send jingle"), Choice::sendJingle, false } });
            return;

        case ButtonKind::level:
        {
            if (id != ComponentId::vocalRemoverButton)
                return;
            const int state = levelState(*button);
            showPopup(*this, *button,
                      { { juce::translate("Off"), Choice::levelOff, state == 0 },
                        { "50%", Choice::level50, state == 1 },
                        { "99%", Choice::level99, state == 2 } });
            return;
        }

        case ButtonKind::scaleOrKey:
        {
            if (id == ComponentId::scaleButton)
            {
                const int scale = scaleState(*button);
                showPopup(*this, *button,
                          { { juce::translate("Major"), Choice::major, scale == Choice::major },
                            { juce::translate("minor"), Choice::minor, scale == Choice::minor } });
                return;
            }

            if (index < 1 || index > kKeyCount)
                return;
            // Read before the loop clears all twelve keys, otherwise a second click on the lit key
            // could not be told from a first one.
            const bool wasOn = button->getToggleState();
            for (int b = firstKeyButton; b <= lastKeyButton; ++b)
                if (auto& key = controlButtons[static_cast<size_t>(b)])
                    key->setToggleState(false, juce::dontSendNotification);

            const auto mode = model.getChildWithProperty(idId, gCurrentMode);
            const bool vocalTune = intValue(mode.getChildWithProperty(idId, kVocalTuneSwitchId), 0) != 0;
            const bool harmony = intValue(mode.getChildWithProperty(idId, kHarmonySwitchId), 0) != 0;
            const int position = harmony ? 2 : 1;
            auto node = nodeAt(*button, position);
            const int current = intValue(node, -1);

            // Key 0 means no key and stays when the lit key is clicked again. With vocal tune on
            // and a stored 19 (minor, key 3), clicking key 5 writes 5 + 16 = 21, and clicking key
            // 3 again writes 16.
            int key = 0;
            if (! wasOn)
            {
                button->setToggleState(true, juce::dontSendNotification);
                key = index;
            }
            // The scale (minor from 16 on) stays; only the key changes.
            if (vocalTune)
                key += (current / kMinorFlag) * kMinorFlag;
            writeAndQueue(node, key);
            return;
        }

        case ButtonKind::microphone:
        {
            const bool on = ! button->getToggleState();
            if (id == ComponentId::micMuteButton)
            {
                button->setToggleState(on, juce::dontSendNotification);
                for (size_t k : { 0u, 1u }) // "MIC1", "MIC2"
                    if (auto& knob = knobs[k])
                        knob->setEnabled(! on);
                writeAndQueue(nodeAt(*button, 1), on);
            }
            else if (id == ComponentId::micMonitorButton)
            {
                button->setToggleState(on, juce::dontSendNotification);
                for (auto& node : button->nodes)
                    writeAndQueue(node, on ? 1.0 : 0.0);
            }
            // "NOISE REDUCTION" opens its menu itself.
            return;
        }

        default:
            return;
    }
}

void MixerSection::comboBoxChanged(juce::ComboBox*) {}

//==============================================================================
void MixerSection::handlePopupChoice(int choice, juce::Button* clicked)
{
    auto* button = dynamic_cast<MappableButton*>(clicked);
    if (button == nullptr)
        return;

    const int kind = button->getKind();
    const int id = button->getComponentID().getIntValue();

    if (kind == ButtonKind::padMenu)
    {
        const int slot = button->getIndex();
        if (slot < 1 || slot > kPadCount)
            return;
        auto* pad = jinglePads[static_cast<size_t>(slot - 1)].get();
        // The dialogs below run a modal loop, during which the section may be taken down, so the
        // button is used afterwards only if this pointer still holds it.
        const juce::Component::SafePointer<MappableButton> safeButton(button);

        if (choice == Choice::loadJingle)
        {
            const auto file = chooseFileToOpen({ "Load jingle", {}, "*.mp3" });
            if (file != juce::File() && importJingleFile(slot, file))
                showMessageBox(juce::MessageBoxIconType::NoIcon, {}, juce::translate("Load OK") + "!", {});
        }
        else if (choice == Choice::renameJingle && pad != nullptr)
        {
            // The checks after the dialog run in this order: no name or a vanished button stops
            // before the library is renamed, and the pad's caption changes only after renameJingle
            // reports success.
            const auto name = enterText(juce::translate("Rename for jingle") + " " + juce::String(slot), {},
                                        pad->getBaseText(), popupLook,
                                        gUiFont().withHeight(gUiFont().getHeight() * gUiScale));
            // The modal loop may have taken the pad away.
            if (name.has_value() && safeButton != nullptr && renameJingle(slot, *name))
                jinglePads[static_cast<size_t>(slot - 1)]->setBaseText(*name);
        }
        else if (choice == Choice::sendJingle)
        {
            showMessageBox(juce::MessageBoxIconType::NoIcon, {}, juce::translate("Developing") + gMsgSuffix, {});
        }

        if (safeButton != nullptr)
            refreshAfterPopup(*button);
        return;
    }

    if (kind == ButtonKind::scaleOrKey && id == ComponentId::scaleButton)
    {
        if (choice != Choice::major && choice != Choice::minor)
            return;
        const auto mode = shownModeNode();
        const int tune = intValue(mode.getChildWithProperty(idId, kVocalTuneSwitchId), 0);
        const int value = truncateToInt(floatValue(nodeAt(*button, 1)));
        const int oldState = scaleState(*button);

        button->stateNumber = choice;
        button->setToggleState(tune != 0, juce::dontSendNotification);
        button->setBaseText(kScaleCaptions[static_cast<size_t>(choice)]);
        // Picking the ticked item writes and queues nothing; the caption and the toggle state are
        // still set again.
        if (choice != oldState)
        {
            setStateColour(*button, choice);
            const int minorFlag = choice >= Choice::minor ? kMinorFlag : 0;
            // The flag is replaced and the key kept: 7 (major) becomes 16 | 7 = 23, and 23 goes
            // back to 0 | (23 & 15) = 7.
            writeAndQueue(nodeAt(*button, 1), static_cast<double>(minorFlag | (value & (kMinorFlag - 1))));
        }
        refreshAfterPopup(*button);
        return;
    }

    if (kind == ButtonKind::level && id == ComponentId::vocalRemoverButton)
    {
        if (choice < Choice::levelOff || choice > Choice::level99)
            return;
        const int oldState = levelState(*button);
        // Choices count from 1, states from 0: picking "99%" is choice 3 and state 2, which sets
        // the flag node and writes kLevelValues[1] = 99.0 to the level node.
        const int state = choice - 1;

        button->stateNumber = state;
        button->setToggleState(state != 0, juce::dontSendNotification);
        if (state != oldState)
        {
            setStateColour(*button, state);
            button->setBaseText(kLevelCaptions[static_cast<size_t>(state)]);
            writeAndQueue(nodeAt(*button, 1), state > 0);
            // "Off" keeps the level.
            if (state >= 1)
                writeAndQueue(nodeAt(*button, 2), kLevelValues[static_cast<size_t>(state - 1)]);
        }
        refreshAfterPopup(*button);
    }
}

} // namespace NsVexlo
