#include "interface/menus/MenuActions.h"

#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/JingleLibrary.h"
#include "device/ModelTable.h"
#include "device/SendQueue.h"
#include "interface/dialogs/Modal.h"
#include "interface/logos/AboutBox.h"
#include "interface/look/Language.h"
#include "interface/menus/MainViewLinks.h"
#include "interface/menus/MenuBar.h"

#include <initializer_list>

namespace NsVexlo
{
namespace
{
const char* const kProjectPattern = "*.vexlo";

void tell(const juce::String& message) { showMessageBox(juce::MessageBoxIconType::NoIcon, {}, message, {}); }

// Each "%s" of the text in turn gets the next value; the values themselves are
// not looked at again.
juce::String fillPlaceholders(const juce::String& text, std::initializer_list<juce::String> values)
{
    juce::String out;
    int from = 0;
    for (const auto& value : values)
    {
        const int at = text.indexOf(from, "%s");
        if (at < 0)
            break;
        out << text.substring(from, at) << value;
        from = at + 2;
    }
    return out + text.substring(from);
}

void showFirmwareVersion()
{
    if (gFirmwareVersion.isEmpty())
    {
        tell(gMsgDeveloping);
        return;
    }
    tell(fillPlaceholders(TRANS("The current DSP firmware version of %s is: %s"),
                          { ModelId(gDeviceProductId).getName(), gFirmwareVersion }));
}

// The choice is kept in the card's language control and sent to the card
// whether or not it is synchronised, also when the language stays the same.
void chooseLanguage(bool chinese)
{
    setLanguage(chinese);
    if (gHost == nullptr)
        return;
    auto language = shownModelNode()
                        .getChildWithProperty(idId, 0)
                        .getChildWithProperty(idId, kLanguageId);
    if (! language.isValid())
        return;
    language.setProperty(idValue, gChineseUi, nullptr);
    queueControlChange(language, true, true);
}
} // namespace

void saveProjectFile(const juce::String& chooserTitle, bool confirm)
{
    if (gHost == nullptr)
        return;
    const auto file = chooseFileToSave({ chooserTitle, {}, kProjectPattern });
    if (file == juce::File())
        return;
    const auto result = gHost->saveMapping(file);
    if (result.failed())
        tell("Error: " + result.getErrorMessage());
    else if (confirm)
        tell(TRANS("Save settings succeeded") + "!");
}

void loadProjectFile(const juce::String& chooserTitle, bool confirm)
{
    if (gHost == nullptr)
        return;
    const auto file = chooseFileToOpen({ chooserTitle, {}, kProjectPattern });
    if (file == juce::File())
        return;
    const auto result = gHost->loadMapping(file);
    if (result.failed())
    {
        // The state is as it was: nothing to bind or show again.
        tell("Error: " + result.getErrorMessage());
        return;
    }

    if (auto* view = mainViewLinks())
    {
        // The values the binding writes into the controls must not go back to the card.
        const SendingHeldOff holdSending;
        view->bindControlsToState(stateSlotForModel(gDeviceProductId), gCurrentMode, false);
        view->updateDeviceView(true);
    }
    if (confirm)
        tell(TRANS("Load settings succeeded") + "!");
}

//==============================================================================
void MyMenuBarModel::fileItem(int id)
{
    switch (id)
    {
        case kSaveProjectItem:
            saveProjectFile(TRANS("Save Settings"), true);
            break;
        case kLoadProjectItem:
            loadProjectFile(TRANS("Load Settings"), true);
            break;
        case kAboutItem:
        {
            const auto about = makeAboutText(buildDate(), buildTime(), NoticeYears::buildYear);
            showMessageBox(juce::MessageBoxIconType::NoIcon, about.title, about.message, TRANS("OK"), lookAndFeel);
            break;
        }
        case kCheckForUpdateItem:
            showFirmwareVersion();
            break;
        case kQuitItem:
            juce::MessageManager::getInstance()->stopDispatchLoop();
            break;
        default:
            break;
    }
}

void MyMenuBarModel::settingItem(int id)
{
    if (id == kEnglishItem || id == kChineseItem)
        chooseLanguage(id == kChineseItem);
    else if (id == kResetJinglesItem)
        scanJingleLibrary(true);

    // The bar takes its menu names only from a newly attached model.
    if (auto* view = mainViewLinks())
    {
        view->renewMenuModel();
        view->repaintView();
    }
}

} // namespace NsVexlo
